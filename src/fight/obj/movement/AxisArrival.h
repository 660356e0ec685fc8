#pragma once

#include <cmath>

// Whether a step along one axis at `velocity` has reached or passed its waypoint, or
// stands within a thousandth of a cell of it: how the battle's walkers and the home
// scene's walkers and builders tell that a leg is done.
inline bool arrivedOnAxis(float velocity, float position, float waypoint) {
    return velocity * (position - waypoint) >= 0.0f || std::fabs(position - waypoint) < 0.001f;
}
