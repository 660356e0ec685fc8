#include "src/fight/obj/Facing.h"

#include <cmath>

int32_t directionOfAngle(float degrees) {
    // Infinite or undefined angles would never come into range.
    if (!std::isfinite(degrees)) return 2;
    float a = degrees;
    // Far out, whole turns are taken off at once rather than one by one.
    if (std::fabs(a) >= 36000.0f) a = std::fmod(a, 360.0f);
    while (a < 0.0f) a += 360.0f;
    while (a > 360.0f) a -= 360.0f;
    if (a <= 30.0f) return 2;
    if (a <= 60.0f) return 1;
    if (a <= 120.0f) return 8;
    if (a <= 150.0f) return 7;
    if (a <= 210.0f) return 6;
    if (a <= 240.0f) return 5;
    if (a <= 300.0f) return 4;
    if (a <= 330.0f) return 3;
    return 2;
}
