#pragma once

#include <cfloat>
#include <cmath>

namespace wren {

// A point or a 2D vector; also positions and anchor points. Kept trivially
// copyable and header-only: the game calls these operations very often.
class Vec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}
    constexpr Vec2(const Vec2&) = default;
    constexpr Vec2& operator=(const Vec2&) = default;

    void set(float xx, float yy) { x = xx; y = yy; }
    void add(const Vec2& v) { x += v.x; y += v.y; }
    void subtract(const Vec2& v) { x -= v.x; y -= v.y; }
    void scale(float s) { x *= s; y *= s; }
    void negate() { x = -x; y = -y; }

    float length() const { return std::sqrt(x * x + y * y); }

    // Unit vectors and near-zero vectors come back untouched, so a zero
    // vector never turns into NaNs.
    Vec2 getNormalized() const
    {
        Vec2 v(*this);
        const float n = x * x + y * y;
        if (n == 1.0f) {
            return v;
        }
        const float len = std::sqrt(n);
        if (len < 2e-37f) {
            return v;
        }
        v.scale(1.0f / len);
        return v;
    }

    // Tolerant comparison; operator== is exact.
    bool equals(const Vec2& v) const
    {
        return std::fabs(x - v.x) < FLT_EPSILON && std::fabs(y - v.y) < FLT_EPSILON;
    }

    constexpr bool operator==(const Vec2&) const = default;

    constexpr Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    constexpr Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    constexpr Vec2 operator-() const { return Vec2(-x, -y); }
    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    constexpr Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v) { add(v); return *this; }
    Vec2& operator-=(const Vec2& v) { subtract(v); return *this; }
    Vec2& operator*=(float s) { scale(s); return *this; }

    static const Vec2 ZERO;
};

inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

inline const Vec2 Vec2::ZERO{0.0f, 0.0f};

} // namespace wren
