/*
 * Builds small image files in memory, decodes them through Image and checks the detected type,
 * render format, pixels and mipmap ranges, then feeds in damaged or exaggerated files that must be
 * refused. The larger tests are tables: a fixture function makes the bytes, a fresh ImageRef
 * decodes them, and SCOPED_TRACE names the row that failed. Whether a compressed texture is
 * unpacked, kept as stored or refused can depend on flags in the shared Configuration object.
 * Tests whose result hangs on such a flag fix it with ScopedCapability, and the decode has to run
 * while that guard is alive.
 */
#include "wren/platform/Image.h"

#include "tests/support/AllocationWatch.h"
#include "tests/support/TempDir.h"
#include "tests/wren/platform/ImageFixtures.h"
#include "wren/base/Configuration.h"

#include <gtest/gtest.h>

#include <functional>

namespace wren {
namespace {

using test::Bytes;
using test::dds;
using test::kPvr3RGBA8888;
using test::ktx;
using test::pkm;
using test::pvr2;
using test::pvr3;
using test::tga;
using PF = Texture2D::PixelFormat;
using Capability = Configuration::Capability;

// Forces one capability flag for the length of a test and puts the old value back.
class ScopedCapability {
public:
    // The old value is read through the getter that matches the capability and must be read before
    // the override. A capability without a case here leaves old_ at false, so a new one needs its
    // own case for the destructor to put the right value back.
    ScopedCapability(Capability capability, bool enabled) : capability_(capability) {
        auto* conf = Configuration::getInstance();
        switch (capability) {
            case Capability::PVRTC: old_ = conf->supportsPVRTC(); break;
            case Capability::S3TC: old_ = conf->supportsS3TC(); break;
            case Capability::ATITC: old_ = conf->supportsATITC(); break;
            case Capability::BGRA8888: old_ = conf->supportsBGRA8888(); break;
            default: break;
        }
        conf->overrideCapability(capability, enabled);
    }
    // Runs on an early return from a failed ASSERT too, so a failing test does not leak its
    // setting into the next one through the shared Configuration. Several guards in one scope
    // unwind in reverse order.
    ~ScopedCapability() { Configuration::getInstance()->overrideCapability(capability_, old_); }

private:
    Capability capability_;
    bool old_ = false;
};

// Holds the reference that new Image() starts with and gives it back at the end of the scope, also
// when an ASSERT returns early. Do not copy one: both copies would release the same reference.
struct ImageRef {
    Image* image = new Image();
    ~ImageRef() { image->release(); }
    Image* operator->() const { return image; }
};

// Copies the whole pixel buffer, not just the first level, so comparing the result with an
// expected vector checks the length as well as the contents.
Bytes bytesOf(const Image& image) { return Bytes(image.getData(), image.getData() + image.getDataLen()); }

// A 2 x 1 RGBA PNG: one half-transparent pixel and one opaque one.
Bytes halfTransparentPng() { return test::makeRgbaPng(2, 1, {200, 100, 50, 128, 10, 20, 30, 255}); }

// ---- PNG and containers ------------------------------------------------------------

TEST(ImageTest, RgbaPngIsPremultipliedAndWrappedCopiesDecodeTheSame) {
    const Bytes png = halfTransparentPng();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The same picture goes in bare and in two wrappings. The expectations below are shared, so
    // the reported type has to be that of the unwrapped bytes: a gzip or WRZ copy still counts as
    // PNG.
    const Case cases[] = {
        {"plain", png},
        {"gzip", test::gzipBytes(png)},
        {"WRZ", test::wrzBytes(png)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image;
        ASSERT_TRUE(image->initWithImageData(c.bytes.data(), int64_t(c.bytes.size())));
        EXPECT_EQ(image->getFileType(), Image::Format::PNG);
        EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
        EXPECT_EQ(image->getWidth(), 2);
        EXPECT_EQ(image->getHeight(), 1);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        EXPECT_TRUE(image->isPremultipliedAlphaKnown());
        EXPECT_TRUE(image->hasAlpha());
        // A plain picture reports no levels at all. Texture containers differ: a KTX or DDS file
        // with a single level reports one.
        EXPECT_EQ(image->getNumberOfMipmaps(), 0);
        // (c x (a + 1)) >> 8: 200 x 129 >> 8 = 100; alpha 255 keeps the colour.
        EXPECT_EQ(bytesOf(*image.image), (Bytes{100, 50, 25, 128, 10, 20, 30, 255}));
    }
}

// Runs one PNG per colour type through the decoder and compares format, pixels and the
// premultiplied flag. Of the formats here only RGBA8888 results are premultiplied; grey with alpha
// keeps its stored values. Specs that set no width or height rely on the PngSpec defaults.
TEST(ImageTest, PngColourTypesAfterTransformations) {
    struct Case {
        const char* name;
        test::PngSpec spec;
        PF format;
        Bytes pixels;
        bool premultiplied;
    };
    test::PngSpec grey4;
    grey4.width = 2;
    grey4.colorType = PNG_COLOR_TYPE_GRAY;
    grey4.bitDepth = 4;
    grey4.pixels = {0xF3};  // 15 and 3 -> 255 and 51
    test::PngSpec rgb;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.pixels = {1, 2, 3};
    test::PngSpec greyAlpha;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.pixels = {200, 100};
    test::PngSpec palette;
    palette.width = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{200, 100, 50}, {1, 2, 3}};
    // One alpha value for two palette entries: entries past the end of the list are opaque. Index
    // 0 therefore becomes 200, 100, 50 scaled by 129 / 256, which is 100, 50, 25 with alpha 128,
    // and index 1 stays 1, 2, 3 with alpha 255.
    palette.paletteAlpha = {128};
    palette.pixels = {0, 1};
    test::PngSpec rgba16;
    rgba16.bitDepth = 16;
    // PNG stores 16-bit samples high byte first and stripping keeps that byte, so 0x1234 becomes
    // 0x12. The alpha sample 0xFFFF becomes 255, which leaves the colours unchanged by
    // premultiplication.
    rgba16.pixels = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF};
    test::PngSpec interlaced;
    interlaced.width = 3;
    interlaced.height = 3;
    interlaced.colorType = PNG_COLOR_TYPE_RGB;
    interlaced.interlaced = true;
    // 3 x 3 pixels of 3 bytes make 27 values, and i x 9 runs from 0 to 234 without repeating, so a
    // pixel put in the wrong place by an interlace pass shows up in the comparison.
    for (int i = 0; i < 27; ++i) interlaced.pixels.push_back(uint8_t(i * 9));
    const Case cases[] = {
        {"interlaced RGB", interlaced, PF::RGB888, interlaced.pixels, false},
        {"grey of depth 4", grey4, PF::I8, {255, 51}, false},
        {"RGB", rgb, PF::RGB888, {1, 2, 3}, false},
        {"grey with alpha is not premultiplied", greyAlpha, PF::AI88, {200, 100}, false},
        {"palette with transparency", palette, PF::RGBA8888, {100, 50, 25, 128, 1, 2, 3, 255}, true},
        {"16-bit channels are stripped", rgba16, PF::RGBA8888, {0x12, 0x56, 0x9A, 0xFF}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes png = test::makePng(c.spec);
        ASSERT_FALSE(png.empty());
        ImageRef image;
        ASSERT_TRUE(image->initWithImageData(png.data(), int64_t(png.size())));
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_EQ(bytesOf(*image.image), c.pixels);
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied);
    }
}

TEST(ImageTest, FormatDetection) {
    struct Case {
        const char* name;
        Bytes bytes;
        Image::Format format;
    };
    const Bytes png = halfTransparentPng();
    // Several samples hold little more than a signature, because detection works from the leading
    // bytes and does not check that the rest can be decoded. The PNG signature with nothing after
    // it is not enough to be called PNG.
    const Case cases[] = {
        {"PNG", png, Image::Format::PNG},
        {"the bare 8-byte PNG signature", Bytes(png.begin(), png.begin() + 8), Image::Format::UNKNOWN},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0}, Image::Format::JPG},
        {"TIFF, little-endian", {'I', 'I', 0x2A, 0, 0}, Image::Format::TIFF},
        {"TIFF, big-endian", {'M', 'M', 0, 0x2A, 0}, Image::Format::TIFF},
        {"WebP", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0}, Image::Format::WEBP},
        {"PVR 2", pvr2(1, 1, 0x12, {}), Image::Format::PVR},
        {"PVR 3", pvr3(1, 1, kPvr3RGBA8888, 1, {}), Image::Format::PVR},
        {"PKM", pkm(4, 4, {}), Image::Format::ETC},
        {"DDS", {'D', 'D', 'S'}, Image::Format::S3TC},
        {"KTX", {0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
        {"other", {1, 2, 3, 4, 5, 6}, Image::Format::UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), int64_t(c.bytes.size())), c.format);
    }
}

TEST(ImageTest, FormatsWithoutDecoderAndBrokenPngsFail) {
    const Bytes png = halfTransparentPng();
    Bytes badCrc = png;
    // A PNG ends with a 12-byte IEND chunk, preceded by the 4-byte checksum of the image data
    // chunk. Twenty bytes from the end is thus the fourth-last data byte, and flipping it makes
    // the stored checksum disagree.
    badCrc[png.size() - 20] ^= 0xFF;  // inside the image data chunk
    struct Case {
        const char* name;
        Bytes bytes;
        Image::Format fileType;
    };
    const Case cases[] = {
        {"JPEG is recognised and refused", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, Image::Format::JPG},
        {"TIFF", {'I', 'I', 0x2A, 0, 8, 0}, Image::Format::TIFF},
        {"PNG cut short", Bytes(png.begin(), png.begin() + png.size() / 2), Image::Format::PNG},
        {"PNG with a damaged chunk", badCrc, Image::Format::PNG},
        {"the bare PNG signature goes to the TGA reader", Bytes(png.begin(), png.begin() + 8),
         Image::Format::UNKNOWN},
        {"gzip that does not inflate", {0x1F, 0x8B, 8, 0, 1, 2, 3, 4, 5, 6, 7}, Image::Format::UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image;
        EXPECT_FALSE(image->initWithImageData(c.bytes.data(), int64_t(c.bytes.size())));
        // The detected type stays readable after a failed decode, so a caller can tell a
        // recognised format that was refused from bytes that were not recognised.
        EXPECT_EQ(image->getFileType(), c.fileType);
    }
    ImageRef image;
    // A null pointer is refused even with a positive length, and a valid pointer is refused with
    // length zero.
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    EXPECT_FALSE(image->initWithImageData(png.data(), 0));
}

// ---- packed texture records --------------------------------------------------------

TEST(ImageTest, PackedTextureRecordsStoredAndCompressed) {
    Bytes rgba(4 * 3 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i % 5);  // compresses well
    struct Case {
        const char* name;
        uint32_t code;
        Bytes texels;
        PF format;
    };
    // Texel counts follow the 4 x 3 size: 48 bytes at four per pixel, 24 at two and 36 at three.
    // No capability is forced, since records with compressed formats come back exactly as stored,
    // without being decoded.
    const Case cases[] = {
        {"code 0", 0, rgba, PF::RGBA8888},
        {"code 1", 1, Bytes(4 * 3 * 2, 7), PF::RGBA4444},
        {"code 2", 2, Bytes(4 * 3 * 3, 7), PF::RGB888},
        {"code 5", 5, Bytes(16, 7), PF::ATC_RGB},
        {"code 4 is the bare value 21", 4, Bytes(16, 7), PF(21)},
        {"code 9", 9, Bytes(16, 7), PF::PVRTC4A},
        {"code 12 and above", 12, Bytes(16, 7), PF::AUTO},
    };
    for (const auto& c : cases) {
        // Both packings of a record must give the same image, so the checks below do not depend on
        // compress.
        for (bool compress : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (compress ? ", compressed" : ", stored"));
            const Bytes file = test::packedFile(test::textureRecord(4, 3, c.code, c.texels), compress);
            if (compress) {
                // Guards the test itself: 76 bytes of file header, 16 of record header and the
                // texels are the size of the stored form. A file that is not smaller would not
                // show that the compressed path was really taken.
                ASSERT_LT(file.size(), 76 + 16 + c.texels.size());
            }
            ImageRef image;
            ASSERT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
            EXPECT_EQ(image->getWidth(), 4);
            EXPECT_EQ(image->getHeight(), 3);
            EXPECT_EQ(image->getRenderFormat(), c.format);
            EXPECT_EQ(bytesOf(*image.image), c.texels);
            EXPECT_EQ(image->getFileType(), Image::Format::UNKNOWN);  // no detection happened
            EXPECT_EQ(image->getNumberOfMipmaps(), 0);
        }
    }
}

TEST(ImageTest, DamagedPackedFilesFail) {
    const Bytes record = test::textureRecord(2, 2, 0, Bytes(16, 9));
    struct Case {
        const char* name;
        // A builder rather than ready bytes, because a case first makes a valid file and then
        // patches or cuts it. The lambdas capture record by reference, so it must outlive the
        // table.
        std::function<Bytes()> make;
    };
    const Case cases[] = {
        {"stored size past the end", [&] {
             Bytes f = test::packedFile(record, false);
             // Offset 4 holds the size of the packed body. It now claims 100 bytes more than the
             // file has.
             test::putLE32(f, 4, uint32_t(record.size() + 100));
             return f;
         }},
        {"compressed size past the end", [&] {
             Bytes f = test::packedFile(test::textureRecord(2, 2, 0, Bytes(16, 0)), true);
             f.resize(f.size() - 3);
             return f;
         }},
        {"unpacked size beyond any texture", [&] {
             Bytes f = test::packedFile(test::textureRecord(2, 2, 0, Bytes(16, 0)), true);
             // Close to the top of the 32-bit range, so the claimed size has to be rejected before
             // it is used for an allocation or in arithmetic that could wrap.
             test::putLE32(f, 8, 0xFFFFFFF0);
             return f;
         }},
        {"unpacked size larger than the stream gives", [&] {
             Bytes f = test::packedFile(test::textureRecord(2, 2, 0, Bytes(16, 0)), true);
             // Unlike the case above, 5000 bytes is a believable size. The fault only shows once
             // the stream has been inflated and yields far less.
             test::putLE32(f, 8, 5000);
             return f;
         }},
        {"record magic wrong", [&] { return test::packedFile(test::textureRecord(2, 2, 0, Bytes(16, 9), 1), false); }},
        {"texel size past the body", [&] {
             Bytes body = record;
             // Inside the record, offset 8 holds the texel size. It now says 1000 while only 16
             // texel bytes follow.
             test::putLE32(body, 8, 1000);
             return test::packedFile(body, false);
         }},
        {"fewer texels than the size needs", [&] {
             // Here the record agrees with itself about its 16 texel bytes, but 64 x 64 pixels at
             // four bytes need 16384. The size has to be checked against the dimensions as well as
             // the body.
             return test::packedFile(test::textureRecord(64, 64, 0, Bytes(16, 9)), false);
         }},
        {"body shorter than a record header", [&] { return test::packedFile(Bytes(8, 0), false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes f = c.make();
        ImageRef image;
        EXPECT_FALSE(image->initWithImageData(f.data(), int64_t(f.size())));
        // A refused file must leave no partly filled buffer behind.
        EXPECT_EQ(image->getData(), nullptr);
    }
}

// ---- PVR ---------------------------------------------------------------------------

TEST(ImageTest, PvrVersion2Levels) {
    // Room for a 4 x 4 level (64 bytes) and a 2 x 2 level (16 bytes) and nothing for 1 x 1, so
    // exactly two levels come out. Because each byte holds its own index, the first byte of the
    // second level must read 64.
    Bytes texels(64 + 16, 0);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i);
    ImageRef image;
    const Bytes file = pvr2(4, 4, 0x12, texels);
    ASSERT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_FALSE(image->isPremultipliedAlphaKnown());
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(image->getMipmaps()[0].len, 64);
    EXPECT_EQ(image->getMipmaps()[1].len, 16);
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 64);
    EXPECT_EQ(image->getMipmaps()[1].address[0], 64);

    // A header data length beyond the file: levels stop at the bytes present.
    ImageRef clamped;
    // 70 bytes are 64 for the first level and 6 of the 16 that the second needs. The short level
    // is kept with its length cut to 6 instead of the file being refused.
    const Bytes overlong = pvr2(4, 4, 0x12, Bytes(70, 1), 100000);
    ASSERT_TRUE(clamped->initWithImageData(overlong.data(), int64_t(overlong.size())));
    ASSERT_EQ(clamped->getNumberOfMipmaps(), 2);
    EXPECT_EQ(clamped->getMipmaps()[1].len, 6);
}

TEST(ImageTest, PvrVersion2Refusals) {
    struct Case {
        const char* name;
        Bytes file;
    };
    // For the level limit, a 1 x 1 RGBA level takes 4 bytes, so 16 x 17 = 272 bytes would make 68
    // levels. For the width, 2^30 x 4 pixels x 4 bytes is 2^34, which wraps to 0 in 32 bits, so
    // the width itself has to be refused.
    const Case cases[] = {
        {"PVRTC without device support", pvr2(8, 8, 0x19, Bytes(32, 0))},
        {"pixel type outside the table", pvr2(4, 4, 0x14, Bytes(64, 0))},
        {"BGRA without device support", pvr2(4, 4, 0x1A, Bytes(64, 0))},
        {"more levels than an image keeps", pvr2(1, 1, 0x12, Bytes(16 * 17, 0))},
        {"width beyond any texture", pvr2(1u << 30, 4, 0x12, Bytes(64, 0))},
    };
    // Forced off so that the refusals do not depend on what the machine running the test supports.
    ScopedCapability noPvrtc(Capability::PVRTC, false);
    ScopedCapability noBgra(Capability::BGRA8888, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image;
        EXPECT_FALSE(image->initWithImageData(c.file.data(), int64_t(c.file.size())));
    }
}

TEST(ImageTest, PvrtcLevelsWhenTheDeviceSupportsThem) {
    ScopedCapability pvrtc(Capability::PVRTC, true);
    // 8 x 8 at 4 bits: 2 x 2 blocks of 16 x 4 / 8 bytes = 32; smaller levels stay 2 x 2 blocks.
    ImageRef image;
    const Bytes file = pvr2(8, 8, 0x19, Bytes(32 * 4, 0));
    ASSERT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
    EXPECT_EQ(image->getRenderFormat(), PF::PVRTC4A);
    EXPECT_FALSE(image->isPremultipliedAlphaKnown());
    EXPECT_EQ(image->getNumberOfMipmaps(), 4);
    EXPECT_EQ(image->getMipmaps()[3].len, 32);
}

TEST(ImageTest, PvrVersion3) {
    ImageRef image;
    const Bytes texels(64 + 16 + 4, 3);
    // Three levels of 64, 16 and 4 bytes use up all 84 bytes. The trailing 2 is the PVR 3 flag for
    // premultiplied alpha, which makes the image report it; version 2 files leave the question
    // open.
    const Bytes file = pvr3(4, 4, kPvr3RGBA8888, 3, texels, 2);
    ASSERT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(image->getDataLen(), int64_t(texels.size()));  // the metadata is skipped
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    EXPECT_EQ(image->getMipmaps()[0].len, 64);
    EXPECT_EQ(image->getMipmaps()[1].len, 16);
    EXPECT_EQ(image->getMipmaps()[2].len, 4);  // cut to what is left

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case refusals[] = {
        {"metadata past the end", pvr3(4, 4, kPvr3RGBA8888, 1, texels, 0, 100000)},
        {"more than 16 levels", pvr3(4, 4, kPvr3RGBA8888, 17, texels)},
        {"unknown pixel format", pvr3(4, 4, 0x0808080861626773ULL, 1, texels)},
        {"PVRTC without device support", pvr3(8, 8, 3, 1, Bytes(32, 0))},
    };
    // Only the last refusal depends on this flag; the RGBA image above decodes without regard to
    // it.
    ScopedCapability noPvrtc(Capability::PVRTC, false);
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        ImageRef refused;
        EXPECT_FALSE(refused->initWithImageData(c.file.data(), int64_t(c.file.size())));
    }
}

// ---- PKM, DDS, KTX, TGA ------------------------------------------------------------

TEST(ImageTest, PkmAlwaysDecodesToRgb888) {
    Bytes blocks;
    for (int i = 0; i < 4; ++i) {
        // Writing at the current size appends, so each pass adds one 8-byte block. A 6 x 6 image
        // needs two blocks each way, hence four passes.
        test::putBE32(blocks, blocks.size(), 0xA53C0F00);
        test::putBE32(blocks, blocks.size(), 0);
    }
    ImageRef image;
    const Bytes file = pkm(6, 6, blocks);
    ASSERT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
    EXPECT_EQ(image->getFileType(), Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), PF::RGB888);
    // The output is cut to the real size: 108 bytes for 6 x 6, not the 8 x 8 area that the four
    // blocks cover.
    EXPECT_EQ(image->getDataLen(), 6 * 6 * 3);
    // Worked through ETC1: the first byte 0xA5 gives red 0xA to the first half of the block, which
    // widens to 0xAA. Modifier table 0 with pixel index 0 adds 2, giving 0xAC.
    EXPECT_EQ(image->getData()[0], 0xAC);

    Bytes truncated = file;
    // One byte less leaves the last block incomplete, and the whole image is refused rather than
    // decoded in part.
    truncated.resize(truncated.size() - 1);
    ImageRef cut;
    EXPECT_FALSE(cut->initWithImageData(truncated.data(), int64_t(truncated.size())));
    ImageRef empty;
    const Bytes zero = pkm(0, 4, blocks);
    EXPECT_FALSE(empty->initWithImageData(zero.data(), int64_t(zero.size())));
}

TEST(ImageTest, DdsDecodedInSoftwareLevelByLevel) {
    // Without device support the blocks are unpacked to RGBA, which is what the formats and
    // lengths below expect.
    ScopedCapability noS3tc(Capability::S3TC, false);
    // 4 x 4, 2 x 2, 1 x 1: one DXT1 block each.
    Bytes levels = test::colourBlock(0xF800, 0x0000, 0);
    // The levels are solid red, green and blue, so a level read from the wrong offset has the
    // wrong colour.
    test::append(levels, test::colourBlock(0x07E0, 0x0000, 0));
    test::append(levels, test::colourBlock(0x001F, 0x0000, 0));
    struct Case {
        const char* name;
        uint32_t count;
        int levels;
    };
    const Case cases[] = {
        {"count 3", 3, 3},
        {"count 0 reads one level", 0, 1},
        {"count 10 stops after 1 x 1", 10, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image;
        const Bytes file = dds(4, 4, c.count, "DXT1", levels);
        ASSERT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
        EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
        ASSERT_EQ(image->getNumberOfMipmaps(), c.levels);
        const int sizes[] = {64, 16, 4};
        for (int i = 0; i < c.levels; ++i) EXPECT_EQ(image->getMipmaps()[i].len, sizes[i]);
        const unsigned char* first = image->getMipmaps()[0].address;
        // The 5-bit red value 31 becomes 31 x 8 = 248 and not 255. Green has six bits and its
        // maximum, 63, does reach 255, as the second level shows.
        EXPECT_EQ(Bytes(first, first + 4), (Bytes{248, 0, 0, 255}));
        if (c.levels > 1) {
            // Levels under 4 x 4 are one partial block each.
            const unsigned char* second = image->getMipmaps()[1].address;
            for (int i = 0; i < 4; ++i) EXPECT_EQ(Bytes(second + 4 * i, second + 4 * i + 4), (Bytes{0, 255, 0, 255}));
        }
    }
}

TEST(ImageTest, DdsKeptCompressedWhenTheDeviceSamplesIt) {
    ScopedCapability s3tc(Capability::S3TC, true);
    // At 16 bytes a block, 8 x 8 takes four blocks (64 bytes), and 4 x 4 and 2 x 2 take one each.
    // The third level therefore starts at 64 + 16 = 80.
    Bytes levels(16 * 4 + 16 + 16, 5);
    ImageRef image;
    const Bytes file = dds(8, 8, 3, "DXT5", levels);
    ASSERT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
    EXPECT_EQ(image->getRenderFormat(), PF::S3TC_DXT5);
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    EXPECT_EQ(image->getMipmaps()[0].len, 64);
    EXPECT_EQ(image->getMipmaps()[1].len, 16);
    EXPECT_EQ(image->getMipmaps()[2].address, image->getData() + 80);
    EXPECT_FALSE(image->hasAlpha());  // no table entry
}

TEST(ImageTest, DdsRefusals) {
    ScopedCapability noS3tc(Capability::S3TC, false);
    // One DXT1 block is 8 bytes. That is too little for 8 x 8, which needs 32, and for two levels
    // from 4 x 4, which need 16. Unlike PVR 2, a DDS level that is cut short makes the load fail.
    const Bytes block = test::colourBlock(0xF800, 0, 0);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"unknown FourCC", dds(4, 4, 1, "DXT2", Bytes(16, 0))},
        {"truncated first level", dds(8, 8, 1, "DXT1", block)},
        {"truncated later level", dds(4, 4, 2, "DXT1", block)},
        {"more than 16 levels", dds(4, 4, 17, "DXT1", Bytes(200, 0))},
        {"header only", dds(4, 4, 1, "DXT1", {})},
        {"size beyond any texture", dds(0x7FFFFFFF, 4, 1, "DXT1", block)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image;
        EXPECT_FALSE(image->initWithImageData(c.file.data(), int64_t(c.file.size())));
    }
}

TEST(ImageTest, KtxAtcInSoftwareAndForTheDevice) {
    const Bytes block = test::colourBlock(0x7C00, 0x001F, 0);
    {
        ScopedCapability noAtc(Capability::ATITC, false);
        ImageRef image;
        const Bytes file = ktx(4, 4, 0x8C92, {block});
        ASSERT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
        EXPECT_EQ(image->getFileType(), Image::Format::ATITC);
        EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
        ASSERT_EQ(image->getNumberOfMipmaps(), 1);
        EXPECT_EQ(image->getDataLen(), 64);
        EXPECT_EQ(Bytes(image->getData(), image->getData() + 4), (Bytes{0, 0, 248, 255}));
    }
    {
        ScopedCapability atc(Capability::ATITC, true);
        ImageRef image;
        // The four levels are 8 x 8 in four blocks, then 4 x 4, 2 x 2 and 1 x 1 in one block each.
        // Different fill values show which level an address really points to.
        const Bytes file = ktx(8, 8, 0x8C93, {Bytes(64, 1), Bytes(16, 2), Bytes(16, 3), Bytes(16, 4)});
        ASSERT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
        EXPECT_EQ(image->getRenderFormat(), PF::ATC_EXPLICIT_ALPHA);
        // The kept data still has the file's layout, with a 4-byte size ahead of each level, so
        // offsets between levels are 4 larger than the level lengths add up to.
        ASSERT_EQ(image->getNumberOfMipmaps(), 4);
        EXPECT_EQ(image->getMipmaps()[0].len, 64);
        EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 68);  // past the size field
        EXPECT_EQ(image->getMipmaps()[3].address[0], 4);
    }
    ScopedCapability noAtc(Capability::ATITC, false);
    struct Case {
        const char* name;
        Bytes file;
    };
    // 8 x 8 at 8 bytes a block needs 32 bytes, and the resize below takes away the last of them.
    Bytes cut = ktx(8, 8, 0x8C92, {Bytes(32, 0)});
    cut.resize(cut.size() - 1);
    // The empty second level should hold one 8-byte block for 4 x 4. The key/value length
    // 0x7FFFFFF0 fits a signed 32-bit integer, but adding the 64-byte KTX header to it would
    // overflow one.
    const Case refusals[] = {
        {"unknown internal format", ktx(4, 4, 0x1234, {block})},
        {"truncated level", cut},
        {"second level missing", ktx(8, 8, 0x8C92, {Bytes(32, 0), Bytes(0, 0)})},
        {"key/value data past the end", ktx(4, 4, 0x8C92, {block}, 0x7FFFFFF0)},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        ImageRef image;
        EXPECT_FALSE(image->initWithImageData(c.file.data(), int64_t(c.file.size())));
    }
}

TEST(ImageTest, TgaDepthsToRenderFormats) {
    struct Case {
        const char* name;
        Bytes file;
        bool ok;
        PF format;
    };
    // The first argument is the TGA image type: 1 colour-mapped, 2 true colour, 3 grey, 10
    // run-length true colour. In the run-length row 0x81 means a run of 0x81 - 0x80 + 1 = 2
    // pixels, which fills the width of 2. The NONE in refused rows is only a filler and is not
    // compared.
    const Case cases[] = {
        {"32-bit true colour", tga(2, 32, 1, 1, {3, 2, 1, 4}), true, PF::RGBA8888},
        {"24-bit true colour", tga(2, 24, 1, 1, {3, 2, 1}), true, PF::RGB888},
        {"16-bit true colour", tga(2, 16, 1, 1, {1, 2}), true, PF::RGB5A1},
        {"run-length 24-bit", tga(10, 24, 2, 1, {0x81, 3, 2, 1}), true, PF::RGB888},
        {"8-bit grey", tga(3, 8, 1, 1, {9}), true, PF::I8},
        {"16-bit grey", tga(3, 16, 1, 1, {1, 2}), false, PF::NONE},
        {"8-bit true colour", tga(2, 8, 1, 1, {1}), false, PF::NONE},
        {"colour-mapped", tga(1, 8, 1, 1, {1}), false, PF::NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image;
        EXPECT_EQ(image->initWithImageData(c.file.data(), int64_t(c.file.size())), c.ok);
        if (c.ok) {
            EXPECT_EQ(image->getFileType(), Image::Format::TGA);
            EXPECT_EQ(image->getRenderFormat(), c.format);
            EXPECT_FALSE(image->hasPremultipliedAlpha());
        }
    }
}

// ---- raw data and files ------------------------------------------------------------

TEST(ImageTest, RawDataTakesFourBytesPerPixel) {
    const Bytes white(16, 255);
    ImageRef image;
    // 2 x 2 pixels at four bytes are exactly the 16 bytes given. The 4 x 4 request further down
    // would need 64 and is refused, as is a width of zero.
    ASSERT_TRUE(image->initWithRawData(white.data(), 16, 2, 2, 8, true));
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(image->getDataLen(), 16);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(bytesOf(*image.image), white);
    ImageRef zero;
    EXPECT_FALSE(zero->initWithRawData(white.data(), 16, 0, 2, 8));
    ImageRef tooShort;
    EXPECT_FALSE(tooShort->initWithRawData(white.data(), 16, 4, 4, 8));
}

TEST(ImageTest, ReadsFiles) {
    test::TempDir dir;
    const Bytes png = halfTransparentPng();
    // The string is built from iterators because PNG data contains zero bytes, at which a C string
    // would end.
    ASSERT_TRUE(dir.write("a.png", std::string(png.begin(), png.end())));
    ImageRef image;
    ASSERT_TRUE(image->initWithImageFile(dir.file("a.png")));
    EXPECT_EQ(image->getFilePath(), dir.file("a.png"));
    EXPECT_EQ(image->getWidth(), 2);
    ImageRef threaded;
    EXPECT_TRUE(threaded->initWithImageFileThreadSafe(dir.file("a.png")));
    ImageRef missing;
    EXPECT_FALSE(missing->initWithImageFile(dir.file("missing.png")));
    // A file that exists but holds nothing fails just like a missing one.
    ASSERT_TRUE(dir.write("empty.png", ""));
    ImageRef empty;
    EXPECT_FALSE(empty->initWithImageFile(dir.file("empty.png")));
}

// ---- damaged input -----------------------------------------------------------------

// Every prefix of every kind of valid file either decodes or fails cleanly; under
// AddressSanitizer this also proves that no decoder reads past the bytes it is given.
TEST(ImageTest, EveryTruncationFailsCleanly) {
    // With both flags off the DDS and KTX rows go through the software decoders instead of being
    // kept as compressed blocks.
    ScopedCapability noS3tc(Capability::S3TC, false);
    ScopedCapability noAtc(Capability::ATITC, false);
    Bytes etcBlocks(32, 0x5A);
    Bytes rgba(4 * 4 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i % 3);
    // In the run-length TGA row, 0x8F stands for a run of 16 pixels, so five bytes of data fill
    // the whole 4 x 4 image.
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"PNG", test::makeRgbaPng(4, 4, rgba)},
        {"gzip PNG", test::gzipBytes(test::makeRgbaPng(4, 4, rgba))},
        {"WRZ PNG", test::wrzBytes(test::makeRgbaPng(4, 4, rgba))},
        {"PVR 2", pvr2(4, 4, 0x12, Bytes(80, 1))},
        {"PVR 3", pvr3(4, 4, kPvr3RGBA8888, 2, Bytes(80, 1))},
        {"PKM", pkm(6, 6, etcBlocks)},
        {"DDS", dds(8, 8, 4, "DXT5", Bytes(64 + 16 + 16 + 16, 0x33))},
        {"KTX", ktx(8, 8, 0x87EE, {Bytes(64, 1), Bytes(16, 2)})},
        {"TGA", tga(2, 32, 4, 4, rgba)},
        {"RLE TGA", tga(10, 32, 4, 4, {0x8F, 1, 2, 3, 4})},
        {"packed stored", test::packedFile(test::textureRecord(4, 4, 0, rgba), false)},
        {"packed compressed", test::packedFile(test::textureRecord(4, 4, 0, rgba), true)},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        {
            ImageRef whole;
            // The complete file has to decode first; otherwise the loop below could pass simply
            // because every prefix of a bad fixture is refused.
            ASSERT_TRUE(whole->initWithImageData(file.data(), int64_t(file.size())));
        }
        // One decode per prefix length, so the work grows with the square of the file size. Keep
        // new fixtures small.
        for (size_t n = 1; n < file.size(); ++n) {
            // An exact-size copy so that any read past the end is caught.
            std::unique_ptr<unsigned char[]> prefix(new unsigned char[n]);
            std::memcpy(prefix.get(), file.data(), n);
            ImageRef image;
            if (image->initWithImageData(prefix.get(), int64_t(n))) {
                // What a truncated file may still give must be self-consistent.
                for (int i = 0; i < image->getNumberOfMipmaps(); ++i) {
                    const MipmapInfo& m = image->getMipmaps()[i];
                    // A level may be shorter than its dimensions call for, as with a clamped PVR,
                    // but it must lie wholly inside the image's buffer.
                    ASSERT_GE(m.address, image->getData());
                    ASSERT_LE(m.address + m.len, image->getData() + image->getDataLen());
                }
            }
        }
    }
}

// Found by fuzzing: a few bytes whose headers claim a huge image, each of which once
// cost the decoder hundreds of megabytes (or seconds of decoding) before it refused it
// or produced an image of zeros. Sizes are now bounded by what the data can hold.
TEST(ImageTest, ClaimsBeyondWhatTheDataCanHoldAllocateNothing) {
    // A 1 x 1 PNG whose header (and its checksum) is made to say 8192 x 8192.
    Bytes bigPng = test::makeRgbaPng(1, 1, {1, 2, 3, 4});
    // In a PNG the IHDR width is at byte 16, the height at 20 and the chunk checksum at 29. The
    // checksum covers the type and the 13 data bytes, 17 bytes from offset 12. It has to be
    // recomputed, or the file would fail on the mismatch and the size bound would not be reached.
    test::putBE32(bigPng, 16, 8192);
    test::putBE32(bigPng, 20, 8192);
    test::putBE32(bigPng, 29, uint32_t(crc32(0, bigPng.data() + 12, 17)));
    Bytes packed = test::packedFile(Bytes(8, 'z'), false);
    test::putLE32(packed, 8, 200u << 20);  // 8 stored bytes said to inflate to 200 MiB
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"PNG of 70 bytes", bigPng},
        {"run-length TGA of 18 bytes", tga(10, 32, 8192, 8192, {})},
        {"TGA of 10 bits per pixel", tga(2, 10, 8192, 8192, {1, 2, 3, 4})},
        {"packed file of 84 bytes", packed},
    };
    test::AllocationWatch::available();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image;
        // Reset right before the decode so that allocations made while building the fixtures do
        // not count.
        test::AllocationWatch::reset();
        EXPECT_FALSE(image->initWithImageData(c.file.data(), int64_t(c.file.size())));
        // Where allocations cannot be watched, the refusal alone is checked. Otherwise the largest
        // single allocation must stay under 1 MiB; the PNG's claim of 8192 x 8192 RGBA would take
        // 256 MiB.
        if (test::AllocationWatch::available()) {
            EXPECT_LT(test::AllocationWatch::largest(), size_t(1) << 20);
        }
    }

    // Data that really does compress that well still decodes.
    const Bytes flat = test::makeRgbaPng(1024, 1024, Bytes(1024 * 1024 * 4, 0x40));
    ImageRef image;
    ASSERT_TRUE(image->initWithImageData(flat.data(), int64_t(flat.size())));
    EXPECT_EQ(image->getWidth(), 1024);
}

// Header fields set to huge values are refused before anything is allocated or read.
TEST(ImageTest, OversizedHeaderFieldsAreRefused) {
    ScopedCapability noS3tc(Capability::S3TC, false);
    struct Case {
        const char* name;
        Bytes file;
        // Byte offset of the header field to overwrite, counted from the start of the file.
        size_t field;
        int width;  // 2 or 4 bytes
    };
    const Case cases[] = {
        {"PVR 2 height", pvr2(4, 4, 0x12, Bytes(64, 1)), 4, 4},
        {"PVR 2 width", pvr2(4, 4, 0x12, Bytes(64, 1)), 8, 4},
        {"PVR 3 width", pvr3(4, 4, kPvr3RGBA8888, 1, Bytes(64, 1)), 28, 4},
        {"PVR 3 level count", pvr3(4, 4, kPvr3RGBA8888, 1, Bytes(64, 1)), 44, 4},
        {"DDS width", dds(4, 4, 1, "DXT1", Bytes(8, 1)), 16, 4},
        {"DDS height", dds(4, 4, 1, "DXT1", Bytes(8, 1)), 12, 4},
        {"DDS level count", dds(4, 4, 1, "DXT1", Bytes(8, 1)), 28, 4},
        {"KTX width", ktx(4, 4, 0x8C92, {Bytes(8, 1)}), 36, 4},
        {"KTX level count", ktx(4, 4, 0x8C92, {Bytes(8, 1)}), 56, 4},
        {"TGA width", tga(2, 32, 1, 1, {1, 2, 3, 4}), 12, 2},
        {"RLE TGA width and height", tga(10, 32, 1, 1, {0x80, 1, 2, 3, 4}), 12, 4},
        {"PKM width", pkm(4, 4, Bytes(8, 1)), 12, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.file;
        // All bits set reads as the same huge number in either byte order, so one loop serves the
        // little-endian headers and the big-endian PKM one. Four bytes at offset 12 of a TGA cover
        // both 16-bit dimensions, making it 65535 x 65535.
        for (int i = 0; i < c.width; ++i) file[c.field + i] = 0xFF;
        ImageRef image;
        EXPECT_FALSE(image->initWithImageData(file.data(), int64_t(file.size())));
    }
}

}  // namespace
}  // namespace wren
