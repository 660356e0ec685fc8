#include "wren/platform/S3TC.h"

#include "wren/platform/BlockDecoding.h"

namespace wren {

namespace {

// RGB565 to 8-bit channels: red and blue keep zero low bits, green repeats its top two.
block::Rgba expand565(uint16_t c) {
    const uint32_t r5 = (c >> 11) & 0x1F, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    return {uint8_t(r5 * 8), uint8_t(g6 * 4 + g6 / 16), uint8_t(b5 * 8), 255};
}

void decodeBlock(const uint8_t* block, uint32_t* out, uint32_t stride, S3TCDecodeFlag flag) {
    uint8_t alpha[16];
    const uint8_t* colourBlock = block;
    if (flag == S3TCDecodeFlag::DXT3) {
        block::explicitAlpha(block, alpha);
        colourBlock += 8;
    } else if (flag == S3TCDecodeFlag::DXT5) {
        block::interpolatedAlpha(block, alpha);
        colourBlock += 8;
    }

    const uint16_t c0 = block::readLE16(colourBlock);
    const uint16_t c1 = block::readLE16(colourBlock + 2);
    const uint32_t indices = block::readLE32(colourBlock + 4);

    block::Rgba table[4];
    table[0] = expand565(c0);
    table[1] = expand565(c1);
    if (flag == S3TCDecodeFlag::DXT1 && c0 <= c1) {
        table[2] = block::mixHalf(table[0], table[1]);
        table[3] = {0, 0, 0, 0};
    } else {
        table[2] = block::mixThird(table[0], table[1]);
        table[3] = block::mixThird(table[1], table[0]);
    }

    for (int i = 0; i < 16; ++i) {
        block::Rgba c = table[(indices >> (2 * i)) & 3];
        if (flag != S3TCDecodeFlag::DXT1) c.a = alpha[i];
        block::store(out + (i / 4) * stride + (i % 4), c);
    }
}

}  // namespace

uint32_t s3tcEncodedDataSize(uint32_t width, uint32_t height, S3TCDecodeFlag flag) {
    const uint32_t blockSize = flag == S3TCDecodeFlag::DXT1 ? 8 : 16;
    return (width / 4) * (height / 4) * blockSize;
}

void s3tcDecode(const uint8_t* in, uint32_t* out, uint32_t width, uint32_t height,
                S3TCDecodeFlag flag) {
    const uint32_t blockSize = flag == S3TCDecodeFlag::DXT1 ? 8 : 16;
    for (uint32_t by = 0; by + 4 <= height; by += 4) {
        for (uint32_t bx = 0; bx + 4 <= width; bx += 4) {
            decodeBlock(in, out + size_t(by) * width + bx, width, flag);
            in += blockSize;
        }
    }
}

}  // namespace wren
