/*
 * Covers the small geometry types: Vec2, Size, Rect and Vec3. Besides plain arithmetic, the tests
 * settle the borderline rules: vectors too short to normalize stay as they are, equality accepts
 * tiny differences, and rectangles include their edges both for points and for overlap. Equality
 * is checked through a parameterized suite that runs one body for several differences.
 */
#include "wren/math/Geometry.h"
#include "wren/math/Vec2.h"
#include "wren/math/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wren {
namespace {

TEST(Vec2Test, NormalizedKeepsUnitAndZeroVectors)
{
    const Vec2 n = Vec2(3, 4).getNormalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);

    // Dividing by a zero length would give NaN, so the zero vector has to be passed through.
    EXPECT_EQ(Vec2(0, 0).getNormalized(), Vec2(0, 0));
    EXPECT_EQ(Vec2(1, 0).getNormalized(), Vec2(1, 0));
    // Below the threshold: untouched, not blown up to a unit vector.
    EXPECT_EQ(Vec2(1e-38f, 0).getNormalized(), Vec2(1e-38f, 0));
}

TEST(Vec2Test, InPlaceOperations)
{
    Vec2 v(1, 2);
    v.add(Vec2(3, 4));
    EXPECT_EQ(v, Vec2(4, 6));
    v.subtract(Vec2(1, 1));
    EXPECT_EQ(v, Vec2(3, 5));
    v.scale(2);
    EXPECT_EQ(v, Vec2(6, 10));
    v.negate();
    EXPECT_EQ(v, Vec2(-6, -10));
    v.set(3, 4);
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    // (3,4)*2 = (6,8), plus (1,2) = (7,10), minus (1,1) = (6,9).
    EXPECT_EQ(Vec2(1, 2) + Vec2(3, 4) * 2 - Vec2(1, 1), Vec2(6, 9));
}

// The offset applied to a single component, and whether the two values should still compare equal.
struct ToleranceCase {
    float delta;
    bool equal;
};

class ToleranceTest : public testing::TestWithParam<ToleranceCase> {};

TEST_P(ToleranceTest, EqualityUsesFloatEpsilon)
{
    const ToleranceCase c = GetParam();
    // Small coordinates, so that a delta of 1e-8 is representable at all.
    const Vec2 p(0.001f, 0.002f);
    // One component changes at a time, so a comparison that skipped it would be noticed. Offsets
    // go both up and down, which catches a missing absolute value.
    EXPECT_EQ(p.equals(Vec2(p.x + c.delta, p.y)), c.equal);
    EXPECT_EQ(p.equals(Vec2(p.x, p.y - c.delta)), c.equal);

    const Size s(0.001f, 0.002f);
    EXPECT_EQ(s.equals(Size(s.width + c.delta, s.height)), c.equal);
    EXPECT_EQ(s.equals(Size(s.width, s.height - c.delta)), c.equal);

    const Rect r(0.001f, 0.002f, 0.003f, 0.004f);
    EXPECT_EQ(r.equals(Rect(0.001f + c.delta, 0.002f, 0.003f, 0.004f)), c.equal);
    EXPECT_EQ(r.equals(Rect(0.001f, 0.002f, 0.003f, 0.004f + c.delta)), c.equal);
    EXPECT_EQ(r.equals(Rect(0.001f, 0.002f, 0.003f - c.delta, 0.004f)), c.equal);
}

// Float epsilon is about 1.2e-7, so 1e-8 falls inside the tolerance and 1e-6 outside it.
INSTANTIATE_TEST_SUITE_P(Deltas, ToleranceTest,
    testing::Values(ToleranceCase{0.0f, true}, ToleranceCase{1e-8f, true}, ToleranceCase{1e-6f, false},
        ToleranceCase{1.0f, false}));

TEST(SizeTest, Arithmetic)
{
    EXPECT_EQ(Size(1, 2) + Size(3, 4), Size(4, 6));
    EXPECT_EQ(Size(3, 4) - Size(1, 1), Size(2, 3));
    EXPECT_EQ(Size(3, 4) * 2, Size(6, 8));
    EXPECT_EQ(Size(3, 4) / 2, Size(1.5f, 2));
    EXPECT_EQ(Size(Vec2(7, 8)), Size(7, 8));
    EXPECT_EQ(Size::ZERO, Size());
    EXPECT_EQ(Vec2::ZERO, Vec2());
}

// A point to test, and whether the 10 x 10 rectangle should contain it.
struct PointCase {
    Vec2 point;
    bool inside;
};

TEST(RectTest, ContainsPointIncludesEdges)
{
    const Rect r(0, 0, 10, 10);
    // The far corner (10,10) belongs to the rectangle, so two rectangles side by side both contain
    // the points on their shared edge.
    const PointCase cases[] = {
        {{10, 10}, true}, {{0, 0}, true}, {{5, 10}, true}, {{10.001f, 5}, false}, {{-0.001f, 5}, false},
        {{5, 10.5f}, false}};
    for (const PointCase& c : cases) {
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST(RectTest, IntersectsWhenTouching)
{
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.intersectsRect(Rect(10, 0, 5, 5)));
    EXPECT_TRUE(r.intersectsRect(Rect(0, 10, 5, 5)));
    // This one ends at (0,0) and shares a single corner point, which still counts as an
    // intersection.
    EXPECT_TRUE(r.intersectsRect(Rect(-5, -5, 5, 5)));
    EXPECT_TRUE(r.intersectsRect(Rect(2, 2, 1, 1)));
    EXPECT_FALSE(r.intersectsRect(Rect(10.5f, 0, 5, 5)));
    // Spans y from -6 to -1, leaving a gap of 1 below the rectangle.
    EXPECT_FALSE(r.intersectsRect(Rect(0, -6, 5, 5)));
}

TEST(RectTest, Bounds)
{
    Rect r;
    EXPECT_EQ(r, Rect::ZERO);
    r.setRect(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(r.getMinX(), 1);
    // The maximum is origin plus size: 1 + 3 = 4 here, and 2 + 4 = 6 for y.
    EXPECT_FLOAT_EQ(r.getMaxX(), 4);
    EXPECT_FLOAT_EQ(r.getMinY(), 2);
    EXPECT_FLOAT_EQ(r.getMaxY(), 6);
}

TEST(Vec3Test, CrossDotNormalize)
{
    Vec3 c;
    // x cross y gives +z; swapping the operands would flip the sign.
    Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0), &c);
    EXPECT_EQ(c, Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).dot(Vec3(4, 5, 6)), 32);

    Vec3 d;
    // The second argument is taken from the first, and the result goes to the third.
    Vec3::subtract(Vec3(5, 5, 5), Vec3(1, 2, 3), &d);
    EXPECT_EQ(d, Vec3(4, 3, 2));

    Vec3 v(0, 3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    Vec3 zero;
    // Normalizing in place follows the same rule as Vec2: a zero vector stays zero.
    zero.normalize();
    EXPECT_EQ(zero, Vec3());
}

} // namespace
} // namespace wren
