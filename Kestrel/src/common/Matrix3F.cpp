/*
 * Builds, combines, applies and inverts 3 x 3 matrices for row vectors. Results are worked out in
 * a temporary or in local values before they are stored, which lets callers pass the same object
 * as source and destination. The build functions overwrite the whole matrix, so nothing of its
 * earlier content survives, and return it for chaining. Products go through the one matrix
 * operator*, which the in-place and named variants reuse.
 */
#include "Kestrel/src/common/Matrix3F.h"

#include <cmath>
#include <utility>

namespace kestrel {

// rowAsVec2() and origin() reinterpret two neighbouring floats of m as a Vector2F; padding or an
// extra member there would make them reach into the next element.
static_assert(sizeof(Vector2F) == 2 * sizeof(float), "rows are viewed as vectors");

Matrix3F& Matrix3F::makeIdentity() {
    *this = IDENTITY;
    return *this;
}

// Follows float comparison: 0 equals -0, and a matrix holding a NaN differs even from itself.
bool Matrix3F::operator==(const Matrix3F& other) const {
    for (int i = 0; i < 9; ++i) {
        if (m[i] != other.m[i]) return false;
    }
    return true;
}

Matrix3F Matrix3F::operator+(const Matrix3F& other) const {
    Matrix3F r;
    for (int i = 0; i < 9; ++i) r.m[i] = m[i] + other.m[i];
    return r;
}

Matrix3F Matrix3F::operator-(const Matrix3F& other) const {
    Matrix3F r;
    for (int i = 0; i < 9; ++i) r.m[i] = m[i] - other.m[i];
    return r;
}

Matrix3F Matrix3F::operator*(float s) const {
    Matrix3F r;
    for (int i = 0; i < 9; ++i) r.m[i] = m[i] * s;
    return r;
}

Matrix3F Matrix3F::operator*(const Matrix3F& b) const {
    Matrix3F r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Row i of this against column j of b; r is separate storage, so b may be this matrix.
            r(i, j) = (*this)(i, 0) * b(0, j) + (*this)(i, 1) * b(1, j) + (*this)(i, 2) * b(2, j);
        }
    }
    return r;
}

Matrix3F& Matrix3F::operator*=(const Matrix3F& b) {
    *this = *this * b;
    return *this;
}

void Matrix3F::transformVector2D(const Vector2F& in, Vector2F& out) const {
    // Both results are taken before out is written, because the one-argument overload passes the
    // same vector as in and out.
    const float x = in.x * m[0] + in.y * m[3] + m[6];
    const float y = in.x * m[1] + in.y * m[4] + m[7];
    out.set(x, y);
}

void Matrix3F::transformVector2DInv(const Vector2F& in, Vector2F& out) const {
    // Uses the rows where transformVector2D uses the columns, which is what transposes the 2 x 2
    // part.
    const float x = in.x * m[0] + in.y * m[1];
    const float y = in.x * m[3] + in.y * m[4];
    out.set(x, y);
}

Matrix3F& Matrix3F::transpose(Matrix3F& out) const {
    // With out being this matrix, writing (0, 1) would otherwise destroy the value still needed
    // for (1, 0).
    const Matrix3F src = *this;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out(i, j) = src(j, i);
    }
    return out;
}

Matrix3F& Matrix3F::multiply(Matrix3F& out, const Matrix3F& b) const {
    out = *this * b;
    return out;
}

Matrix3F& Matrix3F::buildRotationX(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *this = Matrix3F(1, 0, 0, 0, c, s, 0, -s, c);
    return *this;
}

Matrix3F& Matrix3F::buildRotationY(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *this = Matrix3F(c, 0, -s, 0, 1, 0, s, 0, c);
    return *this;
}

// The sine signs fit row vectors: a quarter turn takes (1, 0) to (0, 1).
Matrix3F& Matrix3F::buildRotationZ(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *this = Matrix3F(c, s, 0, -s, c, 0, 0, 0, 1);
    return *this;
}

// Scales and rotates first, then translates, so the translation itself is not scaled: angle 0,
// scale 2 and translation (3, 4) take (1, 1) to (5, 6).
Matrix3F& Matrix3F::buildTransformation2D(float angle, float scale, const Vector2F& translation) {
    const float c = std::cos(angle) * scale;
    const float s = std::sin(angle) * scale;
    *this = Matrix3F(c, s, 0, -s, c, 0, translation.x, translation.y, 1);
    return *this;
}

Matrix3F& Matrix3F::buildScale2D(const Vector2F& v) {
    *this = Matrix3F(v.x, 0, 0, 0, v.y, 0, 0, 0, 1);
    return *this;
}

Matrix3F& Matrix3F::buildTranslate2D(const Vector2F& v) {
    *this = Matrix3F(1, 0, 0, 0, 1, 0, v.x, v.y, 1);
    return *this;
}

bool Matrix3F::inverse(Matrix3F& out) const {
    // Gauss-Jordan elimination with full pivoting, on a copy so that a singular
    // matrix leaves `out` untouched.
    Matrix3F a = *this;
    // Where each step found its pivot, kept so that the row swaps can be undone at the end.
    int rowOf[3];
    int columnOf[3];
    bool used[3] = {false, false, false};
    for (int step = 0; step < 3; ++step) {
        float largest = 0;
        int row = -1;
        int column = -1;
        for (int i = 0; i < 3; ++i) {
            if (used[i]) continue;
            for (int j = 0; j < 3; ++j) {
                if (used[j]) continue;
                // Starting from 0 with >= picks a position even among zeros; the size test below
                // then rejects it.
                if (std::fabs(a(i, j)) >= largest) {
                    largest = std::fabs(a(i, j));
                    row = i;
                    column = j;
                }
            }
        }
        // The limit is absolute, not relative to the other elements: a 2D scale of (0.00005, 1) is
        // refused although its determinant is not zero.
        if (largest < 0.0001f) return false;
        // The swap below brings the pivot onto the diagonal, so one flag covers both the row and
        // the column.
        used[column] = true;
        if (row != column) {
            for (int k = 0; k < 3; ++k) std::swap(a(row, k), a(column, k));
        }
        rowOf[step] = row;
        columnOf[step] = column;

        const float inv = 1.0f / a(column, column);
        // The inverse grows in the same storage: the pivot's column is replaced by the identity's
        // before the row operations, here with 1 and in the other rows with 0.
        a(column, column) = 1.0f;
        for (int k = 0; k < 3; ++k) a(column, k) *= inv;
        for (int i = 0; i < 3; ++i) {
            if (i == column) continue;
            const float factor = a(i, column);
            a(i, column) = 0.0f;
            for (int k = 0; k < 3; ++k) a(i, k) -= a(column, k) * factor;
        }
    }
    // A row swap before inverting equals a column swap after it, so the swaps are undone on
    // columns, last one first.
    for (int step = 2; step >= 0; --step) {
        if (rowOf[step] != columnOf[step]) {
            for (int k = 0; k < 3; ++k) std::swap(a(k, rowOf[step]), a(k, columnOf[step]));
        }
    }
    out = a;
    return true;
}

}  // namespace kestrel
