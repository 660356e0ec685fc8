/*
 * Turns Base64 text into bytes in a single pass, gathering six bits per character in an integer
 * and writing three bytes whenever four characters are in. The output buffer is allocated up front
 * from the input length, so the loop never has to grow it.
 */
#include "wren/base/Base64.h"

#include <cstdint>
#include <cstdlib>

namespace wren {

namespace {

int alphabetIndex(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

// For 7 characters this gives 3 for the full group, 3 * 3 / 4 = 2 for the rest and 1 spare, so 6.
size_t base64DecodedCapacity(size_t inputLength)
{
    // Integer arithmetic, split so that inputLength * 3 cannot overflow; a
    // float product loses the low digits of large lengths and under-allocates.
    return inputLength / 4 * 3 + inputLength % 4 * 3 / 4 + 1;
}

size_t base64Decode(const unsigned char* input, size_t inputLength, unsigned char** output)
{
    auto* buffer = static_cast<unsigned char*>(std::malloc(base64DecodedCapacity(inputLength)));
    *output = buffer;
    if (buffer == nullptr) {
        return 0;
    }

    size_t written = 0;
    uint32_t group = 0;
    int pending = 0;
    for (size_t i = 0; i < inputLength; ++i) {
        const unsigned char c = input[i];
        if (c == '=') {
            switch (pending) {
            case 1:
                // One character carries six bits, too few for a byte, so the whole result is
                // dropped, earlier groups included.
                std::free(buffer);
                *output = nullptr;
                return 0;
            case 2:
                // Two characters hold 12 bits, the low 4 unused: "TQ==" gives 19 and 16, so group
                // is 1232 and 1232 >> 4 is 77, 'M'.
                buffer[written++] = static_cast<unsigned char>(group >> 4);
                break;
            case 3:
                // Three characters hold 18 bits, the low 2 unused, hence the shifts by 10 and 2.
                buffer[written++] = static_cast<unsigned char>(group >> 10);
                buffer[written++] = static_cast<unsigned char>(group >> 2);
                break;
            default:
                break;
            }
            return written;
        }
        const int value = alphabetIndex(c);
        if (value < 0) {
            continue;
        }
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++pending == 4) {
            buffer[written++] = static_cast<unsigned char>(group >> 16);
            buffer[written++] = static_cast<unsigned char>(group >> 8);
            buffer[written++] = static_cast<unsigned char>(group);
            group = 0;
            pending = 0;
        }
    }
    return written;
}

} // namespace wren
