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

TEST(ATITCTest, WholeBlocksOnly) {
    const Bytes b = colourBlock(0x7C00, 0x001F, 0);
    std::vector<uint32_t> out(6, 0);
    atitcDecode(b.data(), out.data(), 3, 2, ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(out, std::vector<uint32_t>(6, 0));
    EXPECT_EQ(atitcEncodedDataSize(8, 8, ATITCDecodeFlag::ATC_RGB), 32u);
    EXPECT_EQ(atitcEncodedDataSize(8, 8, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA), 64u);
}

}  // namespace
}  // namespace wren
