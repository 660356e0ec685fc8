/*
 * Decodes 4 x 4 ATC texture blocks into 32-bit texels. The public functions turn the flag into an
 * AlphaKind and rely on the shared block helpers, where decodeBlocks walks the level and calls
 * decodeATITCBlock for each block. That callback reads the alpha half, if any, builds a
 * four-colour table from two end colours and lets storeIndexed pick the texels.
 */
#include "wren/platform/ATITC.h"

#include "wren/platform/BlockDecoding.h"

namespace wren {

namespace {

// Output byte values of the two end colours (memory bytes 0, 1, 2; alpha set later).
block::Rgba expandColour0(uint16_t c) {
    // Bit 15 is the mode flag that decodeATITCBlock tests, so the high field starts at bit 10
    // here, not 11 as in expandColour1.
    const uint32_t low = c & 0x1F, green = (c >> 4) & 0x3F, high = (c >> 10) & 0x1F;
    return {uint8_t(low * 8), uint8_t(green * 4 + ((c >> 8) & 3)), uint8_t(high * 8), 255};
}

block::Rgba expandColour1(uint16_t c) {
    // Green's top two bits also fill its low end, so 0xFFFF gives 248, 255, 248.
    const uint32_t low = c & 0x1F, green = (c >> 5) & 0x3F, high = (c >> 11) & 0x1F;
    return {uint8_t(low * 8), uint8_t(green * 4 + ((c >> 9) & 3)), uint8_t(high * 8), 255};
}

uint32_t pack(block::Rgba c) { return uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16); }

// c0 - c1 / 4 on the packed channels, bytes 0 and 2 together and byte 1 alone, so that
// the result matches what the hardware's two-channel arithmetic gives.
block::Rgba quarterDifference(block::Rgba c0, block::Rgba c1) {
    const uint32_t p0 = pack(c0), p1 = pack(c1);
    // Nothing clamps at 0: with 8 in c0 and 248 in c1, byte 0 is 8 - 62 = -54, which wraps to 202
    // and borrows one from byte 2.
    const uint32_t outer = ((p0 & 0x00FF00FFu) - ((p1 & 0x00FF00FFu) >> 2)) & 0x00FF00FEu;
    const uint32_t middle = ((p0 & 0x0000FF00u) - ((p1 & 0x0000FF00u) >> 2)) & 0x0000FF00u;
    const uint32_t w = outer | middle;
    return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), 255};
}

block::AlphaKind atitcAlphaKind(ATITCDecodeFlag flag) {
    switch (flag) {
    case ATITCDecodeFlag::ATC_EXPLICIT_ALPHA: return block::AlphaKind::Explicit;
    case ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA: return block::AlphaKind::Interpolated;
    default: return block::AlphaKind::None;
    }
}

void decodeATITCBlock(const uint8_t* block, uint32_t* out, uint32_t stride, block::AlphaKind kind) {
    uint8_t alpha[16];
    const uint8_t* colourBlock = block::readAlpha(block, kind, alpha);

    const uint16_t raw0 = block::readLE16(colourBlock);
    const uint16_t raw1 = block::readLE16(colourBlock + 2);
    const uint32_t indices = block::readLE32(colourBlock + 4);
    const block::Rgba c0 = expandColour0(raw0);
    const block::Rgba c1 = expandColour1(raw1);

    block::Rgba table[4];
    // The flag selects the table: black, a darkened c0 and both end colours, or an even run from
    // c0 to c1 in thirds.
    if (raw0 & 0x8000) {
        table[0] = {0, 0, 0, 0};
        table[1] = quarterDifference(c0, c1);
        table[2] = c0;
        table[3] = c1;
    } else {
        table[0] = c0;
        table[1] = block::mixThird(c0, c1);
        table[2] = block::mixThird(c1, c0);
        table[3] = c1;
    }

    // Without an alpha half the alpha array is never filled, so null is passed and the table's own
    // alphas stand, including the 0 of the black entry.
    block::storeIndexed(table, indices, kind == block::AlphaKind::None ? nullptr : alpha, out, stride);
}

}  // namespace

uint32_t atitcEncodedDataSize(uint32_t width, uint32_t height, ATITCDecodeFlag flag) {
    return block::encodedSize(width, height, atitcAlphaKind(flag));
}

void atitcDecode(const uint8_t* in, uint32_t* out, uint32_t width, uint32_t height,
                 ATITCDecodeFlag flag) {
    block::decodeBlocks(in, out, width, height, atitcAlphaKind(flag), decodeATITCBlock);
}

}  // namespace wren
