/*
 * Checks PKM headers and turns ETC1 blocks into RGB888 or RGB565 texels. etc1_decode_image walks
 * the 8-byte blocks row by row, has decodeETC1Block expand each one into a 4 x 4 RGB tile, and
 * copies only the texels that lie inside the image. It trusts the sizes it is given, so a caller
 * validates the header first, then reads the width and height, and provides as many bytes as
 * etc1_get_encoded_data_size asks for.
 */
#include "wren/platform/ETC1.h"

#include <algorithm>
#include <cstring>

namespace wren {

namespace {

// Intensity modifiers by table codeword, in pixel-index order (a, b, -a, -b).
constexpr int kModifierTable[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

constexpr uint8_t kMagic[6] = {'P', 'K', 'M', ' ', '1', '0'};

uint32_t readPkmBE16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

uint32_t readPkmBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

int clampByte(int v) { return std::clamp(v, 0, 255); }

int extend4(uint32_t v) { return int((v << 4) | v); }
// Repeating the top bits in the low ones spreads the value over the full byte: 31 gives 255, 16
// gives 132, 0 stays 0.
int extend5(uint32_t v) { return int((v << 3) | (v >> 2)); }

// 3-bit two's complement delta of the differential mode.
int signed3(uint32_t v) { return (v & 4) ? int(v) - 8 : int(v); }

// Decodes one block into 16 RGB triples (row-major, 3 bytes each).
void decodeETC1Block(const uint8_t* block, uint8_t rgb[16 * 3]) {
    // The high word carries the two base colours, the two table codewords and the mode bits; the
    // low word carries a 2-bit index for each pixel.
    const uint32_t high = readPkmBE32(block);
    const uint32_t low = readPkmBE32(block + 4);
    const bool differential = (high & 2) != 0;
    const bool flip = (high & 1) != 0;

    int base[2][3];
    if (differential) {
        const uint32_t r = (high >> 27) & 0x1F, g = (high >> 19) & 0x1F, b = (high >> 11) & 0x1F;
        const int r2 = int(r) + signed3((high >> 24) & 7);
        const int g2 = int(g) + signed3((high >> 16) & 7);
        const int b2 = int(b) + signed3((high >> 8) & 7);
        base[0][0] = extend5(r);
        base[0][1] = extend5(g);
        base[0][2] = extend5(b);
        // An encoder never leaves the 5-bit range; masking keeps a damaged block harmless.
        base[1][0] = extend5(uint32_t(r2) & 0x1F);
        base[1][1] = extend5(uint32_t(g2) & 0x1F);
        base[1][2] = extend5(uint32_t(b2) & 0x1F);
    } else {
        // Without the differential bit both halves store their own 4-bit channels, interleaved as
        // red, red, green, green, blue, blue.
        base[0][0] = extend4((high >> 28) & 0xF);
        base[1][0] = extend4((high >> 24) & 0xF);
        base[0][1] = extend4((high >> 20) & 0xF);
        base[1][1] = extend4((high >> 16) & 0xF);
        base[0][2] = extend4((high >> 12) & 0xF);
        base[1][2] = extend4((high >> 8) & 0xF);
    }
    const int* tables[2] = {kModifierTable[(high >> 5) & 7], kModifierTable[(high >> 2) & 7]};

    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // With flip the block splits into upper and lower halves, without it into left and
            // right ones.
            const int sub = flip ? (y >= 2) : (x >= 2);
            // Pixel indices are stored column by column: bit x * 4 + y.
            const int k = x * 4 + y;
            // The index's two bits lie 16 apart. For x = 1, y = 2, k is 6, so bits 22 and 6 are
            // read; 1 and 0 give index 2, the -a entry.
            const int index = int(((low >> (k + 16)) & 1) << 1 | ((low >> k) & 1));
            const int modifier = tables[sub][index];
            uint8_t* p = rgb + (y * 4 + x) * 3;
            p[0] = uint8_t(clampByte(base[sub][0] + modifier));
            p[1] = uint8_t(clampByte(base[sub][1] + modifier));
            p[2] = uint8_t(clampByte(base[sub][2] + modifier));
        }
    }
}

}  // namespace

bool etc1_pkm_is_valid(const uint8_t* header) {
    if (!header || std::memcmp(header, kMagic, sizeof(kMagic)) != 0) return false;
    const uint32_t format = readPkmBE16(header + 6);
    const uint32_t encodedWidth = readPkmBE16(header + 8);
    const uint32_t encodedHeight = readPkmBE16(header + 10);
    const uint32_t width = readPkmBE16(header + 12);
    const uint32_t height = readPkmBE16(header + 14);
    // The >= tests come first because the subtraction is unsigned and would wrap. A width of 5
    // passes with an encoded width of 8 and fails with 12.
    return format == 0 && encodedWidth >= width && encodedWidth - width < 4 &&
           encodedHeight >= height && encodedHeight - height < 4;
}

uint32_t etc1_pkm_get_width(const uint8_t* header) { return readPkmBE16(header + 12); }

uint32_t etc1_pkm_get_height(const uint8_t* header) { return readPkmBE16(header + 14); }

uint32_t etc1_get_encoded_data_size(uint32_t width, uint32_t height) {
    // Partial blocks count whole: 5 x 4 needs 2 x 1 blocks, 16 bytes.
    return ((width + 3) / 4) * ((height + 3) / 4) * 8;
}

int etc1_decode_image(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height,
                      uint32_t pixelSize, uint32_t stride) {
    if (pixelSize != 2 && pixelSize != 3) return -1;
    const uint32_t encodedWidth = (width + 3) & ~3u;
    const uint32_t encodedHeight = (height + 3) & ~3u;
    uint8_t rgb[16 * 3];
    for (uint32_t by = 0; by < encodedHeight; by += 4) {
        // The last row and column of blocks may stick out of the image: at width 5 the second
        // block gives one column, yet its 8 input bytes are consumed all the same.
        const uint32_t yEnd = std::min<uint32_t>(4, height - by);
        for (uint32_t bx = 0; bx < encodedWidth; bx += 4) {
            decodeETC1Block(in, rgb);
            in += 8;
            const uint32_t xEnd = std::min<uint32_t>(4, width - bx);
            for (uint32_t y = 0; y < yEnd; ++y) {
                uint8_t* row = out + size_t(by + y) * stride + size_t(bx) * pixelSize;
                for (uint32_t x = 0; x < xEnd; ++x) {
                    const uint8_t* s = rgb + (y * 4 + x) * 3;
                    uint8_t* d = row + size_t(x) * pixelSize;
                    if (pixelSize == 3) {
                        d[0] = s[0];
                        d[1] = s[1];
                        d[2] = s[2];
                    } else {
                        // Red keeps 5 bits, green 6 and blue 5: (255, 128, 0) becomes 0xFC00,
                        // stored as 0x00, 0xFC.
                        const uint32_t word = ((s[0] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[2] >> 3);
                        d[0] = uint8_t(word & 0xFF);
                        d[1] = uint8_t(word >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

}  // namespace wren
