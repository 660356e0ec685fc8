#pragma once

#include <cstdint>

// The animation direction (1 to 8) for a facing in degrees (0 along the grid's +x
// axis, 90 along +y): the four main directions take 60-degree sectors, the four
// between them 30-degree ones. 0 to 30 and over 330 face 2, over 30 to 60 face 1,
// over 60 to 120 face 8, and so on round to 3 for over 300 to 330.
int32_t directionOfAngle(float degrees);
