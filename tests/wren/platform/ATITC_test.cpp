#include "wren/platform/ATITC.h"

#include "tests/wren/platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace wren {
namespace {

using test::Bytes;
using test::colourBlock;
using test::kFirstFourIndices;
using test::texelBytes;
using RGBA = std::array<int, 4>;

TEST(ATITCTest, RgbBlocksInBothModes) {
    struct Case {
        const char* name;
        Bytes block;
        std::array<RGBA, 4> first4;
    };
    const Case cases[] = {
        // Mode clear: c0, two thirds (x 21 >> 6), c1. Colour 0 fills byte 2 from bits 10-14,
        // colour 1 fills byte 0 from bits 0-4.
        {"interpolating", colourBlock(0x7C00, 0x001F, kFirstFourIndices),
         {{{0, 0, 248, 255}, {81, 0, 162, 255}, {162, 0, 81, 255}, {248, 0, 0, 255}}}},
        // Colour 0's green is the six bits 4-9: 63 x 4 + 3; byte 0 takes bits 0-4 (16).
        {"colour 0 green from bits 4-9", colourBlock(0x03F0, 0x0000, 0),
         {{{128, 255, 0, 255}, {128, 255, 0, 255}, {128, 255, 0, 255}, {128, 255, 0, 255}}}},
        // Mode set: transparent black, c0 - c1 / 4 on the packed channels, c0, c1.
        {"mode flag set", colourBlock(0x8000 | 0x7C00 | 0x001F, 0xFFFF, kFirstFourIndices),
         {{{0, 0, 0, 0}, {186, 196, 186, 255}, {248, 4, 248, 255}, {248, 255, 248, 255}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> out(16, 0xDEADBEEF);
        atitcDecode(c.block.data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_RGB);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(texelBytes(out, 4, i, 0), c.first4[i]) << "index " << i;
    }
}

TEST(ATITCTest, AlphaVariantsTakeAlphaFromTheAlphaBlock) {
    // Explicit: 4-bit alphas x 17.
    Bytes explicitBlock;
    test::putLE64(explicitBlock, 0, 0x3 | (0xF << 4));
    test::append(explicitBlock, colourBlock(0x8000 | 0x7C00 | 0x001F, 0xFFFF, kFirstFourIndices));
    std::vector<uint32_t> out(16, 0);
    atitcDecode(explicitBlock.data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(texelBytes(out, 4, 0, 0), (RGBA{0, 0, 0, 51}));  // the zero entry keeps the block's alpha
    EXPECT_EQ(texelBytes(out, 4, 1, 0), (RGBA{186, 196, 186, 255}));
    EXPECT_EQ(texelBytes(out, 4, 2, 0), (RGBA{248, 4, 248, 0}));

    // Interpolated: end points 10 < 200, index 7 of texel 0 gives 255, index 6 of texel 1 gives 0.
    const uint64_t bits = 10 | (200 << 8) | (uint64_t(7) << 16) | (uint64_t(6) << 19) | (uint64_t(2) << 22);
    Bytes interpolated;
    test::putLE64(interpolated, 0, bits);
    test::append(interpolated, colourBlock(0x7C00, 0x001F, 0));
    atitcDecode(interpolated.data(), out.data(), 4, 4, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(texelBytes(out, 4, 0, 0), (RGBA{0, 0, 248, 255}));
    EXPECT_EQ(texelBytes(out, 4, 1, 0), (RGBA{0, 0, 248, 0}));
    EXPECT_EQ(texelBytes(out, 4, 2, 0), (RGBA{0, 0, 248, 48}));
    EXPECT_EQ(texelBytes(out, 4, 3, 3), (RGBA{0, 0, 248, 10}));
}

TEST(ATITCTest, RowsHoldPartialBlocksAtTheirEnds) {
    // Four blocks of one colour each, as a 5 x 5 level stores them: two across (the
    // second covering one column), two down (the second covering one row).
    const uint16_t colours[] = {0x7C00, 0x001F, 0x03E0, 0x7FFF};
    Bytes blocks;
    std::vector<uint32_t> alone(4);
    for (int i = 0; i < 4; ++i) {
        const Bytes block = colourBlock(colours[i], 0x0000, 0);
        std::vector<uint32_t> texels(16, 0);
        atitcDecode(block.data(), texels.data(), 4, 4, ATITCDecodeFlag::ATC_RGB);
        alone[size_t(i)] = texels[0];
        test::append(blocks, block);
    }
    std::vector<uint32_t> out(25, 0);
    atitcDecode(blocks.data(), out.data(), 5, 5, ATITCDecodeFlag::ATC_RGB);
    const struct {
        int x, y, block;
    } texels[] = {{0, 0, 0}, {3, 3, 0}, {4, 0, 1}, {4, 3, 1}, {0, 4, 2}, {3, 4, 2}, {4, 4, 3}};
    for (const auto& t : texels) EXPECT_EQ(out[size_t(t.y * 5 + t.x)], alone[size_t(t.block)]) << t.x << ", " << t.y;

    // A level under 4 texels is one partial block.
    std::vector<uint32_t> small(6, 0);
    atitcDecode(blocks.data(), small.data(), 3, 2, ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(small, std::vector<uint32_t>(6, alone[0]));
    EXPECT_EQ(atitcEncodedDataSize(8, 8, ATITCDecodeFlag::ATC_RGB), 32u);
    EXPECT_EQ(atitcEncodedDataSize(8, 8, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA), 64u);
    EXPECT_EQ(atitcEncodedDataSize(17, 9, ATITCDecodeFlag::ATC_RGB), 5u * 3 * 8);
}

}  // namespace
}  // namespace wren
