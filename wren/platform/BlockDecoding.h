#pragma once

// Pieces shared by the S3TC and ATC block decoders.

#include <cstdint>
#include <cstring>

namespace wren::block {

struct Rgba {
    uint8_t r, g, b, a;
};

inline uint16_t readLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t readLE64(const uint8_t* p) { return uint64_t(readLE32(p)) | (uint64_t(readLE32(p + 4)) << 32); }

// ((2 x a + b) x 21) >> 6 per channel: a third of the way from a to b, as the hardware rounds it.
inline Rgba mixThird(Rgba a, Rgba b) {
    auto m = [](uint32_t x, uint32_t y) { return uint8_t(((2 * x + y) * 21) >> 6); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

inline Rgba mixHalf(Rgba a, Rgba b) {
    auto m = [](uint32_t x, uint32_t y) { return uint8_t((x + y) >> 1); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

// The texel word whose bytes in memory are R, G, B, A.
inline void store(uint32_t* texel, Rgba c) {
    const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(texel, bytes, 4);
}

// 4-bit alphas in row order, low nibble first, scaled by 17.
inline void explicitAlpha(const uint8_t* block, uint8_t alpha[16]) {
    const uint64_t bits = readLE64(block);
    for (int i = 0; i < 16; ++i) alpha[i] = uint8_t(((bits >> (4 * i)) & 0xF) * 17);
}

// Two end points and 3-bit indices into an eight- or six-step table (with 0 and 255).
inline void interpolatedAlpha(const uint8_t* block, uint8_t alpha[16]) {
    const uint64_t bits = readLE64(block);
    const uint32_t a0 = uint32_t(bits & 0xFF);
    const uint32_t a1 = uint32_t((bits >> 8) & 0xFF);
    uint8_t table[8];
    table[0] = uint8_t(a0);
    table[1] = uint8_t(a1);
    if (a0 >= a1) {
        for (uint32_t i = 1; i <= 6; ++i) table[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    } else {
        for (uint32_t i = 1; i <= 4; ++i) table[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        table[6] = 0;
        table[7] = 255;
    }
    const uint64_t indices = bits >> 16;
    for (int i = 0; i < 16; ++i) alpha[i] = table[(indices >> (3 * i)) & 7];
}

}  // namespace wren::block
