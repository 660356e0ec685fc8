/*
 * Provides the three-component vector that Mat4 uses for points and camera axes. Static operations
 * write through dst, while normalize and the one-argument subtract change the object itself.
 */
#pragma once

#include <cmath>

namespace wren {

class Vec3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    constexpr Vec3(const Vec3&) = default;
    constexpr Vec3& operator=(const Vec3&) = default;

    void set(float xx, float yy, float zz) { x = xx; y = yy; z = zz; }

    void subtract(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; }
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst)
    {
        dst->set(a.x - b.x, a.y - b.y, a.z - b.z);
    }

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }

    // dst may alias a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst)
    {
        // All three components are computed before set, because each one reads coordinates that an
        // aliased dst would already have overwritten.
        const float cx = a.y * b.z - a.z * b.y;
        const float cy = a.z * b.x - a.x * b.z;
        const float cz = a.x * b.y - a.y * b.x;
        dst->set(cx, cy, cz);
    }

    float length() const { return std::sqrt(x * x + y * y + z * z); }

    // Unit vectors and near-zero vectors are left untouched.
    void normalize()
    {
        const float n = x * x + y * y + z * z;
        if (n == 1.0f) {
            return;
        }
        const float len = std::sqrt(n);
        // Guards the division below. Components under about 1e-23 square to zero in single
        // precision, so such a vector counts as zero too and keeps its tiny length.
        if (len < 2e-37f) {
            return;
        }
        const float inv = 1.0f / len;
        x *= inv;
        y *= inv;
        z *= inv;
    }

    constexpr bool operator==(const Vec3&) const = default;
};

} // namespace wren
