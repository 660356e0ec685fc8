#pragma once

#include <cstdint>

#include "tests/wren/platform/ImageFixtures.h"

namespace bench {

// A square RGBA picture with gradients, a little noise and varying alpha, so that its
// PNG compresses like real artwork rather than like a flat colour.
inline wren::test::Bytes makePicture(int size) {
    wren::test::Bytes rgba(size_t(size) * size * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            noise = noise * 1103515245u + 12345u;
            unsigned char* p = &rgba[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(x / 4 + ((noise >> 16) & 7));
            p[1] = uint8_t(y / 4);
            p[2] = uint8_t((x + y) / 8);
            p[3] = uint8_t(((x / 64 + y / 64) & 1) ? 255 : (x & 255));
        }
    }
    return rgba;
}

}  // namespace bench
