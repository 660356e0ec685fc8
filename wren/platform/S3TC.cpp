/*
 * Decodes S3TC blocks into RGBA texels by handing a per-block function to the shared block walker.
 * Sizing and decoding derive the alpha kind from the flag through the same helper, so both assume
 * one block layout.
 */
#include "wren/platform/S3TC.h"

#include "wren/platform/BlockDecoding.h"

namespace wren {

namespace {

// RGB565 to 8-bit channels: red and blue keep zero low bits, green repeats its top two.
block::Rgba expand565(uint16_t c) {
    // Full red, 31, becomes 248 rather than 255, while full green, 63, becomes 252 + 3 = 255.
    const uint32_t r5 = (c >> 11) & 0x1F, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    return {uint8_t(r5 * 8), uint8_t(g6 * 4 + g6 / 16), uint8_t(b5 * 8), 255};
}

block::AlphaKind s3tcAlphaKind(S3TCDecodeFlag flag) {
    switch (flag) {
    case S3TCDecodeFlag::DXT3: return block::AlphaKind::Explicit;
    case S3TCDecodeFlag::DXT5: return block::AlphaKind::Interpolated;
    default: return block::AlphaKind::None;
    }
}

void decodeS3TCBlock(const uint8_t* block, uint32_t* out, uint32_t stride, block::AlphaKind kind) {
    uint8_t alpha[16];
    const uint8_t* colourBlock = block::readAlpha(block, kind, alpha);

    const uint16_t c0 = block::readLE16(colourBlock);
    const uint16_t c1 = block::readLE16(colourBlock + 2);
    const uint32_t indices = block::readLE32(colourBlock + 4);

    block::Rgba table[4];
    table[0] = expand565(c0);
    table[1] = expand565(c1);
    // Endpoint order counts only without an alpha block: c0 <= c1, equality included, then gives
    // three colours and a transparent black at index 3.
    if (kind == block::AlphaKind::None && c0 <= c1) {
        table[2] = block::mixHalf(table[0], table[1]);
        table[3] = {0, 0, 0, 0};
    } else {
        table[2] = block::mixThird(table[0], table[1]);
        table[3] = block::mixThird(table[1], table[0]);
    }

    // Without an alpha block, null is passed, so the table's own alpha (0 or 255) is the only one
    // supplied.
    block::storeIndexed(table, indices, kind == block::AlphaKind::None ? nullptr : alpha, out, stride);
}

}  // namespace

uint32_t s3tcEncodedDataSize(uint32_t width, uint32_t height, S3TCDecodeFlag flag) {
    return block::encodedSize(width, height, s3tcAlphaKind(flag));
}

void s3tcDecode(const uint8_t* in, uint32_t* out, uint32_t width, uint32_t height,
                S3TCDecodeFlag flag) {
    block::decodeBlocks(in, out, width, height, s3tcAlphaKind(flag), decodeS3TCBlock);
}

}  // namespace wren
