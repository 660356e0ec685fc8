#pragma once

#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {

// 3 x 3 matrix of 2D affine transforms, stored row by row (m0 m1 m2 / m3 m4 m5 /
// m6 m7 m8). Points are row vectors multiplied from the left, (x, y, 1) × M, so
// the translation is (m6, m7) and A × B applies A first. Angles are radians.
struct Matrix3F {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    static const Matrix3F ZERO;
    static const Matrix3F IDENTITY;

    constexpr Matrix3F() = default;
    // `diagonal` on the diagonal, 0 elsewhere.
    explicit constexpr Matrix3F(float diagonal) : m{diagonal, 0, 0, 0, diagonal, 0, 0, 0, diagonal} {}
    constexpr Matrix3F(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                       float m8)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

    static constexpr int idx(int row, int column) { return row * 3 + column; }
    float& operator()(int row, int column) { return m[idx(row, column)]; }
    float operator()(int row, int column) const { return m[idx(row, column)]; }

    Matrix3F& makeIdentity();

    // Exact comparison of all nine elements.
    bool operator==(const Matrix3F& other) const;
    bool operator!=(const Matrix3F& other) const { return !(*this == other); }
    Matrix3F operator+(const Matrix3F& other) const;
    Matrix3F operator-(const Matrix3F& other) const;
    Matrix3F operator*(float s) const;
    // The product this × b.
    Matrix3F operator*(const Matrix3F& b) const;
    Matrix3F& operator*=(const Matrix3F& b);

    // Views into the storage.
    Vector2F& rowAsVec2(int i) { return *reinterpret_cast<Vector2F*>(&m[3 * i]); }
    const Vector2F& rowAsVec2(int i) const { return *reinterpret_cast<const Vector2F*>(&m[3 * i]); }
    Vector2F& origin() { return rowAsVec2(2); }
    const Vector2F& origin() const { return rowAsVec2(2); }

    // The full affine transform, translation included.
    void transformVector2D(const Vector2F& in, Vector2F& out) const;
    void transformVector2D(Vector2F& v) const { transformVector2D(v, v); }
    void transformCoord2D(const Vector2F& in, Vector2F& out) const { transformVector2D(in, out); }
    void transformCoord2D(Vector2F& v) const { transformVector2D(v, v); }
    // The transposed 2 x 2 part, no translation (the inverse of a pure rotation).
    void transformVector2DInv(const Vector2F& in, Vector2F& out) const;
    void transformVector2DInv(Vector2F& v) const { transformVector2DInv(v, v); }

    Matrix3F& transpose(Matrix3F& out) const;

    // Each sets `out` to the product this × b and returns it; `out` may be this or b.
    // The scale and translation variants name what the factors usually are; the
    // full product is right whatever they hold.
    Matrix3F& multiply(Matrix3F& out, const Matrix3F& b) const;
    Matrix3F& multiplyTranslate(Matrix3F& out, const Matrix3F& b) const { return multiply(out, b); }
    Matrix3F& translateMultiply(Matrix3F& out, const Matrix3F& b) const { return multiply(out, b); }
    Matrix3F& multiplyScale(Matrix3F& out, const Matrix3F& b) const { return multiply(out, b); }
    Matrix3F& scaleMultiply(Matrix3F& out, const Matrix3F& b) const { return multiply(out, b); }

    Matrix3F& buildRotationX(float angle);
    Matrix3F& buildRotationY(float angle);
    Matrix3F& buildRotationZ(float angle);
    Matrix3F& buildRotation2D(float angle) { return buildRotationZ(angle); }
    Matrix3F& buildTransformation2D(float angle, float scale, const Vector2F& translation);
    Matrix3F& buildScale2D(const Vector2F& v);
    Matrix3F& buildTranslate2D(const Vector2F& v);

    // Sets `out` (may be this) to the inverse and returns true; a singular matrix
    // (no pivot of magnitude 0.0001 or more left) returns false and leaves `out`
    // as it was.
    bool inverse(Matrix3F& out) const;
};

inline constexpr Matrix3F Matrix3F::ZERO{0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr Matrix3F Matrix3F::IDENTITY{};

}  // namespace kestrel
