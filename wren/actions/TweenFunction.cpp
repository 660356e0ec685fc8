/*
 * Easing curves that turn a linear progress t, normally 0 to 1, into an eased one, along with the
 * cubic Bezier used for paths. The functions are pure: they share constants but no changing state,
 * so they can be called in any order. `tweenTo` picks a curve by its stored number from a table
 * and passes the optional parameters on to the custom and elastic curves. Back and elastic curves
 * leave the 0 to 1 range on the way, so callers must cope with values beyond it.
 */
#include "wren/actions/TweenFunction.h"

#include <cmath>

namespace wren {
namespace tweenfunc {

namespace {

// Single-precision constants: stored curves were tuned against these exact values.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
// Makes `backEaseIn` dip to about -0.1, near t 0.42, before it rises.
constexpr float kBackOvershoot = 1.70158f;
// The in-out curve halves its result, so it needs a larger overshoot to dip by about the same 0.1.
constexpr float kBackInOutOvershoot = 1.70158f * 1.525f;

// Has no declaration in the header and is reached through `tweenTo`. At t 0.5, u is -0.5 and the
// result is 1 - 0.0625 = 0.9375.
float quartEaseOut(float t) {
    const float u = t - 1;
    return -(u * u * u * u - 1);
}

}  // namespace

float linear(float t) { return t; }

float sineEaseIn(float t) { return -1 * std::cos(t * kHalfPi) + 1; }
float sineEaseOut(float t) { return std::sin(t * kHalfPi); }
float sineEaseInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float quadEaseIn(float t) { return t * t; }
float quadEaseOut(float t) { return -1 * t * (t - 2); }
// Doubling t gives each half its own 0 to 1 range, and both halves yield 0.5 where they meet. At t
// 0.75, u is 1.5, then 0.5, and the result is 0.875.
float quadEaseInOut(float t) {
    float u = t * 2;
    if (u < 1) return 0.5f * u * u;
    --u;
    return -0.5f * (u * (u - 2) - 1);
}

float cubicEaseIn(float t) { return t * t * t; }
float cubicEaseOut(float t) {
    const float u = t - 1;
    return u * u * u + 1;
}
// The second half runs u from -1 to 0, where the cube is negative and climbs to 0: t 0.75 gives
// 0.5 * (-0.125 + 2) = 0.9375.
float cubicEaseInOut(float t) {
    float u = t * 2;
    if (u < 1) return 0.5f * u * u * u;
    u -= 2;
    return 0.5f * (u * u * u + 2);
}

float quartEaseIn(float t) { return t * t * t * t; }
// An even power loses the sign of u, so the second half is negated, unlike in the cubic and
// quintic curves: t 0.75 gives -0.5 * (0.0625 - 2) = 0.96875.
float quartEaseInOut(float t) {
    float u = t * 2;
    if (u < 1) return 0.5f * u * u * u * u;
    u -= 2;
    return -0.5f * (u * u * u * u - 2);
}

float quintEaseIn(float t) { return t * t * t * t * t; }
float quintEaseOut(float t) {
    const float u = t - 1;
    return u * u * u * u * u + 1;
}
float quintEaseInOut(float t) {
    float u = t * 2;
    if (u < 1) return 0.5f * u * u * u * u * u;
    u -= 2;
    return 0.5f * (u * u * u * u * u + 2);
}

// Without the test, t 0 would give 2^-10 - 0.001, slightly below zero, instead of exactly 0.
float expoEaseIn(float t) { return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f; }
// The test makes the end exact; the formula alone would stop at about 0.999.
float expoEaseOut(float t) { return t == 1 ? 1 : -std::pow(2.0f, -10 * t) + 1; }
float expoEaseInOut(float t) {
    const float u = t * 2;
    if (u < 1) return 0.5f * std::pow(2.0f, 10 * (u - 1));
    return 0.5f * (-std::pow(2.0f, -10 * (u - 1)) + 2);
}

// The circle curves mix precisions on purpose (the square root and the +-1 in
// double); stored animations were authored against exactly these results.
float circEaseIn(float t) {
    // t must stay within -1 to 1: beyond that the root is taken of a negative number and the
    // result is NaN.
    const float a = 1 - t * t;
    return -static_cast<float>(std::sqrt(static_cast<double>(a)) - 1.0);
}
float circEaseOut(float t) {
    const float u = t - 1;
    return std::sqrt(1 - u * u);
}
float circEaseInOut(float t) {
    float u = t * 2;
    if (u < 1) {
        const float a = 1 - u * u;
        return static_cast<float>(-0.5 * (std::sqrt(static_cast<double>(a)) - 1.0));
    }
    u -= 2;
    const float a = 1 - u * u;
    return static_cast<float>(0.5 * (std::sqrt(static_cast<double>(a)) + 1.0));
}

// The quarter-period shift makes the sine -1 at u 0, so the wave lands on 1 as t reaches 1. The
// period must not be 0, as it is a divisor.
float elasticEaseIn(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    const float u = t - 1;
    return -std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / period);
}
float elasticEaseOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}
float elasticEaseInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float u = t * 2 - 1;
    // Replaces a zero period before it is used as a divisor.
    if (period == 0) period = 0.45f;
    const float s = period / 4;
    if (u < 0) return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / period);
    return std::pow(2.0f, -10 * u) * std::sin((u - s) * kTwoPi / period) * 0.5f + 1;
}

float backEaseIn(float t) { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }
float backEaseOut(float t) {
    const float u = t - 1;
    return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
}
float backEaseInOut(float t) {
    float u = t * 2;
    if (u < 1) return (u * u * ((kBackInOutOvershoot + 1) * u - kBackInOutOvershoot)) / 2;
    u -= 2;
    return (u * u * ((kBackInOutOvershoot + 1) * u + kBackInOutOvershoot)) / 2 + 1;
}

// Four parabolas of equal steepness, since 7.5625 is 2.75 squared. They meet at the value 1, and
// their low points rise from 0 through 0.75 and 0.9375 to 0.984375. At 2 / 2.75 the second gives
// 0.25 + 0.75 = 1.
float bounceTime(float t) {
    // Bounds compared in double, offsets in float: a float t of 1/2.75 lands in
    // the second segment, where the value is continuous anyway.
    if (t < 1 / 2.75) return 7.5625f * t * t;
    if (t < 2 / 2.75) {
        const float u = t - 1.5f / 2.75f;
        return 7.5625f * u * u + 0.75f;
    }
    if (t < 2.5 / 2.75) {
        const float u = t - 2.25f / 2.75f;
        return 7.5625f * u * u + 0.9375f;
    }
    const float u = t - 2.625f / 2.75f;
    return 7.5625f * u * u + 0.984375f;
}
float bounceEaseIn(float t) { return 1 - bounceTime(1 - t); }
float bounceEaseOut(float t) { return bounceTime(t); }
// Plays the mirrored bounce in the first half and the plain one in the second, each at half
// height: t 0.25 gives (1 - 0.765625) / 2, about 0.117.
float bounceEaseInOut(float t) {
    if (t < 0.5f) return (1 - bounceTime(1 - t * 2)) * 0.5f;
    return bounceTime(t * 2 - 1) * 0.5f + 0.5f;
}

float customEase(float t, const float* params) {
    if (!params) return t;
    const float it = 1 - t;
    // Reads the odd entries alone, yet the array must reach index 7. The four weights add up to 1,
    // so control values 0, 0, 1, 1 give 0.5 at t 0.5.
    return it * it * it * params[1] + 3 * t * it * it * params[3] + 3 * t * t * it * params[5] +
           t * t * t * params[7];
}

// Yields a at t 0 and d at t 1. For 0, 20, 80, 100 at t 0.5 it gives 7.5 + 30 + 12.5 = 50.
float bezierAt(float a, float b, float c, float d, float t) {
    return std::pow(1 - t, 3.0f) * a + 3 * t * std::pow(1 - t, 2.0f) * b + 3 * std::pow(t, 2.0f) * (1 - t) * c +
           std::pow(t, 3.0f) * d;
}

float tweenTo(float t, int type, const float* params) {
    using Curve = float (*)(float, const float*);
    // The order must follow `TweenType`, one slot later, because the custom curve is -1 there and
    // takes slot 0. A new curve needs its enum value, its entry and the size and bound of 32
    // changed together.
    static const Curve kCurves[32] = {
        [](float x, const float* p) { return customEase(x, p); },
        [](float x, const float*) { return linear(x); },
        [](float x, const float*) { return sineEaseIn(x); },
        [](float x, const float*) { return sineEaseOut(x); },
        [](float x, const float*) { return sineEaseInOut(x); },
        [](float x, const float*) { return quadEaseIn(x); },
        [](float x, const float*) { return quadEaseOut(x); },
        [](float x, const float*) { return quadEaseInOut(x); },
        [](float x, const float*) { return cubicEaseIn(x); },
        [](float x, const float*) { return cubicEaseOut(x); },
        [](float x, const float*) { return cubicEaseInOut(x); },
        [](float x, const float*) { return quartEaseIn(x); },
        [](float x, const float*) { return quartEaseOut(x); },
        [](float x, const float*) { return quartEaseInOut(x); },
        [](float x, const float*) { return quintEaseIn(x); },
        [](float x, const float*) { return quintEaseOut(x); },
        [](float x, const float*) { return quintEaseInOut(x); },
        [](float x, const float*) { return expoEaseIn(x); },
        [](float x, const float*) { return expoEaseOut(x); },
        [](float x, const float*) { return expoEaseInOut(x); },
        [](float x, const float*) { return circEaseIn(x); },
        [](float x, const float*) { return circEaseOut(x); },
        [](float x, const float*) { return circEaseInOut(x); },
        [](float x, const float* p) { return elasticEaseIn(x, p ? p[0] : 0.3f); },
        [](float x, const float* p) { return elasticEaseOut(x, p ? p[0] : 0.3f); },
        [](float x, const float* p) { return elasticEaseInOut(x, p ? p[0] : 0.3f); },
        [](float x, const float*) { return backEaseIn(x); },
        [](float x, const float*) { return backEaseOut(x); },
        [](float x, const float*) { return backEaseInOut(x); },
        [](float x, const float*) { return bounceEaseIn(x); },
        [](float x, const float*) { return bounceEaseOut(x); },
        [](float x, const float*) { return bounceEaseInOut(x); },
    };
    const int index = type + 1;
    // Catches numbers outside the table, `TWEEN_EASING_MAX` among them, before they are used as an
    // index.
    if (index < 0 || index >= 32) return sineEaseInOut(t);
    return kCurves[index](t, params);
}

}  // namespace tweenfunc
}  // namespace wren
