/*
 * Pins the conventions of the 2D float vector that its formulas alone do not settle: which way
 * angles run, how much difference a comparison forgives, and which operations change the vector
 * and return it. Most tests walk a table of inputs, with a tolerance where trigonometry or roots
 * round the result. Each test builds its own vectors, so none relies on another.
 */
#include "Kestrel/src/common/Vector2F.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(Vector2F, AngleTrigCountsCounterClockwiseFromPlusX) {
    struct Case {
        Vector2F v;
        double degrees;
    };
    // Results below the x axis wrap to positive degrees: (1, -1) gives 315, not -45. The zero
    // vector has no direction and gives 0. The last row has y / x equal to the square root of 3,
    // hence 60.
    const Case cases[] = {
        {{1, 0}, 0},     {{0, 1}, 90},    {{-1, 0}, 180},  {{0, -1}, 270}, {{1, -1}, 315},
        {{1, 1}, 45},    {{-1, 1}, 135},  {{-1, -1}, 225}, {{0, 0}, 0},    {{2, 2 * 1.7320508f}, 60},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.v.getAngleTrig(), c.degrees, 1e-4) << c.v.x << "," << c.v.y;
    }
}

TEST(Vector2F, AngleRunsTheOtherWayRound) {
    struct Case {
        Vector2F v;
        double degrees;
    };
    // Apart from 0, these are 360 minus the getAngleTrig results: (0, 1) is 90 there and 270 here.
    // Code that mixes the two mirrors its directions.
    const Case cases[] = {
        {{1, 0}, 0},    {{-1, 0}, 180}, {{0, -1}, 90},  {{0, 1}, 270},
        {{1, 1}, 315},  {{1, -1}, 45},  {{-1, -1}, 135}, {{-1, 1}, 225},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.v.getAngle(), c.degrees, 1e-3) << c.v.x << "," << c.v.y;
    }
}

TEST(Vector2F, AngleWithIsTheAcuteAngleBetweenDirections) {
    struct Case {
        Vector2F a;
        Vector2F b;
        double degrees;
    };
    // Length plays no part, and an angle past 90 is folded back: (1, 0) and (-1, 1) lie 135
    // degrees apart and give 180 - 135 = 45. Opposite vectors therefore give 0, just like parallel
    // ones.
    const Case cases[] = {
        {{1, 0}, {0, 1}, 90}, {{1, 0}, {1, 1}, 45}, {{1, 0}, {-1, 1}, 45},
        {{2, 0}, {3, 0}, 0},  {{1, 1}, {3, 3}, 0},  {{1, 0}, {-1, 0}, 0},
    };
    for (const Case& c : cases) {
        const double angle = c.a.getAngleWith(c.b);
        EXPECT_NEAR(angle, c.degrees, 1e-3) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
    }
}

TEST(Vector2F, NormalizeKeepsNearZeroVectorsAndReturnsItself) {
    struct Case {
        Vector2F in;
        Vector2F out;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{1e-4f, 0}, {1e-4f, 0}},  // squared length within the tolerance
        {{3, 4}, {0.6f, 0.8f}},
        {{0, -2}, {0, -1}},
    };
    for (const Case& c : cases) {
        Vector2F v = c.in;
        // Comparing addresses shows that the call changes v and returns a reference to it, so
        // calls can be chained.
        EXPECT_EQ(&v.normalize(), &v);
        EXPECT_NEAR(v.x, c.out.x, 1e-6);
        EXPECT_NEAR(v.y, c.out.y, 1e-6);
    }
    EXPECT_FLOAT_EQ(Vector2F(3, 4).getLength(), 5.0f);
}

TEST(Vector2F, FromStrReadsWhatItCanAndKeepsTheRest) {
    struct Case {
        const char* text;
        int count;
        Vector2F result;
    };
    // The count follows scanf: -1 when the text ends before anything is read, 0 when the first
    // number does not match. Spaces are skipped after the comma but not before it, so "1 , 2"
    // stops after one number.
    const Case cases[] = {
        {"3.5,  -2", 2, {3.5f, -2}},
        {"3.5,-2", 2, {3.5f, -2}},
        {"7", 1, {7, 9}},
        {"", -1, {8, 9}},
        {"abc", 0, {8, 9}},
        {nullptr, 0, {8, 9}},
        {"1 , 2", 1, {1, 9}},
    };
    for (const Case& c : cases) {
        // Starting from (8, 9) makes an untouched component show up as its old value.
        Vector2F v(8, 9);
        EXPECT_EQ(v.fromStr(c.text), c.count) << (c.text ? c.text : "(null)");
        EXPECT_EQ(v.x, c.result.x) << (c.text ? c.text : "(null)");
        EXPECT_EQ(v.y, c.result.y) << (c.text ? c.text : "(null)");
    }
}

TEST(Vector2F, RotateByTurnsInPlace) {
    Vector2F v(1, 0);
    EXPECT_EQ(&v.rotateBy(90), &v);
    // Positive degrees turn +x towards +y, the same direction as getAngleTrig. The cosine of 90
    // degrees in floating-point radians is not exactly 0, hence the tolerance.
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);

    Vector2F p(2, 1);
    // Around a centre only the offset turns: (2, 1) - (1, 1) = (1, 0) becomes (0, 1), and adding
    // the centre back gives (1, 2).
    EXPECT_EQ(&p.rotateBy(90, Vector2F(1, 1)), &p);
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
}

TEST(Vector2F, IsBetweenPointsIncludesTheEnds) {
    struct Case {
        Vector2F p;
        Vector2F a;
        Vector2F b;
        bool between;
    };
    // The x range decides unless both ends share the same x, when the y range decides instead.
    // This is a range check, not a test for lying on the segment: (7, 3) passes for a vertical
    // line at x = 1.
    const Case cases[] = {
        {{1, 100}, {0, 0}, {2, 0}, true},    // y is not looked at off the vertical
        {{2, 0}, {2, 5}, {0, 0}, true},      // end included, either order
        {{3, 0}, {0, 0}, {2, 0}, false},
        {{7, 3}, {1, 5}, {1, 0}, true},      // vertical: only y counts
        {{1, 6}, {1, 5}, {1, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.p.isBetweenPoints(c.a, c.b), c.between);
}

TEST(Vector2F, ComparisonsAreTolerant) {
    struct Case {
        Vector2F a;
        Vector2F b;
        bool equal;
        bool less;
        bool lessEqual;
    };
    // Ordering goes by x first and by y when the x values tie within the tolerance. A gap of 5e-8
    // counts as a tie, one of 1e-3 does not. The <= column is not simply < or ==: the second row
    // has it true with both others false.
    const Case cases[] = {
        {{0, 0}, {5e-8f, -5e-8f}, true, false, true},
        {{0, 2}, {5e-8f, 1}, false, false, true},  // x tolerantly equal, y larger
        {{0, 1}, {5e-8f, 2}, false, true, true},
        {{1, 9}, {2, 0}, false, true, true},
        {{2, 0}, {1, 9}, false, false, false},
        {{0, 1}, {0, 1 + 1e-3f}, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a.equals(c.b), c.equal);
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a <= c.b, c.lessEqual);
    }
}

TEST(Vector2F, ArithmeticAndInterpolation) {
    const Vector2F a(1, 2);
    const Vector2F b(4, 8);
    EXPECT_EQ(a + b, Vector2F(5, 10));
    EXPECT_EQ(b - a, Vector2F(3, 6));
    EXPECT_EQ(a * b, Vector2F(4, 16));
    EXPECT_EQ(b / a, Vector2F(4, 4));
    EXPECT_EQ(a * 2.0f, Vector2F(2, 4));
    EXPECT_EQ(a + 1.0f, Vector2F(2, 3));
    EXPECT_EQ(-a, Vector2F(-1, -2));
    EXPECT_FLOAT_EQ(a.dotProduct(b), 20);
    EXPECT_FLOAT_EQ(Vector2F(0, 0).getDistanceFrom(Vector2F(3, 4)), 5);
    EXPECT_FLOAT_EQ(Vector2F(0, 0).getDistanceFromSQ(Vector2F(3, 4)), 25);

    // v * (1 - d) + this * d
    EXPECT_EQ(Vector2F(10, 0).interpolated(Vector2F(0, 0), 0.25), Vector2F(2.5f, 0));
    // The vector itself is the start, and the arguments are the control point and the end. At 0.5
    // the weights are 0.25, 0.5 and 0.25, so x = 0.5 * 1 + 0.25 * 2 = 1 and y = 0.5 * 1 = 0.5.
    EXPECT_EQ(Vector2F(0, 0).quadraticInterpolated(Vector2F(1, 1), Vector2F(2, 0), 0.5), Vector2F(1, 0.5f));
    Vector2F c;
    // Unlike interpolated, this overwrites the vector it is called on, and its old value plays no
    // part in the result.
    EXPECT_EQ(&c.interpolate(Vector2F(10, 10), Vector2F(0, 2), 0.5), &c);
    EXPECT_EQ(c, Vector2F(5, 6));
}

}  // namespace
}  // namespace kestrel
