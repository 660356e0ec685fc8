/*
 * Checks the tween curves against a table of precomputed values and then looks at their special
 * cases. tweenTo() picks a curve by an integer type and takes an optional parameter array; the
 * other tests compare it with the single curve functions or call those directly. The results
 * depend only on the arguments, so the tests need no fixture and share nothing but the constant
 * table.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "wren/actions/TweenFunction.h"

namespace wren {
namespace {

using namespace tweenfunc;

// `type` is the number handed to tweenTo() and `name` only labels failures. The entries of `at`
// pair by position with `ts` in the test that reads the table, so the two must change together.
struct CurveRow {
    int type;
    const char* name;
    float at[6];  // t = 0, 0.25, 0.5, 0.75, 0.95, 1
};

// Computed in double precision from the curve definitions; the custom row uses
// the control values (0, 0, 1, 1), i.e. 3t^2(1 - t) + t^3. The times reach every
// branch of the piecewise curves: both halves of the in-out curves, the special ends
// of the exponential and elastic ones, and all four arcs of the bounce.
const CurveRow kCurves[] = {
    {-1, "custom", {0, 0.15625f, 0.5f, 0.84375f, 0.99275f, 1}},
    {0, "linear", {0, 0.25f, 0.5f, 0.75f, 0.95f, 1}},
    {1, "sine in", {0, 0.0761204675f, 0.292893219f, 0.617316568f, 0.921540904f, 1}},
    {2, "sine out", {0, 0.382683432f, 0.707106781f, 0.923879533f, 0.996917334f, 1}},
    {3, "sine in-out", {0, 0.146446609f, 0.5f, 0.853553391f, 0.99384417f, 1}},
    {4, "quad in", {0, 0.0625f, 0.25f, 0.5625f, 0.9025f, 1}},
    {5, "quad out", {0, 0.4375f, 0.75f, 0.9375f, 0.9975f, 1}},
    {6, "quad in-out", {0, 0.125f, 0.5f, 0.875f, 0.995f, 1}},
    {7, "cubic in", {0, 0.015625f, 0.125f, 0.421875f, 0.857375f, 1}},
    {8, "cubic out", {0, 0.578125f, 0.875f, 0.984375f, 0.999875f, 1}},
    {9, "cubic in-out", {0, 0.0625f, 0.5f, 0.9375f, 0.9995f, 1}},
    {10, "quart in", {0, 0.00390625f, 0.0625f, 0.31640625f, 0.81450625f, 1}},
    {11, "quart out", {0, 0.68359375f, 0.9375f, 0.99609375f, 0.99999375f, 1}},
    {12, "quart in-out", {0, 0.03125f, 0.5f, 0.96875f, 0.99995f, 1}},
    {13, "quint in", {0, 0.0009765625f, 0.03125f, 0.237304688f, 0.773780937f, 1}},
    {14, "quint out", {0, 0.762695312f, 0.96875f, 0.999023438f, 0.999999688f, 1}},
    {15, "quint in-out", {0, 0.015625f, 0.5f, 0.984375f, 0.999995f, 1}},
    {16, "expo in", {0, 0.00452427173f, 0.03025f, 0.175776695f, 0.706106781f, 0.999f}},
    {17, "expo out", {0, 0.823223305f, 0.96875f, 0.994475728f, 0.998618932f, 1}},
    {18, "expo in-out", {0.00048828125f, 0.015625f, 0.5f, 0.984375f, 0.999023438f, 0.999511719f}},
    {19, "circ in", {0, 0.0317541634f, 0.133974596f, 0.338562172f, 0.6877501f, 1}},
    {20, "circ out", {0, 0.661437828f, 0.866025404f, 0.968245837f, 0.998749218f, 1}},
    {21, "circ in-out", {0, 0.0669872981f, 0.5f, 0.933012702f, 0.997493719f, 1}},
    {22, "elastic in", {0, -0.00552427173f, -0.015625f, 0.0883883476f, 0.353553391f, 1}},
    {23, "elastic out", {0, 0.911611652f, 1.015625f, 1.00552427f, 0.999309466f, 1}},
    {24, "elastic in-out", {0, -0.0078125f, 0.5f, 1.0078125f, 0.999023438f, 1}},
    {25, "back in", {0, -0.0641365625f, -0.0876975f, 0.182590312f, 0.780591202f, 1}},
    {26, "back out", {0, 0.817409688f, 1.0876975f, 1.06413656f, 1.00391625f, 1}},
    {27, "back in-out", {0, -0.0996818437f, 0.5f, 1.09968184f, 1.01117709f, 1}},
    {28, "bounce in", {0, 0.02734375f, 0.234375f, 0.52734375f, 0.98109375f, 1}},
    {29, "bounce out", {0, 0.47265625f, 0.765625f, 0.97265625f, 0.98453125f, 1}},
    {30, "bounce in-out", {0, 0.1171875f, 0.5f, 0.8828125f, 0.9940625f, 1}},
};

TEST(TweenFunction, EveryCurveMatchesItsFormula) {
    const float customParams[8] = {0, 0, 0, 0, 0, 1, 0, 1};
    const float ts[6] = {0, 0.25f, 0.5f, 0.75f, 0.95f, 1};
    for (const CurveRow& row : kCurves) {
        // Only the custom curve gets parameters here. Its control values sit at the odd indexes 1,
        // 3, 5 and 7; at t = 0.25 they give 3 x 0.0625 x 0.75 + 0.015625 = 0.15625.
        const float* params = row.type == -1 ? customParams : nullptr;
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(tweenTo(ts[i], row.type, params), row.at[i], 2e-6f)
                << row.name << " (type " << row.type << ") at t = " << ts[i];
        }
    }
}

// Some exponential curves miss 0 or 1 at their ends, so a caller that needs the exact end value
// cannot take it from them. The ease-in returns exactly 0 at t = 0, where 2^-10 - 0.001 would be
// slightly negative.
TEST(TweenFunction, EndValuesThatAreNotOne) {
    EXPECT_EQ(expoEaseIn(0), 0.0f);
    EXPECT_FLOAT_EQ(expoEaseIn(1), 0.999f);
    EXPECT_EQ(expoEaseOut(1), 1.0f);
    EXPECT_FLOAT_EQ(expoEaseInOut(1), 0.99951172f);
    EXPECT_FLOAT_EQ(expoEaseInOut(0), 0.00048828125f);
}

// The types lie just past the table's last row, far beyond it, and just below the custom type -1.
// Linear hands back its input even outside 0 to 1, so overshooting progress passes through
// unchanged.
TEST(TweenFunction, UnknownTypesUseSineInOutAndLinearIsUnbounded) {
    for (int type : {31, 100, -2}) {
        EXPECT_EQ(tweenTo(0.3f, type, nullptr), sineEaseInOut(0.3f)) << type;
    }
    EXPECT_EQ(tweenTo(1.7f, Linear, nullptr), 1.7f);
    EXPECT_EQ(tweenTo(-0.4f, Linear, nullptr), -0.4f);
}

TEST(TweenFunction, ElasticPeriodComesFromParams) {
    EXPECT_EQ(tweenTo(0.5f, Elastic_EaseIn, nullptr), elasticEaseIn(0.5f, 0.3f));
    const float zero[1] = {0};
    EXPECT_EQ(tweenTo(0.5f, Elastic_EaseInOut, zero), elasticEaseInOut(0.5f, 0.45f));
    // The table has this curve at 0.5 for t = 0.5, so a second time away from the middle is
    // checked too.
    EXPECT_EQ(tweenTo(0.3f, Elastic_EaseInOut, zero), elasticEaseInOut(0.3f, 0.45f));
    const float period[1] = {0.6f};
    EXPECT_EQ(tweenTo(0.3f, Elastic_EaseOut, period), elasticEaseOut(0.3f, 0.6f));
    // Shows that the period matters at this t; otherwise the check above would pass even if the
    // parameter were ignored.
    EXPECT_NE(elasticEaseOut(0.3f, 0.6f), elasticEaseOut(0.3f, 0.3f));
}

TEST(TweenFunction, BounceSegmentsMeetAtTheirBounds) {
    EXPECT_FLOAT_EQ(bounceTime(1), 1.0f);
    // The float nearest 1/2.75 lies just above the double bound: second segment.
    const float bound = 1 / 2.75f;
    // Here u is -0.5 / 2.75, so 7.5625 x u^2 = 0.25 and the second arc gives 0.25 + 0.75 = 1. The
    // first arc also reaches 7.5625 / 2.75^2 = 1, so rounding to either side of the bound causes
    // no jump.
    const float u = bound - 1.5f / 2.75f;
    EXPECT_EQ(bounceTime(bound), 7.5625f * u * u + 0.75f);
    EXPECT_NEAR(bounceTime(bound), 1.0f, 1e-6f);
}

// The two curves mirror each other: the dip to -0.1 near 0.42 matches the peak of 1.1 near 0.58.
// Samples 0.001 apart are fine enough for the tolerance of 0.01 on the times.
TEST(TweenFunction, BackOvershootsBothWays) {
    float lowest = 1, highest = 0, lowestAt = 0, highestAt = 0;
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        if (backEaseIn(t) < lowest) { lowest = backEaseIn(t); lowestAt = t; }
        if (backEaseOut(t) > highest) { highest = backEaseOut(t); highestAt = t; }
    }
    EXPECT_NEAR(lowest, -0.1f, 0.001f);
    EXPECT_NEAR(lowestAt, 0.42f, 0.01f);
    EXPECT_NEAR(highest, 1.1f, 0.001f);
    EXPECT_NEAR(highestAt, 0.58f, 0.01f);
    EXPECT_NEAR(backEaseOut(1), 1.0f, 1e-6f);
}

TEST(TweenFunction, CustomAndBezier) {
    EXPECT_EQ(customEase(0.37f, nullptr), 0.37f);
    const float p[8] = {0, 0, 0, 0, 0, 1, 0, 1};
    for (float t : {0.1f, 0.6f, 0.9f}) {
        EXPECT_NEAR(customEase(t, p), 3 * t * t * (1 - t) + t * t * t, 1e-6f);
    }
    EXPECT_NEAR(bezierAt(0, 0.2f, 0.8f, 1, 0.5f), 0.5f, 1e-6f);
    // Every control value is replaced by 1 minus itself, so the result must be too: at t = 0.25
    // the curves give 0.2125 and 0.7875.
    EXPECT_NEAR(bezierAt(1, 0.8f, 0.2f, 0, 0.25f), 1 - bezierAt(0, 0.2f, 0.8f, 1, 0.25f), 1e-6f);
}

}  // namespace
}  // namespace wren
