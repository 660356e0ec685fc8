/*
 * Builds view, projection, rotation and translation matrices and multiplies, inverts and applies
 * them. Storage is column by column, so element (row, col) is m[col * 4 + row], and every formula
 * here depends on that. The static builders write through dst, while the products and transforms
 * compute their results in locals first so that input and output may be the same object. The
 * determinant and the inverse share one set of 2x2 minors.
 */
#include "wren/math/Mat4.h"

#include <cmath>
#include <cstring>

namespace wren {

void Mat4::set(const float* values)
{
    // Copies all 16 floats, because m is an array member and not a pointer. The source must hold
    // that many and must not overlap m.
    std::memcpy(m, values, sizeof(m));
}

// Builds the matrix that takes world coordinates into the camera's axes. The camera looks along
// its negative z, since zaxis points from the target back to the eye. The eye must differ from the
// target and up must not be parallel to the view direction; otherwise a cross product is zero,
// normalize leaves it so, and the matrix is singular.
void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    Vec3 upN(up);
    upN.normalize();

    Vec3 zaxis;
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(upN, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    // The axes are laid out as rows, which is the transpose and therefore the inverse of the
    // camera's rotation.
    dst->m[0] = xaxis.x;
    dst->m[1] = yaxis.x;
    dst->m[2] = zaxis.x;
    dst->m[3] = 0.0f;

    dst->m[4] = xaxis.y;
    dst->m[5] = yaxis.y;
    dst->m[6] = zaxis.y;
    dst->m[7] = 0.0f;

    dst->m[8] = xaxis.z;
    dst->m[9] = yaxis.z;
    dst->m[10] = zaxis.z;
    dst->m[11] = 0.0f;

    // Moves the eye to the origin, measured along the new axes. With the eye at (0, 0, 5), the
    // target at the origin and up along y, m[14] is -5, so the target lands five units in front of
    // the camera.
    dst->m[12] = -xaxis.dot(eye);
    dst->m[13] = -yaxis.dot(eye);
    dst->m[14] = -zaxis.dot(eye);
    dst->m[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
    float targetZ, float upX, float upY, float upZ, Mat4* dst)
{
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

// fieldOfView is the full vertical angle in degrees, and aspectRatio is width over height. zNear
// and zFar must differ, as their distance is a divisor.
void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst)
{
    // The half angle is formed in single precision so that 180 degrees lands
    // exactly on the single-precision pi/2 and is recognised as degenerate.
    constexpr float degToRad = 0.0174532925f;
    constexpr float halfPi = 1.57079632679489661923f;
    const float theta = fieldOfView * degToRad * 0.5f;
    if (std::fabs(std::fmod(static_cast<double>(theta), static_cast<double>(halfPi))) < 1e-6) {
        return;
    }
    const float f = 1.0f / std::tan(theta);
    const float range = zFar - zNear;

    // Cleared only after the degenerate check, so that the early return keeps the old contents of
    // dst.
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = f / aspectRatio;
    dst->m[5] = f;
    dst->m[10] = -(zFar + zNear) / range;
    // Puts -z into w, so that the later division by w shrinks distant points. With zNear 1 and
    // zFar 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear / range;
}

// Maps the given box onto -1 to 1 on each axis. With left 0 and right 800, m[0] is 2 / 800 and
// m[12] is -1, so x = 0 becomes -1 and x = 800 becomes 1. Opposite bounds must differ, since their
// differences are divisors.
void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
    float zFar, Mat4* dst)
{
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

// The angle is in radians, unlike the field of view above. A positive quarter turn takes +y to +z.
void Mat4::createRotationX(float angle, Mat4* dst)
{
    *dst = IDENTITY;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

// The sine signs are mirrored against createRotationX because a positive quarter turn about y
// takes +z to +x, and so +x to -z.
void Mat4::createRotationY(float angle, Mat4* dst)
{
    *dst = IDENTITY;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    dst->m[0] = c;
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

namespace {

// The 2x2 minors shared by the determinant and the adjugate.
struct Minors {
    // The a values come from the first two columns and the b values from the last two, each
    // running over the six pairs of rows.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4])
        , a1(m[0] * m[6] - m[2] * m[4])
        , a2(m[0] * m[7] - m[3] * m[4])
        , a3(m[1] * m[6] - m[2] * m[5])
        , a4(m[1] * m[7] - m[3] * m[5])
        , a5(m[2] * m[7] - m[3] * m[6])
        , b0(m[8] * m[13] - m[9] * m[12])
        , b1(m[8] * m[14] - m[10] * m[12])
        , b2(m[8] * m[15] - m[11] * m[12])
        , b3(m[9] * m[14] - m[10] * m[13])
        , b4(m[9] * m[15] - m[11] * m[13])
        , b5(m[10] * m[15] - m[11] * m[14])
    {
    }

    // Expands along the first two columns, pairing each minor with the one over the remaining two
    // rows. For the identity only a0 and b5 are non-zero, which gives 1.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

} // namespace

float Mat4::determinant() const
{
    return Minors(m).determinant();
}

Mat4 Mat4::getInversed() const
{
    const Minors k(m);
    const float det = k.determinant();
    // Very small scales also count as singular: a uniform scale of 1e-13 has a determinant of
    // about 1e-39. Callers that must tell this case apart have to test determinant() themselves.
    if (std::fabs(det) <= 2e-37f) {
        return *this;
    }

    // The adjugate, in the same column order as m. For a pure translation with m[12] = 5, b1 is -5
    // and adj.m[12] becomes -5, which undoes the move.
    Mat4 adj;
    adj.m[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    adj.m[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    adj.m[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    adj.m[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;

    adj.m[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    adj.m[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    adj.m[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    adj.m[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;

    adj.m[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    adj.m[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    adj.m[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    adj.m[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;

    adj.m[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    adj.m[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    adj.m[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    adj.m[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    const float inv = 1.0f / det;
    for (float& v : adj.m) {
        v *= inv;
    }
    return adj;
}

void Mat4::multiply(const Mat4& mat)
{
    multiply(*this, mat, this);
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    // Every output element needs a full row of m1 and a full column of m2, so writing straight
    // into an aliased dst would corrupt later elements.
    float product[16];
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            product[col * 4 + row] = m1.m[row] * m2.m[col * 4] + m1.m[4 + row] * m2.m[col * 4 + 1]
                + m1.m[8 + row] * m2.m[col * 4 + 2] + m1.m[12 + row] * m2.m[col * 4 + 3];
        }
    }
    std::memcpy(dst->m, product, sizeof(product));
}

// The offset is taken in this matrix's own axes: on a matrix that scales by 2, translate(3, 0, 0)
// adds 6 to m[12].
void Mat4::translate(float x, float y, float z)
{
    Mat4 t;
    createTranslation(x, y, z, &t);
    multiply(t);
}

void Mat4::transformPoint(Vec3* point) const
{
    transformVector(point->x, point->y, point->z, 1.0f, point);
}

void Mat4::transformPoint(const Vec3& point, Vec3* dst) const
{
    transformVector(point.x, point.y, point.z, 1.0f, dst);
}

void Mat4::transformVector(Vec4* vector) const
{
    // Passing the same object twice works because the overload below finishes all four sums before
    // it calls set.
    transformVector(*vector, vector);
}

void Mat4::transformVector(const Vec4& v, Vec4* dst) const
{
    const float x = v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12];
    const float y = v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13];
    const float z = v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14];
    const float w = v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15];
    dst->set(x, y, z, w);
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    // The fourth component is not computed and nothing is divided by it, so a perspective matrix
    // does not yield projected coordinates here.
    const float rx = x * m[0] + y * m[4] + z * m[8] + w * m[12];
    const float ry = x * m[1] + y * m[5] + z * m[9] + w * m[13];
    const float rz = x * m[2] + y * m[6] + z * m[10] + w * m[14];
    dst->set(rx, ry, rz);
}

bool Mat4::operator==(const Mat4& other) const
{
    for (int i = 0; i < 16; ++i) {
        // Exact comparison: 0 equals -0, and a matrix holding a NaN is not even equal to itself.
        if (m[i] != other.m[i]) {
            return false;
        }
    }
    return true;
}

} // namespace wren
