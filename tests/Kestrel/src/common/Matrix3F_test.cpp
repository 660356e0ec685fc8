/*
 * Checks the 3 x 3 float matrix: its layout, products, builders and inverse. Vectors are rows
 * multiplied from the left, so the translation sits in the third row and in a product the left
 * factor acts first. Results that go through trigonometry or elimination are compared within a
 * tolerance, small whole-number results exactly. Several tests pass a factor or the source as the
 * output as well, because callers may work in place.
 */
#include "Kestrel/src/common/Matrix3F.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel {
namespace {

::testing::AssertionResult near(const Matrix3F& a, const Matrix3F& b, float tolerance = 1e-5f) {
    // The tolerance is absolute and applies to each element. The first element beyond it ends the
    // comparison, and the message then lists the whole matrix.
    for (int i = 0; i < 9; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tolerance) {
            auto failure = ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i]
                                                         << "\n got:";
            for (float f : a.m) failure << " " << f;
            return failure;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Matrix3F, LayoutAndTransformsOfRowVectors) {
    const Matrix3F m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // Rows are stored one after another: row 2, column 1 is 2 * 3 + 1 = 7. In the same way m(1, 2)
    // reads element 5, which holds 6.
    EXPECT_EQ(Matrix3F::idx(2, 1), 7);
    EXPECT_EQ(m(1, 2), 6);
    EXPECT_EQ(m.rowAsVec2(1), Vector2F(4, 5));
    EXPECT_EQ(m.origin(), Vector2F(7, 8));

    Vector2F out;
    m.transformVector2D(Vector2F(0, 0), out);
    EXPECT_EQ(out, Vector2F(7, 8));  // the translation
    m.transformVector2D(Vector2F(1, 1), out);
    EXPECT_EQ(out, Vector2F(1 + 4 + 7, 2 + 5 + 8));
    Vector2F inPlace(1, 1);
    m.transformCoord2D(inPlace);
    EXPECT_EQ(inPlace, out);
    // Despite its name this is no general inverse: it multiplies by the transposed 2 x 2 part,
    // which undoes a pure rotation but neither a scale nor a move.
    m.transformVector2DInv(Vector2F(1, 1), out);
    EXPECT_EQ(out, Vector2F(1 + 2, 4 + 5));  // transposed 2 x 2 part, no translation

    Matrix3F views;
    // Both accessors refer into the matrix itself, so writing through them changes elements 6 and
    // 7, and then element 1.
    views.origin() = Vector2F(3, 4);
    views.rowAsVec2(0).y = 9;
    EXPECT_EQ(views, Matrix3F(1, 9, 0, 0, 1, 0, 3, 4, 1));
}

TEST(Matrix3F, TransposeAndArithmetic) {
    const Matrix3F m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    Matrix3F t;
    EXPECT_EQ(&m.transpose(t), &t);
    EXPECT_EQ(t, Matrix3F(1, 4, 7, 2, 5, 8, 3, 6, 9));
    Matrix3F self = m;
    // In place, an element must not be overwritten before its mirror image has been read.
    self.transpose(self);
    EXPECT_EQ(self, t);

    EXPECT_EQ(m + m, m * 2.0f);
    EXPECT_EQ(m - m, Matrix3F::ZERO);
    EXPECT_NE(m, Matrix3F::IDENTITY);
    EXPECT_EQ(Matrix3F(), Matrix3F::IDENTITY);
    // Starts from a matrix without a single identity element in place except the first, so each of
    // the others has to be written.
    Matrix3F reset = m;
    EXPECT_EQ(reset.makeIdentity(), Matrix3F::IDENTITY);
}

TEST(Matrix3F, ProductAppliesTheLeftFactorFirst) {
    Matrix3F scale;
    scale.buildScale2D(Vector2F(2, 3));
    Matrix3F move;
    move.buildTranslate2D(Vector2F(10, 20));
    // The point (1, 1) is scaled to (2, 3) and then moved to (12, 23). With the factors exchanged
    // it is moved to (11, 21) first and then scaled to (22, 63).
    const Matrix3F scaleThenMove = scale * move;
    Vector2F p;
    scaleThenMove.transformVector2D(Vector2F(1, 1), p);
    EXPECT_EQ(p, Vector2F(12, 23));
    (move * scale).transformVector2D(Vector2F(1, 1), p);
    EXPECT_EQ(p, Vector2F(22, 63));

    const Matrix3F a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Matrix3F b(9, 8, 7, 6, 5, 4, 3, 2, 1);
    // The first element is row 0 of a times column 0 of b: 1 * 9 + 2 * 6 + 3 * 3 = 30.
    EXPECT_EQ(a * b, Matrix3F(30, 24, 18, 84, 69, 54, 138, 114, 90));
    Matrix3F c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
}

// These used to hand back their first argument untouched.
TEST(Matrix3F, MultiplyFamilyComputesTheProduct) {
    using Op = Matrix3F& (Matrix3F::*)(Matrix3F&, const Matrix3F&) const;
    // All five share one signature, so a table of member pointers can run them over the same
    // pairs. The specialised names must still give the full product whatever the factors are.
    const Op ops[] = {&Matrix3F::multiply, &Matrix3F::multiplyTranslate, &Matrix3F::translateMultiply,
                      &Matrix3F::multiplyScale, &Matrix3F::scaleMultiply};
    Matrix3F rotate;
    rotate.buildRotation2D(0.3f);
    Matrix3F move;
    move.buildTranslate2D(Vector2F(5, -2));
    Matrix3F scale;
    scale.buildScale2D(Vector2F(2, 0.5f));
    // The last pair is neither a move nor a scale, so a shortcut that assumes zeros or ones in
    // some elements would show here.
    const Matrix3F pairs[][2] = {{rotate, move}, {move, rotate}, {rotate, scale}, {scale, rotate},
                                 {Matrix3F(1, 2, 3, 4, 5, 6, 7, 8, 9), Matrix3F(9, 8, 7, 6, 5, 4, 3, 2, 1)}};
    for (Op op : ops) {
        for (const auto& pair : pairs) {
            // Starting from zero makes an output that was left untouched fail the comparison.
            Matrix3F out = Matrix3F::ZERO;
            Matrix3F& result = (pair[0].*op)(out, pair[1]);
            EXPECT_EQ(&result, &out);
            EXPECT_TRUE(near(out, pair[0] * pair[1]));
            // The output may be one of the factors.
            Matrix3F left = pair[0];
            (left.*op)(left, pair[1]);
            EXPECT_TRUE(near(left, pair[0] * pair[1]));
            // Here the output is the right factor, so the product has to be complete before any of
            // it is stored over an element still to be read.
            Matrix3F right = pair[1];
            (pair[0].*op)(right, right);
            EXPECT_TRUE(near(right, pair[0] * pair[1]));
        }
    }
}

TEST(Matrix3F, Builders) {
    const float a = 0.5f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    struct Case {
        Matrix3F built;
        Matrix3F expected;
    };
    // Rows that start from 1 to 9 show that a builder replaces the whole matrix instead of adding
    // to it. In the combined transformation the scale of 2 multiplies the rotation but not the
    // translation (3, 4).
    const Case cases[] = {
        {Matrix3F().buildRotationX(a), {1, 0, 0, 0, c, s, 0, -s, c}},
        {Matrix3F().buildRotationY(a), {c, 0, -s, 0, 1, 0, s, 0, c}},
        {Matrix3F().buildRotationZ(a), {c, s, 0, -s, c, 0, 0, 0, 1}},
        {Matrix3F().buildRotation2D(a), {c, s, 0, -s, c, 0, 0, 0, 1}},
        {Matrix3F().buildTransformation2D(a, 2, Vector2F(3, 4)), {2 * c, 2 * s, 0, -2 * s, 2 * c, 0, 3, 4, 1}},
        {Matrix3F(1, 2, 3, 4, 5, 6, 7, 8, 9).buildScale2D(Vector2F(2, 3)), {2, 0, 0, 0, 3, 0, 0, 0, 1}},
        {Matrix3F(1, 2, 3, 4, 5, 6, 7, 8, 9).buildTranslate2D(Vector2F(2, 3)), {1, 0, 0, 0, 1, 0, 2, 3, 1}},
    };
    for (const Case& k : cases) EXPECT_TRUE(near(k.built, k.expected));

    // A quarter turn takes +x to +y.
    Vector2F p;
    // The row vector (1, 0) picks out the first row, (cos, sin), which is (0, 1) at a quarter
    // turn.
    Matrix3F().buildRotation2D(float(M_PI / 2)).transformVector2D(Vector2F(1, 0), p);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
}

TEST(Matrix3F, InverseOfRegularMatrices) {
    const Matrix3F cases[] = {
        Matrix3F(),
        Matrix3F().buildTransformation2D(0.7f, 2.5f, Vector2F(3, -4)),
        Matrix3F(0, 1, 0, 1, 0, 0, 0, 0, 1),  // needs a row swap
        Matrix3F(0, 0, 2, 0, 3, 0, 5, 0, 0),  // every pivot off the diagonal
        Matrix3F(4, 7, 2, 3, 6, 1, 2, 5, 3),
        Matrix3F(2, 1, 0, 1, 3, 0, 5, -2, 1),
    };
    for (const Matrix3F& m : cases) {
        Matrix3F inv = Matrix3F::ZERO;
        ASSERT_TRUE(m.inverse(inv));
        // Both orders are checked, since each must give the identity.
        EXPECT_TRUE(near(m * inv, Matrix3F::IDENTITY));
        EXPECT_TRUE(near(inv * m, Matrix3F::IDENTITY));
        Matrix3F self = m;
        // The matrix is source and output at once, and the result must match the one written to a
        // separate output.
        ASSERT_TRUE(self.inverse(self));
        EXPECT_TRUE(near(self, inv));
    }

    // Back and forth through a transform.
    const Matrix3F toScene = Matrix3F().buildTransformation2D(-0.785f, 1.2f, Vector2F(10, 10));
    Matrix3F toMap;
    ASSERT_TRUE(toScene.inverse(toMap));
    Vector2F p;
    toScene.transformVector2D(Vector2F(3, 7), p);
    // The form with one argument replaces the point itself.
    toMap.transformVector2D(p);
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.y, 7, 1e-4);
}

// A singular matrix used to leave a partial elimination in `out`.
TEST(Matrix3F, InverseOfSingularMatrixFailsAndLeavesOutAlone) {
    // Singular here covers a zero matrix, a row that is twice another, an empty row and a scale of
    // zero. The 0.00005 case does have an inverse in theory, but its pivot is too small to be
    // accepted.
    const Matrix3F cases[] = {
        Matrix3F::ZERO,
        Matrix3F(1, 2, 3, 2, 4, 6, 1, 1, 1),
        Matrix3F(1, 0, 0, 0, 1, 0, 0, 0, 0),
        Matrix3F(1, 0, 0, 0, 0.00005f, 0, 0, 0, 1),  // pivot below the threshold
        Matrix3F().buildScale2D(Vector2F(0, 1)),
    };
    const Matrix3F sentinel(9, 8, 7, 6, 5, 4, 3, 2, 1);
    for (const Matrix3F& m : cases) {
        Matrix3F out = sentinel;
        EXPECT_FALSE(m.inverse(out));
        // Compared exactly: a failed inversion must not have written even one element.
        EXPECT_EQ(out, sentinel);
        Matrix3F self = m;
        // With the matrix as its own output, a failure found halfway must still leave the source
        // whole, so the elimination cannot run directly in it.
        EXPECT_FALSE(self.inverse(self));
        EXPECT_EQ(self, m);
    }
}

}  // namespace
}  // namespace kestrel
