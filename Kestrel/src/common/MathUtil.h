#pragma once

#include <cstdint>
#include <string>

#include "wren/math/Vec3.h"

namespace kestrel {

// The part of `path` before its last "/" (or, with none, before its last
// backslash); empty when it has neither.
std::string dirName(const std::string& path);

// Angles from files and scripts are in degrees.
constexpr float kRadiansPerDegree = 3.1415926f / 180.0f;

// From the C library's rand(): in [min, max).
float randomFloat(float min, float max);
// In [min, max] for max >= min.
int randomInt(int min, int max);
unsigned randomUnsigned();

// Truncated toward zero and held inside the 32-bit range; NaN gives 0. Values read
// from files and scripts go through it before they become integers.
int32_t truncToInt32(double value);

// Where the line through `o` along `d` meets the plane through `q` with normal
// `n`; false, `out` untouched, when the line runs parallel to the plane.
bool intersectLinePlane(wren::Vec3& out, const wren::Vec3& n, const wren::Vec3& q, const wren::Vec3& d,
                        const wren::Vec3& o);

}  // namespace kestrel
