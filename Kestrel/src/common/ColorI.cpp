/*
 * Parses colours from comma-separated decimal text and blends two colours in float arithmetic.
 */
#include "Kestrel/src/common/ColorI.h"

#include <cstdio>

namespace kestrel {

int ColorI::fromStr(const char* text) {
    if (!text) return 0;
    int red = 255;
    int green = 255;
    int blue = 255;
    int alpha = 255;
    const int count = std::sscanf(text, "%d,%d,%d,%d", &red, &green, &blue, &alpha);
    *this = ColorI(red, green, blue, alpha);
    return count;
}

void ColorI::lerp(ColorI& out, const ColorI& other, float f) const {
    auto channel = [f](uint8_t from, uint8_t to) {
        // The signed difference lets a channel fall: 200 to 100 at 0.25 gives 175.
        return uint8_t(int(float(from) + float(int(to) - int(from)) * f));
    };
    // Finished before `out` is written, so `out` may be either input.
    const ColorI result(channel(r, other.r), channel(g, other.g), channel(b, other.b), channel(a, other.a));
    out = result;
}

}  // namespace kestrel
