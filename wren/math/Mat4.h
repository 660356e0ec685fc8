#pragma once

#include "wren/math/Vec3.h"
#include "wren/math/Vec4.h"

namespace wren {

// 4x4 float matrix, column-major: m[12], m[13], m[14] hold the translation.
// Products read right to left: in A x B, B is applied first.
class Mat4 {
public:
    float m[16];

    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Values given row by row, as the matrix is written on paper.
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
        float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43,
        float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44}
    {
    }
    constexpr Mat4(const Mat4&) = default;
    constexpr Mat4& operator=(const Mat4&) = default;

    // Sixteen values in storage (column-major) order.
    void set(const float* values);

    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
        float targetZ, float upX, float upY, float upZ, Mat4* dst);
    // Leaves dst untouched when half the field of view is a multiple of pi/2,
    // where the tangent is zero or infinite.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
        Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
        float zNear, float zFar, Mat4* dst);
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);

    float determinant() const;
    // A singular matrix (|det| <= 2e-37) comes back unchanged rather than
    // filled with infinities.
    Mat4 getInversed() const;

    // this = this x mat
    void multiply(const Mat4& mat);
    // dst = m1 x m2; dst may alias either operand.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    // this = this x translation(x, y, z)
    void translate(float x, float y, float z);

    // The point with w = 1.
    void transformPoint(Vec3* point) const;
    void transformPoint(const Vec3& point, Vec3* dst) const;
    void transformVector(Vec4* vector) const;
    void transformVector(const Vec4& vector, Vec4* dst) const;
    // x, y, z of the product with (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;

    Mat4 operator*(const Mat4& mat) const
    {
        Mat4 r;
        multiply(*this, mat, &r);
        return r;
    }
    Mat4& operator*=(const Mat4& mat)
    {
        multiply(mat);
        return *this;
    }
    bool operator==(const Mat4& other) const;

    static const Mat4 IDENTITY;
};

inline const Mat4 Mat4::IDENTITY{};

} // namespace wren
