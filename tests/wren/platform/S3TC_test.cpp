#include "wren/platform/S3TC.h"

#include "tests/wren/platform/ImageFixtures.h"
#include "wren/base/Configuration.h"
#include "wren/platform/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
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

TEST(S3TCTest, BlocksAreLaidOutRowByRowWithPartialBlocksAtTheEdges) {
    // 8 x 4: two blocks across, the second one's texels start at x = 4.
    Bytes two = colourBlock(0xF800, 0x0000, 0);
    test::append(two, colourBlock(0x001F, 0x0000, 0));
    std::vector<uint32_t> out(32, 0);
    s3tcDecode(two.data(), out.data(), 8, 4, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(texelBytes(out, 8, 3, 3), (RGBA{248, 0, 0, 255}));
    EXPECT_EQ(texelBytes(out, 8, 4, 0), (RGBA{0, 0, 248, 255}));
    EXPECT_EQ(texelBytes(out, 8, 7, 3), (RGBA{0, 0, 248, 255}));

    // A stored row holds ceil(width / 4) blocks: at 5 x 5 the second block of the first
    // row covers one column, and the second row of blocks starts with the third block.
    Bytes four = two;
    test::append(four, colourBlock(0x07E0, 0x0000, 0));
    test::append(four, colourBlock(0xFFE0, 0x0000, 0));
    std::vector<uint32_t> five(25, 0xDEADBEEF);
    s3tcDecode(four.data(), five.data(), 5, 5, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(texelBytes(five, 5, 3, 3), (RGBA{248, 0, 0, 255}));
    EXPECT_EQ(texelBytes(five, 5, 4, 3), (RGBA{0, 0, 248, 255}));
    EXPECT_EQ(texelBytes(five, 5, 0, 4), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(texelBytes(five, 5, 4, 4), (RGBA{248, 255, 0, 255}));

    // A level under 4 texels is one partial block.
    std::vector<uint32_t> small(4, 0);
    s3tcDecode(two.data(), small.data(), 2, 2, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(small, std::vector<uint32_t>(4, out[0]));

    const struct {
        uint32_t w, h;
        S3TCDecodeFlag flag;
        uint32_t bytes;
    } sizes[] = {
        {8, 4, S3TCDecodeFlag::DXT1, 16}, {8, 4, S3TCDecodeFlag::DXT5, 32}, {2, 2, S3TCDecodeFlag::DXT1, 8},
        {17, 9, S3TCDecodeFlag::DXT1, 5 * 3 * 8}, {13, 9, S3TCDecodeFlag::DXT3, 4 * 3 * 16},
    };
    for (const auto& c : sizes) EXPECT_EQ(s3tcEncodedDataSize(c.w, c.h, c.flag), c.bytes) << c.w << " x " << c.h;
}

// RGBA rows of a PNG file, as stored (no premultiplication).
bool readPngRgba(const std::string& path, int& width, int& height, Bytes& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    width = int(image.width);
    height = int(image.height);
    rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

TEST(S3TCTest, MatchesIndependentReadersOnFilesOfAnIndependentEncoder) {
    // DDS files whose widths leave a partial block at the end of every row, written by
    // other encoders and decoded by other readers (tests/fixtures/dds/make.sh). Channels
    // may differ by the rounding of the colour expansion and interpolation (up to 11 here);
    // a block read
    // from the wrong place differs by far more.
    Configuration* conf = Configuration::getInstance();
    const bool hadS3tc = conf->supportsS3TC();
    conf->overrideCapability(Configuration::Capability::S3TC, false);
    for (const char* kind : {"dxt1", "dxt3", "dxt5"}) {
        for (int width : {13, 17, 130}) {
            const std::string stem = std::string(SKYFORT_FIXTURES_DIR "/dds/") + kind + "-" + std::to_string(width) + "x9";
            SCOPED_TRACE(stem);
            std::ifstream file(stem + ".dds", std::ios::binary);
            const Bytes dds((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            int w = 0, h = 0;
            Bytes expected;
            ASSERT_TRUE(readPngRgba(stem + ".expected.png", w, h, expected));
            auto* image = new Image();
            ASSERT_TRUE(image->initWithImageData(dds.data(), int64_t(dds.size())));
            ASSERT_EQ(image->getWidth(), w);
            ASSERT_EQ(image->getHeight(), h);
            ASSERT_EQ(image->getMipmaps()[0].len, w * h * 4);
            const unsigned char* got = image->getMipmaps()[0].address;
            int worst = 0, worstAt = 0;
            for (int i = 0; i < w * h * 4; ++i) {
                const int d = std::abs(int(got[i]) - int(expected[size_t(i)]));
                if (d > worst) {
                    worst = d;
                    worstAt = i / 4;
                }
            }
            EXPECT_LE(worst, 12) << "at texel (" << worstAt % w << ", " << worstAt / w << ")";
            image->release();
        }
    }
    conf->overrideCapability(Configuration::Capability::S3TC, hadS3tc);
}

}  // namespace
}  // namespace wren
