#pragma once

namespace wren {

// Four floats: homogeneous vectors for Mat4::transformVector and colour
// uniforms.
class Vec4 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    constexpr Vec4(const Vec4&) = default;
    constexpr Vec4& operator=(const Vec4&) = default;

    void set(float xx, float yy, float zz, float ww) { x = xx; y = yy; z = zz; w = ww; }

    constexpr bool operator==(const Vec4&) const = default;
};

} // namespace wren
