/*
 * Stateless helpers for paths, random numbers, number conversion and line-plane geometry. The
 * random functions all draw from the C library's single rand() sequence, so each call moves on the
 * values the others will get.
 */
#include "Kestrel/src/common/MathUtil.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace kestrel {

std::string dirName(const std::string& path) {
    size_t p = path.rfind('/');
    if (p == std::string::npos) p = path.rfind('\\');
    if (p == std::string::npos) return {};
    return path.substr(0, p);
}

float randomFloat(float min, float max) {
    return min + (max - min) * float(double(std::rand()) * (1.0 / 2147483648.0));
}

int randomInt(int min, int max) {
    // Computed wide: max = min - 1 would otherwise divide by zero, and extreme
    // bounds would overflow.
    const int64_t range = int64_t(max) - int64_t(min) + 1;
    // For 3 and 5 the range is 3, and remainders 0 to 2 give 3 to 5.
    if (range == 0) return min;
    return int(int64_t(min) + int64_t(std::rand()) % range);
}

unsigned randomUnsigned() {
    return unsigned(std::rand());
}

int32_t truncToInt32(double value) {
    if (std::isnan(value)) return 0;
    // Converting an out-of-range double to an integer is undefined, so both ends, infinities
    // included, are settled before the cast.
    if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

bool intersectLinePlane(wren::Vec3& out, const wren::Vec3& n, const wren::Vec3& q, const wren::Vec3& d,
                        const wren::Vec3& o) {
    const float nd = n.dot(d);
    if (nd == 0.0f) return false;
    const wren::Vec3 qo(q.x - o.x, q.y - o.y, q.z - o.z);
    // Solves n · (o + t d - q) = 0 for t; a negative t, a point behind o, is accepted too.
    const float t = n.dot(qo) / nd;
    out.set(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
    return true;
}

}  // namespace kestrel
