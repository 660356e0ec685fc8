/*
 * Does the parsing, rotation, angle and interpolation arithmetic of a 2D float vector. The
 * rotations, normalize and interpolate overwrite the vector and return it for chaining, while the
 * other calculations leave it alone. Angles go in and out as degrees and are turned into radians
 * only around the trigonometric calls.
 */
#include "Kestrel/src/common/Vector2F.h"

#include <cmath>
#include <cstdio>

namespace kestrel {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr double kRadToDegF = 57.2957763671875;  // 180 / pi as a float
constexpr double kPi = 3.14159265358979323846;
}  // namespace

// The comma must directly follow the first number, while blanks after it are optional: "3,4" gives
// 2, but "3 , 4" stops after x and gives 1.
int Vector2F::fromStr(const char* text) {
    if (!text) return 0;
    return std::sscanf(text, "%f, %f", &x, &y);
}

float Vector2F::getLength() const {
    return std::sqrt(x * x + y * y);
}

Vector2F& Vector2F::rotateBy(float degrees) {
    const float r = degrees * kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    // Both results are computed before either is stored, since ny still needs the old x.
    const float nx = c * x - s * y;
    const float ny = s * x + c * y;
    x = nx;
    y = ny;
    return *this;
}

Vector2F& Vector2F::rotateBy(float degrees, const Vector2F& centre) {
    x -= centre.x;
    y -= centre.y;
    rotateBy(degrees);
    x += centre.x;
    y += centre.y;
    return *this;
}

Vector2F& Vector2F::normalize() {
    const float lengthSQ = x * x + y * y;
    // The tolerance applies to the squared length, so vectors shorter than about 0.0003 stay
    // unscaled.
    if (equalsTolerant(lengthSQ, 0.0f)) return *this;
    const float inv = 1.0f / std::sqrt(lengthSQ);
    x *= inv;
    y *= inv;
    return *this;
}

double Vector2F::getAngleTrig() const {
    if (y == 0) return x < 0 ? 180.0 : 0.0;
    if (x == 0) return y < 0 ? 270.0 : 90.0;
    // atan gives only -90..90, so the quadrant is restored below: (-1, 1) gives -45 + 180 = 135,
    // and (1, -1) gives -45 + 360 = 315.
    double angle = std::atan(double(y) / double(x)) * 180.0 / kPi;
    if (x < 0) return angle + 180.0;
    if (y < 0) return angle + 360.0;
    return angle;
}

double Vector2F::getAngle() const {
    if (y == 0) return x < 0 ? 180.0 : 0.0;
    if (x == 0) return y < 0 ? 90.0 : 270.0;
    // e is the sine of the vector's angle, and the arctangent below turns it into the complement:
    // (1, 1) gives d = 45 and the result 315, (1, -1) gives d = -45 and 45.
    const double e = double(y) / std::sqrt(double(x) * x + double(y) * y);
    const double d = std::atan(std::sqrt(1.0 - e * e) / e) * kRadToDegF;
    if (x > 0) return y > 0 ? d + 270.0 : d + 90.0;
    return y < 0 ? 90.0 - d : 270.0 - d;
}

double Vector2F::getAngleWith(const Vector2F& v) const {
    const double dot = double(x) * v.x + double(y) * v.y;
    if (dot == 0) return 90.0;
    // Dropping the sign folds obtuse angles back, so opposite vectors give 0. A zero vector has
    // already returned 90, which keeps this division from being by zero.
    const double g = std::fabs(dot / std::sqrt(double(getLengthSQ()) * v.getLengthSQ()));
    // Rounding can push g a hair above 1 for parallel vectors.
    const double rest = g >= 1.0 ? 0.0 : 1.0 - g * g;
    return std::atan(std::sqrt(rest) / g) * kRadToDegF;
}

bool Vector2F::isBetweenPoints(const Vector2F& a, const Vector2F& b) const {
    if (a.x == b.x) {
        return a.y < b.y ? (y >= a.y && y <= b.y) : (y >= b.y && y <= a.y);
    }
    return a.x < b.x ? (x >= a.x && x <= b.x) : (x >= b.x && x <= a.x);
}

Vector2F Vector2F::interpolated(const Vector2F& v, double d) const {
    const double inv = 1.0 - d;
    return {float(v.x * inv + x * d), float(v.y * inv + y * d)};
}

Vector2F Vector2F::quadraticInterpolated(const Vector2F& b, const Vector2F& c, double d) const {
    const double inv = 1.0 - d;
    const double mul0 = inv * inv;
    const double mul1 = 2.0 * d * inv;
    const double mul2 = d * d;
    return {float(x * mul0 + b.x * mul1 + c.x * mul2), float(y * mul0 + b.y * mul1 + c.y * mul2)};
}

Vector2F& Vector2F::interpolate(const Vector2F& a, const Vector2F& b, double d) {
    x = float(b.x + (a.x - b.x) * d);
    y = float(b.y + (a.y - b.y) * d);
    return *this;
}

}  // namespace kestrel
