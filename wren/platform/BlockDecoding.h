#pragma once

// Pieces shared by the S3TC and ATC block decoders.

#include <cstddef>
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

// Where a block keeps its alpha: nowhere (8-byte blocks), or in an 8-byte half, explicit
// or interpolated, ahead of the colour half (16-byte blocks).
enum class AlphaKind { None, Explicit, Interpolated };

inline uint32_t blockBytes(AlphaKind kind) { return kind == AlphaKind::None ? 8 : 16; }

// Reads a block's alpha half, if it has one, into `alpha`; returns where its colour half starts.
inline const uint8_t* readAlpha(const uint8_t* block, AlphaKind kind, uint8_t alpha[16]) {
    switch (kind) {
    case AlphaKind::None: return block;
    case AlphaKind::Explicit: explicitAlpha(block, alpha); break;
    case AlphaKind::Interpolated: interpolatedAlpha(block, alpha); break;
    }
    return block + 8;
}

// Writes the 4 x 4 texels that the 2-bit `indices` (row order, low bits first) pick from
// `table`; with `alpha`, its values replace the table's.
inline void storeIndexed(const Rgba table[4], uint32_t indices, const uint8_t* alpha, uint32_t* out,
                         uint32_t stride) {
    for (int i = 0; i < 16; ++i) {
        Rgba c = table[(indices >> (2 * i)) & 3];
        if (alpha) c.a = alpha[i];
        store(out + (i / 4) * stride + (i % 4), c);
    }
}

// Bytes of the 4 x 4 blocks that cover a width x height level: a row holds
// ceil(width / 4) blocks, the last one partly outside the level when the width is not a
// multiple of 4; the same goes down the columns.
inline uint32_t encodedSize(uint32_t width, uint32_t height, AlphaKind kind) {
    return ((width + 3) / 4) * ((height + 3) / 4) * blockBytes(kind);
}

// Calls decode(block, firstTexel, stride, kind) for each 4 x 4 block of the level, row by
// row. A block that reaches past the right or bottom edge is decoded aside and only its
// texels inside the level are written.
template <typename DecodeBlock>
void decodeBlocks(const uint8_t* in, uint32_t* out, uint32_t width, uint32_t height, AlphaKind kind,
                  DecodeBlock decode) {
    const uint32_t size = blockBytes(kind);
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4) {
            uint32_t* first = out + size_t(by) * width + bx;
            if (bx + 4 <= width && by + 4 <= height) {
                decode(in, first, width, kind);
            } else {
                uint32_t texels[16];
                decode(in, texels, 4, kind);
                const uint32_t across = width - bx < 4 ? width - bx : 4;
                const uint32_t down = height - by < 4 ? height - by : 4;
                for (uint32_t y = 0; y < down; ++y) std::memcpy(first + size_t(y) * width, texels + y * 4, across * 4);
            }
            in += size;
        }
    }
}

}  // namespace wren::block
