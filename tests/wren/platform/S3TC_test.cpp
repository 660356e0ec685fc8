#include "wren/platform/S3TC.h"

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

// Alpha indices 0..7 for texels 0..7, 0 for the rest, after the two end points.
Bytes interpolatedAlphaBlock(uint8_t a0, uint8_t a1) {
    uint64_t bits = uint64_t(a0) | (uint64_t(a1) << 8);
    for (int i = 0; i < 8; ++i) bits |= uint64_t(i) << (16 + 3 * i);
    Bytes b;
    test::putLE64(b, 0, bits);
    return b;
}

TEST(S3TCTest, Dxt1ColourTables) {
    struct Case {
        const char* name;
        Bytes block;
        std::array<RGBA, 4> first4;
    };
    const Case cases[] = {
        // c0 == c1 takes the three-colour table: index 3 is transparent black.
        {"equal colours", colourBlock(0xF800, 0xF800, kFirstFourIndices),
         {{{248, 0, 0, 255}, {248, 0, 0, 255}, {248, 0, 0, 255}, {0, 0, 0, 0}}}},
        {"c0 < c1: three colours", colourBlock(0x0000, 0xFFFF, kFirstFourIndices),
         {{{0, 0, 0, 255}, {248, 255, 248, 255}, {124, 127, 124, 255}, {0, 0, 0, 0}}}},
        // Thirds rounded as x 21 >> 6; green 63 expands to 255, red and blue to 248.
        {"c0 > c1: four colours", colourBlock(0xFFFF, 0x0000, kFirstFourIndices),
         {{{248, 255, 248, 255}, {0, 0, 0, 255}, {162, 167, 162, 255}, {81, 83, 81, 255}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> out(16, 0xDEADBEEF);
        s3tcDecode(c.block.data(), out.data(), 4, 4, S3TCDecodeFlag::DXT1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(texelBytes(out, 4, i, 0), c.first4[i]) << "index " << i;
        EXPECT_EQ(texelBytes(out, 4, 3, 3), c.first4[0]);
    }
}

TEST(S3TCTest, Dxt3ExplicitAlphaAndFourColoursWhateverTheOrder) {
    Bytes b;
    test::putLE64(b, 0, 0xF | (0x1 << 4) | (0x0 << 8) | (uint64_t(0x8) << 60));
    test::append(b, colourBlock(0x0000, 0xFFFF, kFirstFourIndices));
    std::vector<uint32_t> out(16, 0);
    s3tcDecode(b.data(), out.data(), 4, 4, S3TCDecodeFlag::DXT3);
    EXPECT_EQ(texelBytes(out, 4, 0, 0), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(texelBytes(out, 4, 1, 0), (RGBA{248, 255, 248, 17}));
    EXPECT_EQ(texelBytes(out, 4, 2, 0), (RGBA{81, 83, 81, 0}));
    EXPECT_EQ(texelBytes(out, 4, 3, 0), (RGBA{162, 167, 162, 0}));
    EXPECT_EQ(texelBytes(out, 4, 3, 3), (RGBA{0, 0, 0, 8 * 17}));
}

TEST(S3TCTest, Dxt5AlphaModes) {
    struct Case {
        const char* name;
        uint8_t a0, a1;
        std::array<int, 8> table;
    };
    const Case cases[] = {
        {"equal end points use the eight-value table", 100, 100, {100, 100, 100, 100, 100, 100, 100, 100}},
        {"a0 > a1: eight values", 200, 10, {200, 10, 172, 145, 118, 91, 64, 37}},
        {"a0 < a1: six values, then 0 and 255", 10, 200, {10, 200, 48, 86, 124, 162, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = interpolatedAlphaBlock(c.a0, c.a1);
        test::append(b, colourBlock(0xFFFF, 0x0000, 0));
        std::vector<uint32_t> out(16, 0);
        s3tcDecode(b.data(), out.data(), 4, 4, S3TCDecodeFlag::DXT5);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(texelBytes(out, 4, i % 4, i / 4)[3], c.table[i]) << "index " << i;
        for (int i = 8; i < 16; ++i) EXPECT_EQ(texelBytes(out, 4, i % 4, i / 4)[3], c.a0);
        EXPECT_EQ(texelBytes(out, 4, 0, 0)[0], 248);  // the colour comes from the colour block
    }
}

TEST(S3TCTest, WholeBlocksOnlyLaidOutRowByRow) {
    // 8 x 4: two blocks across, the second one's texels start at x = 4.
    Bytes two = colourBlock(0xF800, 0x0000, 0);
    test::append(two, colourBlock(0x001F, 0x0000, 0));
    std::vector<uint32_t> out(32, 0);
    s3tcDecode(two.data(), out.data(), 8, 4, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(texelBytes(out, 8, 3, 3), (RGBA{248, 0, 0, 255}));
    EXPECT_EQ(texelBytes(out, 8, 4, 0), (RGBA{0, 0, 248, 255}));
    EXPECT_EQ(texelBytes(out, 8, 7, 3), (RGBA{0, 0, 248, 255}));
    EXPECT_EQ(s3tcEncodedDataSize(8, 4, S3TCDecodeFlag::DXT1), 16u);
    EXPECT_EQ(s3tcEncodedDataSize(8, 4, S3TCDecodeFlag::DXT5), 32u);

    // A level under 4 texels writes nothing.
    std::vector<uint32_t> small(4, 0);
    s3tcDecode(two.data(), small.data(), 2, 2, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(small, std::vector<uint32_t>(4, 0));
    EXPECT_EQ(s3tcEncodedDataSize(2, 2, S3TCDecodeFlag::DXT1), 0u);
}

}  // namespace
}  // namespace wren
