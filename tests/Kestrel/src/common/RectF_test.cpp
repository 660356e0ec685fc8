/*
 * Checks a rectangle held as two corners, lt and rb, with y growing from lt to rb. The tables run
 * moving, clipping and overlap tests over separate, touching, crossing and nested pairs, and the
 * remaining tests cover resizing, repair and points on the border. Borders count as inside for
 * points and collisions, but intersects() needs a real overlap.
 */
#include "Kestrel/src/common/RectF.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

::testing::AssertionResult sameRect(const RectF& a, const RectF& b) {
    // Exact comparison is enough, as the inputs give results that floats hold exactly.
    if (a == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.lt.x << "," << a.lt.y << "," << a.rb.x << "," << a.rb.y
                                         << ") != (" << b.lt.x << "," << b.lt.y << "," << b.rb.x << ","
                                         << b.rb.y << ")";
}

TEST(RectF, ConstrainToMovesInsideOrRefuses) {
    struct Case {
        RectF rect;
        RectF bounds;
        bool ok;
        RectF result;
    };
    // A rectangle that fits keeps its size and is shifted: 8 to 12 in a bound ending at 10 moves
    // by -2 to 6 to 10. One too large on either axis is refused and stays unchanged on both.
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0, 5, 5}, false, {0, 0, 10, 10}},
        {{8, 8, 12, 12}, {0, 0, 10, 10}, true, {6, 6, 10, 10}},
        {{-3, 2, 1, 4}, {0, 0, 10, 10}, true, {0, 2, 4, 4}},
        {{2, 2, 3, 3}, {0, 0, 10, 10}, true, {2, 2, 3, 3}},
        {{0, 0, 4, 12}, {0, 0, 10, 10}, false, {0, 0, 4, 12}},  // too high
        {{20, -5, 30, 5}, {0, 0, 10, 10}, true, {0, 0, 10, 10}},  // same size: fits exactly
    };
    for (const Case& c : cases) {
        // The call changes the rectangle in place, so it works on a copy of the row.
        RectF r = c.rect;
        EXPECT_EQ(r.constrainTo(c.bounds), c.ok);
        EXPECT_TRUE(sameRect(r, c.result));
    }
}

TEST(RectF, ClipAgainst) {
    struct Case {
        RectF rect;
        RectF clip;
        RectF result;
    };
    // Each corner is brought into the clip but never past the opposite one, so a disjoint pair
    // leaves an empty rectangle on the nearest edge instead of a negative size.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {{0, 0, 2, 2}, {5, 5, 8, 8}, {2, 2, 2, 2}},     // disjoint: zero width and height
        {{0, 0, 10, 2}, {0, 5, 10, 8}, {0, 2, 10, 2}},  // disjoint in y only
    };
    for (const Case& c : cases) {
        RectF r = c.rect;
        r.clipAgainst(c.clip);
        EXPECT_TRUE(sameRect(r, c.result));
        EXPECT_TRUE(r.getWidth() >= 0 && r.getHeight() >= 0);
    }
}

TEST(RectF, CollisionAndIntersection) {
    struct Case {
        RectF a;
        RectF b;
        bool collided;
        bool intersects;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true, true},
        {{0, 0, 10, 10}, {10, 10, 20, 20}, true, false},  // touching corner: inside, but no overlap
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false, false},
        {{0, 0, 10, 10}, {-5, 3, 15, 6}, true, true},     // a band across: no corner inside
        {{2, 2, 3, 3}, {0, 0, 10, 10}, true, true},       // contained in the other
    };
    for (const Case& c : cases) {
        // The two answers differ in the table only for the touching corner.
        EXPECT_EQ(c.a.isRectCollided(c.b), c.collided);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    }
}

TEST(RectF, SizeCentreAndRepair) {
    RectF r(0, 0, 10, 4);
    EXPECT_FLOAT_EQ(r.getArea(), 40);
    EXPECT_EQ(r.getCenter(), Vector2F(5, 2));
    EXPECT_EQ(r.getSize(), Vector2F(10, 4));
    // Resizing keeps the centre: around (5, 2) a width of 4 gives x from 3 to 7, and a height of 2
    // gives y from 1 to 3.
    r.setWidth(4);
    r.setHeight(2);
    EXPECT_TRUE(sameRect(r, RectF(3, 1, 7, 3)));
    // The point given becomes the centre, not the left top corner.
    EXPECT_EQ(&r.moveTo(Vector2F(0, 0)), &r);
    EXPECT_TRUE(sameRect(r, RectF(-2, -1, 2, 1)));

    RectF swapped(5, 6, 1, 2);
    EXPECT_FALSE(swapped.valid());
    swapped.repair();
    EXPECT_TRUE(sameRect(swapped, RectF(1, 2, 5, 6)));
    EXPECT_TRUE(swapped.valid());
    // The corners of ZERO are in order, yet a rectangle without size is not valid.
    EXPECT_FALSE(RectF::ZERO.valid());
    EXPECT_TRUE(RectF::UNIT.valid());

    RectF grow(0, 0, 1, 1);
    // Each point stretches only the sides it lies beyond: (-2, 3) gives (-2, 0, 1, 3), then (4,
    // -1) gives (-2, -1, 4, 3).
    grow.addInternalPoint(-2, 3);
    grow.addInternalPoint(Vector2F(4, -1));
    EXPECT_TRUE(sameRect(grow, RectF(-2, -1, 4, 3)));

    EXPECT_TRUE(RectF(0, 0, 1, 1) < RectF(5, 5, 7, 7));
    EXPECT_TRUE(sameRect(RectF(0, 0, 1, 1) + Vector2F(2, 3), RectF(2, 3, 3, 4)));
    EXPECT_TRUE(sameRect(RectF(Vector2F(1, 2), Vector2F(3, 4)) - Vector2F(1, 1), RectF(0, 1, 2, 3)));
}

TEST(RectF, PointInsideIncludesBorders) {
    const RectF r(0, 0, 10, 5);
    EXPECT_TRUE(r.isPointInside(0, 0));
    EXPECT_TRUE(r.isPointInside(Vector2F(10, 5)));
    EXPECT_FALSE(r.isPointInside(10.001f, 2));
    EXPECT_FALSE(r.isPointInside(2, -0.001f));
}

}  // namespace
}  // namespace kestrel
