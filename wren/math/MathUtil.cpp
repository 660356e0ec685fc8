/*
 * Implements rounding up to a power of two and a decimal parse of limited precision.
 */
#include "wren/math/MathUtil.h"

#include <cstdlib>
#include <cstring>

namespace wren {

int32_t nextPOT(int32_t x)
{
    if (x <= 0) {
        return 0;
    }
    // Unsigned arithmetic: the top power overflows 32 signed bits.
    uint32_t v = static_cast<uint32_t>(x) - 1;
    // Copies the highest set bit into every lower one. For 5, v goes from 4 to 7 and the result is
    // 8; the earlier minus one keeps 8 at 8.
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int32_t>(v + 1);
}

double atofTruncated(const char* text)
{
    if (text == nullptr) {
        return 0.0;
    }
    char buffer[256];
    std::strncpy(buffer, text, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';

    if (const char* dot = std::strchr(buffer, '.')) {
        const size_t index = static_cast<size_t>(dot - buffer);
        // Keeps the dot and seven digits. 247 + 8 is 255, the last index of the buffer.
        if (index <= 247) {
            buffer[index + 8] = '\0';
        }
    }
    return std::atof(buffer);
}

} // namespace wren
