/*
 * Feeds hand-made ETC1 blocks to the decoder and compares single texels with colours worked out
 * from the format's rules. block() packs the two words of a block and texel() reads a pixel back.
 * The individual-mode constants serve the tests for block modes, for partial blocks with a stride
 * and for 16-bit output, while the header test stands apart.
 */
#include "wren/platform/ETC1.h"

#include "tests/wren/platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <array>

namespace wren {
namespace {

using test::Bytes;
using test::pkmHeader;
using RGB = std::array<int, 3>;

// The high word holds base colours, codewords and mode bits, the low word the pixel indices. Both
// are stored big-endian.
Bytes block(uint32_t high, uint32_t low) {
    Bytes b;
    test::putBE32(b, 0, high);
    test::putBE32(b, 4, low);
    return b;
}

// The stride counts bytes, and pixels are three bytes wide, so this does not fit the 16-bit
// output.
RGB texel(const Bytes& out, int stride, int x, int y) {
    const unsigned char* p = out.data() + y * stride + x * 3;
    return {p[0], p[1], p[2]};
}

TEST(ETC1Test, PkmHeaderChecks) {
    struct Case {
        const char* name;
        Bytes header;
        bool valid;
    };
    // The encoded size comes first, then the real one. Each encoded side must be the real one
    // rounded up to a multiple of 4: 5 gives 8, but 12 for 8 is a block too many.
    const Case cases[] = {
        {"exact multiple of 4", pkmHeader(8, 8, 8, 8), true},
        {"encoded 3 larger", pkmHeader(8, 8, 5, 5), true},
        {"encoded 4 larger", pkmHeader(12, 8, 8, 8), false},
        {"encoded height 4 larger", pkmHeader(8, 12, 8, 8), false},
        {"encoded smaller than real", pkmHeader(4, 8, 8, 8), false},
        {"format other than ETC1 RGB", pkmHeader(8, 8, 8, 8, 1), false},
        {"wrong magic", pkmHeader(8, 8, 8, 8, 0, "PKM 20"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(etc1_pkm_is_valid(c.header.data()), c.valid);
    }
    const Bytes h = pkmHeader(8, 8, 6, 5);
    EXPECT_EQ(etc1_pkm_get_width(h.data()), 6u);
    EXPECT_EQ(etc1_pkm_get_height(h.data()), 5u);
    // 6 x 5 pixels touch 2 x 2 blocks of 8 bytes each.
    EXPECT_EQ(etc1_get_encoded_data_size(6, 5), 32u);
}

// Individual mode: 4-bit base colours per sub-block, codeword 0 (2, 8) and 7 (47, 183).
constexpr uint32_t kIndividualHigh = 0xA53C0F00 | (0 << 5) | (7 << 2);
// Pixel indices are stored per column (bit x * 4 + y): msb in the upper half-word.
constexpr uint32_t kIndividualLow = (1u << (6 + 16))                  // (1, 2): index 2, -2
                                    | (1u << (12 + 16)) | (1u << 12)  // (3, 0): index 3, -183
                                    | (1u << 11);                     // (2, 3): index 1, +183

// A 4-bit base colour doubles its digit, so A53C0F gives (AA, 33, 00) and (55, CC, FF). Index 0
// adds the codeword's small step: AA + 2 = AC on the left, 0x55 + 47 = 132 on the right. Results
// are clamped to 0..255, so 0x55 - 183 gives 0.
TEST(ETC1Test, DecodesIndividualAndDifferentialBlocks) {
    struct Expect {
        int x, y;
        RGB rgb;
    };
    struct Case {
        const char* name;
        Bytes block;
        std::vector<Expect> texels;
    };
    // Bit 0 of the high word stacks the sub-blocks, and bit 1 selects differential mode. There a
    // 5-bit colour repeats its top bits: 20 gives 165, and 20 - 3 = 17 gives 140. The delta -3 is
    // stored as 5, its three-bit two's complement.
    const Case cases[] = {
        {"individual, side by side",
         block(kIndividualHigh, kIndividualLow),
         {{0, 0, {0xAC, 0x35, 0x02}},
          {1, 1, {0xAC, 0x35, 0x02}},
          {1, 2, {0xA8, 0x31, 0x00}},
          {3, 0, {0x00, 21, 72}},
          {2, 3, {255, 255, 255}},
          {2, 0, {132, 251, 255}}}},
        {"individual, flipped: sub-blocks stacked",
         block(kIndividualHigh | 1, kIndividualLow),
         {{3, 0, {0xAA - 8, 0x33 - 8, 0}},
          {2, 3, {255, 255, 255}},
          {0, 2, {0x55 + 47, 251, 255}}}},
        // Differential: R 20 with delta -3, G 0 with +3, B 31 with 0; codewords 1 and 2.
        {"differential",
         block((20u << 27) | (5u << 24) | (0u << 19) | (3u << 16) | (31u << 11) | (0u << 8) | (1u << 5) |
                   (2u << 2) | 2u,
               0),
         {{0, 0, {165 + 5, 5, 255}}, {1, 3, {170, 5, 255}}, {2, 0, {140 + 9, 24 + 9, 255}}, {3, 3, {149, 33, 255}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(4 * 4 * 3, 0);
        ASSERT_EQ(etc1_decode_image(c.block.data(), out.data(), 4, 4, 3, 12), 0);
        for (const auto& e : c.texels) {
            SCOPED_TRACE(testing::Message() << "texel " << e.x << "," << e.y);
            EXPECT_EQ(texel(out, 12, e.x, e.y), e.rgb);
        }
    }
}

TEST(ETC1Test, PartialBlocksWriteOnlyTheImageAndHonourTheStride) {
    // 6 x 6 reads 2 x 2 blocks; a stride of 20 bytes leaves 2 padding bytes per row.
    Bytes blocks;
    for (int i = 0; i < 4; ++i) test::append(blocks, block(kIndividualHigh, 0));
    const int stride = 20;
    // 118 bytes: five full rows and 18 for the last, which has no padding. The 0xEE filling
    // reveals writes into the padding of the other rows.
    Bytes out(size_t(stride) * 5 + 18, 0xEE);  // the last row ends exactly at the image
    ASSERT_EQ(etc1_decode_image(blocks.data(), out.data(), 6, 6, 3, stride), 0);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // With all indices 0, each block shows its left colour in two columns and its right
            // one in the next two. Columns 4 and 5 start the second block.
            const RGB expected = (x % 4) < 2 ? RGB{0xAC, 0x35, 0x02} : RGB{132, 251, 255};
            ASSERT_EQ(texel(out, stride, x, y), expected) << x << "," << y;
        }
        if (y < 5) {
            EXPECT_EQ(out[size_t(y) * stride + 18], 0xEE);
            EXPECT_EQ(out[size_t(y) * stride + 19], 0xEE);
        }
    }
}

TEST(ETC1Test, PixelSizeTwoWritesLittleEndianRgb565AndOthersAreRefused) {
    const Bytes b = block(kIndividualHigh, kIndividualLow);
    Bytes out(4 * 4 * 2, 0);
    ASSERT_EQ(etc1_decode_image(b.data(), out.data(), 4, 4, 2, 8), 0);
    // (0xAC, 0x35, 0x02) -> 10101 001101 00000
    const uint32_t word = out[0] | (out[1] << 8);
    // The first texel: 21 << 11 | 13 << 5 | 0 = 0xA9A0, stored as A0 A9.
    EXPECT_EQ(word, (0xACu >> 3) << 11 | (0x35u >> 2) << 5 | (0x02u >> 3));
    // Four-byte pixels would need 64 bytes and out has 32, so the refusal must come before
    // anything is written.
    EXPECT_EQ(etc1_decode_image(b.data(), out.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(etc1_decode_image(b.data(), out.data(), 4, 4, 1, 4), -1);
}

}  // namespace
}  // namespace wren
