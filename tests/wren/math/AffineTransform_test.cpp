/*
 * Exercises 2D affine transforms with inputs small enough to work out by hand. The tests build a
 * transform, push a point or rectangle through it, and compare the outcome with the hand result,
 * which pins down the order in which composed operations act. The last test carries the same
 * checks over to Mat4 and its conversion to the six-value form.
 */
#include "wren/math/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wren {
namespace {

constexpr AffineTransform kIdentity{1, 0, 0, 1, 0, 0};

// The translation gets a looser tolerance, since its terms are sums of products with larger
// offsets and gather more rounding error.
void expectNear(const AffineTransform& a, const AffineTransform& b)
{
    EXPECT_NEAR(a.a, b.a, 1e-5);
    EXPECT_NEAR(a.b, b.b, 1e-5);
    EXPECT_NEAR(a.c, b.c, 1e-5);
    EXPECT_NEAR(a.d, b.d, 1e-5);
    EXPECT_NEAR(a.tx, b.tx, 1e-4);
    EXPECT_NEAR(a.ty, b.ty, 1e-4);
}

TEST(AffineTransformTest, ApplyToPointAndRect)
{
    const AffineTransform t{2, 0, 0, 3, 10, 20};
    // x = 2*1 + 10 and y = 3*1 + 20.
    EXPECT_EQ(PointApplyAffineTransform(Vec2(1, 1), t), Vec2(12, 23));

    // A quarter turn: the bounding box of the rotated corners.
    const AffineTransform rot = AffineTransformRotate(kIdentity, static_cast<float>(M_PI / 2));
    const Rect r = RectApplyAffineTransform(Rect(0, 0, 4, 2), rot);
    EXPECT_NEAR(r.origin.x, -2, 1e-5);
    EXPECT_NEAR(r.origin.y, 0, 1e-5);
    EXPECT_NEAR(r.size.width, 2, 1e-5);
    EXPECT_NEAR(r.size.height, 4, 1e-5);
}

TEST(AffineTransformTest, TranslateAndRotateApplyBeforeTheTransform)
{
    const AffineTransform scale{2, 0, 0, 2, 5, 5};
    // Translation first, then the scale: (1,1) -> (4,4) -> (13,13).
    const AffineTransform t = AffineTransformTranslate(scale, 3, 3);
    EXPECT_EQ(PointApplyAffineTransform(Vec2(1, 1), t), Vec2(13, 13));

    const AffineTransform r = AffineTransformRotate(scale, static_cast<float>(M_PI / 2));
    // The turn takes (1,0) to (0,1), the scale doubles it to (0,2), and the offset gives (5,7).
    const Vec2 p = PointApplyAffineTransform(Vec2(1, 0), r);
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 7, 1e-5);
}

TEST(AffineTransformTest, ConcatAppliesFirstOperandFirst)
{
    const AffineTransform move{1, 0, 0, 1, 10, 0};
    const AffineTransform scale{2, 0, 0, 2, 0, 0};
    // Moving first gives (11,1), then doubled. Scaling first gives (2,2), then shifted by 10.
    EXPECT_EQ(PointApplyAffineTransform(Vec2(1, 1), AffineTransformConcat(move, scale)), Vec2(22, 2));
    EXPECT_EQ(PointApplyAffineTransform(Vec2(1, 1), AffineTransformConcat(scale, move)), Vec2(12, 2));
}

TEST(AffineTransformTest, InvertRoundTrips)
{
    const AffineTransform t = AffineTransformRotate(AffineTransform{2, 0, 0, 3, 7, -4}, 0.3f);
    expectNear(AffineTransformConcat(t, AffineTransformInvert(t)), kIdentity);
}

TEST(AffineTransformTest, InvertOfSingularGivesNonFiniteValues)
{
    // The determinant is 1*4 - 2*2 = 0. Inversion does not report this, so callers must check the
    // values.
    const AffineTransform inv = AffineTransformInvert(AffineTransform{1, 2, 2, 4, 1, 1});
    EXPECT_FALSE(std::isfinite(inv.a) && std::isfinite(inv.d) && std::isfinite(inv.tx));
}

TEST(AffineTransformTest, MatrixHelpers)
{
    Mat4 m;
    Mat4::createTranslation(3, 4, 5, &m);
    // Storage is column-major, so 0 and 5 are the x and y scales: (1,1) becomes (2+3, 3+4).
    m.m[0] = 2;
    m.m[5] = 3;
    EXPECT_EQ(PointApplyTransform(Vec2(1, 1), m), Vec2(5, 7));
    const Rect r = RectApplyTransform(Rect(0, 0, 1, 1), m);
    EXPECT_EQ(r, Rect(3, 4, 2, 3));

    AffineTransform a{};
    mat4ToAffineTransform(m, &a);
    EXPECT_EQ(a, (AffineTransform{2, 0, 0, 3, 3, 4}));

    Mat4 t;
    Mat4::createTranslation(1, 0, 0, &t);
    // Here the right operand acts first, the reverse of AffineTransformConcat.
    EXPECT_EQ(TransformConcat(m, t), m * t);
}

} // namespace
} // namespace wren
