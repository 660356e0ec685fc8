/*
 * Checks the way from a file's bytes to a GL texture: load() reads a raw texture or a PNG, decodes
 * it into texels held in memory, uploads them and lets them go. The upload plan, the opacity test
 * and the raw header check are static functions, so tables of headers drive them without any file.
 * PNG tests call the codec directly instead of load(), because the decoded texels can only be
 * compared before an upload drops them. The texture manager must exist first, since creating it
 * registers that codec.
 */
#include "Kestrel/src/scene/TextureSurface.h"

#include <GLES2/gl2.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/scene/PngCodec.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "tests/support/TempDir.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Texture2D.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::capturedStderr;
using test::rawTexture;
using wren::test::Color;
using wren::test::PngSpec;

// The texel at (x, y) of a texture, read through a framebuffer it is attached to.
Color texel(GLuint texture, int x, int y) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // OpenGL ES 2.0 has no call that reads a texture back, so the texture becomes the colour
    // attachment of a temporary framebuffer and is read with glReadPixels.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    Color c;
    // If the texture cannot be rendered to, nothing is read and the default Color is returned.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        uint8_t rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        c = Color{rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return c;
}

// The codec the texture manager registered.
ImageCodec& pngCodec() {
    // This call is made for its effect: the codec has to be registered before slot 0 is read.
    TextureMan::instance();
    return *ImageCodec::getCodec(0);
}

class TextureSurfaceTest : public wren::test::GLTest {
protected:
    void SetUp() override {
        wren::test::GLTest::SetUp();
        if (IsSkipped()) return;
        folders_.clear();
        TextureMan::instance();  // registers the PNG codec
        // These tests also call GL directly, which the engine's state cache does not see, so each
        // one starts with nothing assumed about the current state.
        wren::GL::invalidateStateCache();
    }
    void TearDown() override { folders_.clear(); }

    const test::TestFolders& folders_ = test::TestFolders::get();
};

TEST_F(TextureSurfaceTest, RawFileUploadsItsTexelsWithALogLine) {
    // Four RGBA texels of 4 bytes, 16 in all: red, green, blue, and one with four different
    // channels that would show a swapped order.
    const Bytes texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    ASSERT_TRUE(folders_.writeBundle("tex/two.tex", rawTexture(2, 2, 0, texels)));
    TextureSurface surface("tex/two.tex");
    std::string log;
    log = capturedStderr([&] { EXPECT_TRUE(surface.load()); });
    ASSERT_NE(surface.getTextureId(), 0u);
    EXPECT_EQ(surface.getWidth(), 2u);
    EXPECT_EQ(surface.getHeight(), 2u);
    EXPECT_FALSE(surface.hasTexels()) << "the texels go once uploaded";
    EXPECT_NE(log.find("kestrel    info  load texture file: tex/two.tex, <TexId: " +
                       std::to_string(surface.getTextureId()) + ">, <2, 2>"),
              std::string::npos)
        << log;
    // Rows bottom first, as uploaded.
    EXPECT_EQ(texel(surface.getTextureId(), 0, 0), (Color{255, 0, 0, 255}));
    // Texel (1, 1) is number 1 * 2 + 1 = 3, so it starts at byte 12 of the data.
    EXPECT_EQ(texel(surface.getTextureId(), 1, 1), (Color{10, 20, 30, 40}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The name is copied first because unload() sets the surface's own to 0, and both the log line
    // and the deletion are checked against it.
    const GLuint name = surface.getTextureId();
    log = capturedStderr([&] { surface.unload(); });
    EXPECT_NE(log.find("texture    info  unload : " + std::to_string(name)), std::string::npos) << log;
    EXPECT_EQ(surface.getTextureId(), 0u);
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureSurfaceTest, OddRgbRowsArriveWhole) {
    // Three RGB pixels make a row of 9 bytes, which does not fill a word.
    const Bytes texels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_TRUE(folders_.writeBundle("tex/rgb.tex", rawTexture(3, 2, 2, texels)));
    TextureSurface surface("tex/rgb.tex");
    ASSERT_TRUE(surface.load());
    // With GL's default unpack alignment of 4, the second row would be read from byte 12 and start
    // with 13. Tightly packed it starts at byte 9, which gives 10, 11, 12. RGB has no alpha, so
    // 255 is read back.
    EXPECT_EQ(texel(surface.getTextureId(), 2, 0), (Color{7, 8, 9, 255}));
    EXPECT_EQ(texel(surface.getTextureId(), 0, 1), (Color{10, 11, 12, 255}));
}

TEST_F(TextureSurfaceTest, UploadPlanByFormat) {
    // Compressed rows expect 0 for format and type, since glCompressedTexImage2D takes neither.
    // Formats 4 and 8 are planned at twice the header's height, so 64 becomes 128. Format 13 is
    // not compressed and has no GL format either, so its three GL values stay 0.
    struct Case {
        uint32_t format;
        bool compressed;
        uint32_t internalFormat;
        uint32_t format2;
        uint32_t type;
        int height;  // of a header 64 high
        bool doubleHeight;
    } cases[] = {
        {0, false, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 64, false},
        {1, false, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 64, false},
        {2, false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 64, false},
        {3, true, 0, 0, 0, 64, false},
        {4, true, 0, 0, 0, 128, true},
        {6, true, 0, 0, 0, 64, false},
        {7, true, 0x8C00, 0, 0, 64, false},
        {8, true, 0x8C00, 0, 0, 128, true},
        {9, true, 0x8C02, 0, 0, 64, false},
        {10, true, 0x8C01, 0, 0, 64, false},
        {11, true, 0x8C03, 0, 0, 64, false},
        {13, false, 0, 0, 0, 64, false},
    };
    for (const Case& c : cases) {
        wren::TextureFileHeader header;
        header.width = 32;
        header.height = 64;
        header.format = c.format;
        header.dataSize = 1024;
        const TextureSurface::UploadPlan plan = TextureSurface::uploadPlan(header);
        EXPECT_EQ(plan.compressed, c.compressed) << c.format;
        EXPECT_EQ(plan.internalFormat, c.internalFormat) << c.format;
        EXPECT_EQ(plan.format, c.format2) << c.format;
        EXPECT_EQ(plan.type, c.type) << c.format;
        EXPECT_EQ(plan.width, 32) << c.format;
        EXPECT_EQ(plan.height, c.height) << c.format;
        // The image size is checked for compressed formats only, where it must be the header's
        // data size unchanged.
        if (c.compressed) {
            EXPECT_EQ(plan.imageSize, 1024) << c.format;
        }
        EXPECT_EQ(TextureSurface::isDoubleHeightFormat(c.format), c.doubleHeight) << c.format;
    }

    // Without the format on this GL the name exists but holds no image.
    ASSERT_TRUE(folders_.writeBundle("tex/pvr.tex", rawTexture(8, 64, 8, Bytes(512, 0))));
    TextureSurface surface("tex/pvr.tex");
    // load() reports success here even if GL turns the compressed data down: the result tells that
    // the file was read and accepted, not that the texture holds an image.
    EXPECT_TRUE(surface.load());
    EXPECT_NE(surface.getTextureId(), 0u);
    EXPECT_TRUE(surface.isDoubleHeight());
    // A rejected format may leave GL errors behind. They are read until none is left, so that
    // another test's glGetError() check does not pick them up.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// A picture is opaque when every texel's alpha is full, for the formats that carry
// alpha; RGB always is; compressed and short data never count as opaque.
TEST_F(TextureSurfaceTest, OpaqueTexelsByFormat) {
    // An RGBA4444 texel is two bytes with the alpha in the low four bits of the first. In the full
    // row the first bytes are 0xFF and 0x0F, so both alphas are 15; with 0x0E the second is 14 and
    // the picture is not opaque.
    const struct Case {
        const char* what;
        uint32_t format;
        Bytes texels;
        uint32_t dataSize;  // 0: the texels' size
        bool opaque;
    } cases[] = {
        {"RGBA all full", 0, {1, 2, 3, 255, 4, 5, 6, 255}, 0, true},
        {"RGBA one short of full", 0, {1, 2, 3, 255, 4, 5, 6, 254}, 0, false},
        {"RGBA clear", 0, {0, 0, 0, 0, 0, 0, 0, 0}, 0, false},
        {"RGBA shorter than its header", 0, {1, 2, 3, 255, 4, 5, 6, 255}, 4, false},
        {"RGBA4444 full", 1, {0xFF, 0x0F, 0x0F, 0x00}, 0, true},
        {"RGBA4444 one alpha short", 1, {0xFF, 0x0F, 0x0E, 0x00}, 0, false},
        {"RGB", 2, {1, 2, 3, 4, 5, 6}, 0, true},
        {"compressed", 3, {0, 0, 0, 0, 0, 0, 0, 0}, 0, false},
    };
    for (const Case& c : cases) {
        wren::TextureFileHeader header;
        header.width = 2;
        header.height = 1;
        header.format = c.format;
        // The row that sets 4 describes two RGBA texels, which need 8 bytes, but declares room for
        // one. The second alpha lies beyond the declared data, so the answer is no although the
        // byte there is 255.
        header.dataSize = c.dataSize ? c.dataSize : uint32_t(c.texels.size());
        EXPECT_EQ(TextureSurface::opaqueTexels(header, c.texels.data()), c.opaque) << c.what;
    }
    wren::TextureFileHeader rgb;
    rgb.width = 1;
    rgb.height = 1;
    rgb.format = 2;
    rgb.dataSize = 3;
    // RGB is otherwise opaque whatever its bytes are, so this shows that the null check comes
    // before the format's answer.
    EXPECT_FALSE(TextureSurface::opaqueTexels(rgb, nullptr)) << "no texels";

    // The uploaded surface keeps the answer.
    ASSERT_TRUE(folders_.writeBundle("tex/solid.tex", rawTexture(1, 1, 0, Bytes{9, 9, 9, 255})));
    TextureSurface solid("tex/solid.tex");
    ASSERT_TRUE(solid.load());
    EXPECT_TRUE(solid.isOpaque());
    ASSERT_TRUE(folders_.writeBundle("tex/glass.tex", rawTexture(1, 1, 0, Bytes{9, 9, 9, 200})));
    TextureSurface glass("tex/glass.tex");
    ASSERT_TRUE(glass.load());
    EXPECT_FALSE(glass.isOpaque());
}

TEST_F(TextureSurfaceTest, RawHeadersMustAgreeWithTheirFormatAndTheFile) {
    // For formats with a known texel size, width * height * bytes per texel must equal the data
    // size, and that must equal the bytes in the file: 3 x 1 RGB needs 9. The wrapping row has
    // 65535 * 65535 * 4 = 17179344900, which cut to 32 bits is exactly the 4294443012 it declares,
    // so only a 64-bit product refuses it. Compressed and unknown formats are held to the file's
    // size alone.
    struct Case {
        const char* name;
        uint16_t width, height;
        uint32_t format;
        uint32_t dataSize;
        uint64_t bytesInFile;
        bool valid;
    } cases[] = {
        {"2 x 2 RGBA", 2, 2, 0, 16, 16, true},
        {"3 x 1 RGB", 3, 1, 2, 9, 9, true},
        {"2 x 2 RGBA4444", 2, 2, 1, 8, 8, true},
        {"too few texels for the size", 2, 2, 0, 12, 12, false},
        {"more texels than the size", 2, 2, 0, 20, 20, false},
        {"data size beyond the file", 2, 2, 0, 16, 10, false},
        {"bytes after the texels", 2, 2, 0, 16, 20, false},
        {"a product that wraps in 32 bits", 65535, 65535, 0, 4294443012u, 4294443012u, false},
        {"largest data size", 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, false},
        {"compressed: only the file decides", 64, 64, 7, 2048, 2048, true},
        {"compressed beyond the file", 64, 64, 7, 2048, 100, false},
        {"engine texture in a file", 2, 2, 12, 16, 16, false},
        {"unknown format", 2, 2, 40, 5, 5, true},
    };
    for (const Case& c : cases) {
        wren::TextureFileHeader header;
        header.width = c.width;
        header.height = c.height;
        header.format = c.format;
        header.dataSize = c.dataSize;
        header.magic = wren::TextureFileHeader::kMagic;
        // Reset for each row, so a reason left by an earlier refusal cannot pass for this one's.
        const char* why = nullptr;
        EXPECT_EQ(TextureSurface::validRawHeader(header, c.bytesInFile, &why), c.valid) << c.name;
        if (!c.valid) {
            EXPECT_NE(why, nullptr) << c.name;
        }
    }

    // A refused file leaves the surface empty, and says so.
    Bytes shortTexels(12, 7);
    // Twelve bytes are three RGBA texels, while the 2 x 2 header calls for 16 bytes.
    std::string file = rawTexture(2, 2, 0, shortTexels);
    ASSERT_TRUE(folders_.writeBundle("tex/short.tex", file));
    TextureSurface surface("tex/short.tex");
    const std::string log = capturedStderr([&] { EXPECT_FALSE(surface.load()); });
    EXPECT_NE(log.find("texture file tex/short.tex refused"), std::string::npos) << log;
    EXPECT_EQ(surface.getTextureId(), 0u);
    EXPECT_FALSE(surface.hasTexels());
}

TEST_F(TextureSurfaceTest, FilesThatAreNotTexturesGiveNoTexture) {
    // The cut PNG keeps 40 bytes: the 8-byte signature, the whole 25-byte IHDR chunk and 7 bytes
    // of the next chunk. Its size is therefore known, but no image data follows.
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
        const char* logged;
    } cases[] = {
        {"missing", "", "texture file missing or empty: tex/x"},
        {"sixteen bytes, wrong magic", rawTexture(0, 0, 0, {}, 0x12345678), "could not be decoded"},
        {"short", "abc", "could not be decoded"},
        {"cut PNG", test::solidPng(4, 4, 1, 2, 3).substr(0, 40), "could not be decoded"},
    };
    for (const Case& c : cases) {
        // All rows use the same file name, so the previous row's file has to go or the missing
        // case would find one.
        folders_.clear();
        if (!c.bytes.empty()) {
            ASSERT_TRUE(folders_.writeBundle("tex/x", c.bytes));
        }
        TextureSurface surface("tex/x");
        const std::string log = capturedStderr([&] { EXPECT_FALSE(surface.load()) << c.name; });
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(surface.getTextureId(), 0u) << c.name;
        // With nothing decoded there is nothing to upload, and upload() must say so and not create
        // an empty texture.
        EXPECT_FALSE(surface.upload()) << c.name;
    }
}

// A texture named through a link in the writable folder that leads out of the
// program's folders decodes nothing (the texture manager loads every texture it hands
// out this way); one through a link that stays inside decodes.
TEST_F(TextureSurfaceTest, TexturesThroughLinksOutGiveNoTexture) {
    wren::test::TempDir outside;
    const std::string png = test::solidPng(2, 2, 255, 255, 255);
    ASSERT_TRUE(outside.write("tex/white.png", png));
    // The same picture lies inside and outside, so a row's result depends on the path alone and
    // not on the bytes.
    ASSERT_TRUE(folders_.writeWritable("mine/white.png", png));
    const std::string w = folders_.writable();
    // Two ways out are covered, a linked folder with an ordinary file name below it and a linked
    // file. The third link has a relative target, which is resolved from the folder the link is in
    // and so stays inside.
    ASSERT_EQ(symlink(outside.file("tex").c_str(), (w + "/linked").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("tex/white.png").c_str(), (w + "/out.png").c_str()), 0);
    ASSERT_EQ(symlink("mine/white.png", (w + "/in.png").c_str()), 0);
    struct Row {
        const char* name;
        bool decodes;
    } rows[] = {
        {"linked/white.png", false},
        {"out.png", false},
        {"in.png", true},
        {"mine/white.png", true},
    };
    for (const Row& row : rows) {
        TextureSurface surface(row.name);
        bool loaded = false;
        testing::internal::CaptureStdout();
        capturedStderr([&] { loaded = surface.load(); });
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, row.decodes) << row.name;
        // A loaded surface has normally traded its texels for a GL name, so either one counts as
        // decoded. A refused surface must have neither.
        EXPECT_EQ(surface.hasTexels() || surface.getTextureId() != 0, row.decodes) << row.name;
    }
}

TEST_F(TextureSurfaceTest, PngDecodesToPremultipliedRgbaOrToRgb) {
    auto png = [](int colorType, int bitDepth, Bytes pixels, int width = 1) {
        PngSpec spec;
        spec.width = width;
        spec.colorType = colorType;
        spec.bitDepth = bitDepth;
        spec.pixels = std::move(pixels);
        return spec;
    };
    // Colours are scaled by (alpha + 1) / 256 and rounded down: with alpha 128, 200 * 129 / 256
    // gives 100, 100 gives 50 and 50 gives 25. Alpha 255 multiplies by 256 / 256 and changes
    // nothing. 16-bit channels keep their high byte, so 0x1234 becomes 0x12. The 1-bit row's 0x80
    // holds a set pixel and then a clear one, and the set one expands to 255.
    struct Case {
        const char* name;
        PngSpec spec;
        uint32_t format;
        Bytes first;  // the first pixel's bytes as decoded
    } cases[] = {
        {"half-transparent RGBA", png(PNG_COLOR_TYPE_RGB_ALPHA, 8, {200, 100, 50, 128}), 0, {100, 50, 25, 128}},
        {"opaque RGBA keeps its colour", png(PNG_COLOR_TYPE_RGB_ALPHA, 8, {200, 100, 50, 255}), 0, {200, 100, 50, 255}},
        {"RGB", png(PNG_COLOR_TYPE_RGB, 8, {9, 8, 7}), 2, {9, 8, 7}},
        {"16-bit RGBA to 8 bits", png(PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF}), 0,
         {0x12, 0x56, 0x9A, 0xFF}},
        {"grey to RGB", png(PNG_COLOR_TYPE_GRAY, 8, {77}), 2, {77, 77, 77}},
        {"grey and alpha to RGBA", png(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 255}), 0, {200, 200, 200, 255}},
        {"1-bit grey expanded", png(PNG_COLOR_TYPE_GRAY, 1, {0x80}, 2), 2, {255, 255, 255}},
    };
    for (Case& c : cases) {
        const Bytes bytes = wren::test::makePng(c.spec);
        ASSERT_FALSE(bytes.empty()) << c.name;
        // The surface only receives the decoded data; no file of this name is read.
        TextureSurface surface("decoded");
        ImageCodec& codec = pngCodec();
        ASSERT_TRUE(codec.decode(bytes.data(), bytes.size(), &surface)) << c.name;
        EXPECT_EQ(surface.header().format, c.format) << c.name;
        EXPECT_EQ(surface.getWidth(), uint32_t(c.spec.width)) << c.name;
        ASSERT_TRUE(surface.hasTexels()) << c.name;
        // The length of the expected bytes follows the format, 4 for RGBA and 3 for RGB.
        EXPECT_EQ(Bytes(surface.texels(), surface.texels() + c.first.size()), c.first) << c.name;
    }

    // Grey with a transparent shade, and a palette with transparency, become RGBA.
    PngSpec grey = png(PNG_COLOR_TYPE_GRAY, 8, {5, 9}, 2);
    PngSpec palette = png(PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, 2);
    palette.palette = {{255, 0, 0}, {0, 0, 255}};
    palette.paletteAlpha = {0, 255};
    Bytes greyBytes = wren::test::makePng(grey);
    {
        // tRNS for a grey image names one grey level; the writer's helper takes palettes
        // only, so the chunk is spliced in by hand after IHDR (8 + 25 bytes).
        Bytes trns = {0, 0, 0, 2, 't', 'R', 'N', 'S', 0, 5};
        // A PNG chunk's CRC covers its type and data but not its length field, so it starts at
        // byte 4 and takes 4 + 2 bytes. It is then appended with the highest byte first, as PNG
        // stores its numbers.
        const uLong crc = crc32(crc32(0L, nullptr, 0), trns.data() + 4, 6);
        for (int shift = 24; shift >= 0; shift -= 8) trns.push_back(uint8_t(crc >> shift));
        greyBytes.insert(greyBytes.begin() + 33, trns.begin(), trns.end());
    }
    struct Transparent {
        const char* name;
        Bytes bytes;
        Bytes pixels;
    } transparent[] = {
        {"grey with tRNS", greyBytes, {0, 0, 0, 0, 9, 9, 9, 255}},
        {"palette with tRNS", wren::test::makePng(palette), {0, 0, 0, 0, 0, 0, 255, 255}},
    };
    // Both images are two pixels wide, hence 8 bytes. The transparent pixel loses its colour when
    // premultiplied: red 255 with alpha 0 gives 255 * 1 / 256, which rounds down to 0.
    for (const Transparent& t : transparent) {
        TextureSurface surface("decoded");
        ImageCodec& codec = pngCodec();
        ASSERT_TRUE(codec.decode(t.bytes.data(), t.bytes.size(), &surface)) << t.name;
        EXPECT_EQ(surface.header().format, 0u) << t.name;
        EXPECT_EQ(Bytes(surface.texels(), surface.texels() + 8), t.pixels) << t.name;
    }
}

TEST_F(TextureSurfaceTest, PngErrorsDecodeNothing) {
    const std::string good = test::solidPng(3, 3, 10, 20, 30);
    // A well-formed one-row image, one pixel wider than the limit, so nothing but its size can be
    // the reason for the refusal. Grey at one byte per pixel keeps it small.
    PngSpec huge;
    huge.width = int(PngCodec::kMaxSide) + 1;
    huge.colorType = PNG_COLOR_TYPE_GRAY;
    huge.pixels = Bytes(size_t(huge.width), 0);
    const Bytes tooWide = wren::test::makePng(huge);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"signature only", good.substr(0, 8)},
        {"cut inside the image data", good.substr(0, good.size() - 20)},
        {"not a PNG", std::string(64, 'x')},
        {"wider than any texture", test::text(tooWide)},
    };
    ImageCodec& codec = pngCodec();
    for (const Case& c : cases) {
        TextureSurface surface("decoded");
        EXPECT_FALSE(codec.decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &surface))
            << c.name;
        // This matters most for the file cut inside its image data: its header is sound, and the
        // memory set up for the rows must not be left behind as if it were a picture.
        EXPECT_FALSE(surface.hasTexels()) << c.name;
    }
}

TEST_F(TextureSurfaceTest, InterlacedPngDecodesLikeAPlainOne) {
    // PNG interlacing spreads pixels over an 8 x 8 pattern in seven passes. A side of 9 fills all
    // the passes and starts the pattern again in the last row and column.
    PngSpec spec;
    spec.width = 9;
    spec.height = 9;
    // Red is the pixel's index and so differs for all 81 pixels, which makes a misplaced one show.
    // Green reaches 160 at most and fits its byte, and alpha 255 means premultiplying changes
    // nothing.
    for (int i = 0; i < 81; ++i) spec.pixels.insert(spec.pixels.end(), {uint8_t(i), uint8_t(2 * i), 7, 255});
    const Bytes plain = wren::test::makePng(spec);
    spec.interlaced = true;
    const Bytes interlaced = wren::test::makePng(spec);
    TextureSurface a("a");
    TextureSurface b("b");
    ImageCodec& codec = pngCodec();
    ASSERT_TRUE(codec.decode(plain.data(), plain.size(), &a));
    ASSERT_TRUE(codec.decode(interlaced.data(), interlaced.size(), &b));
    EXPECT_EQ(Bytes(a.texels(), a.texels() + 81 * 4), Bytes(b.texels(), b.texels() + 81 * 4));
}

// Every colour byte becomes c * (a + 1) / 256 and the alpha stays, whether the rows
// arrive whole or pass by pass, and whatever the row's width (pixels are premultiplied
// several at a time, the rest one by one).
TEST_F(TextureSurfaceTest, PngPremultipliesEveryPixelOnce) {
    // The values sit at the edges of the formula: for colour 255, alpha 0 gives 0, 127 gives 127,
    // 254 gives 254 and 255 gives 255.
    const uint8_t alphas[] = {0, 1, 2, 127, 128, 129, 200, 254, 255};
    const uint8_t colours[] = {0, 1, 127, 128, 255, 77, 254};
    struct Case {
        int width;
        int height;
        bool interlaced;
    } cases[] = {{1, 1, false}, {3, 2, false}, {4, 1, false}, {9, 7, false}, {9, 7, true}, {17, 5, true}};
    ImageCodec& codec = pngCodec();
    for (const Case& c : cases) {
        PngSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.interlaced = c.interlaced;
        // The red values repeat after 7 pixels and the alphas after 9. These lengths share no
        // factor, so the 63 pixels of the 9 x 7 images pair every colour in the table with every
        // alpha.
        for (int i = 0; i < c.width * c.height; ++i) {
            spec.pixels.insert(spec.pixels.end(), {colours[i % 7], colours[(i + 3) % 7], colours[(i / 7 + 5) % 7],
                                                   alphas[i % 9]});
        }
        const Bytes bytes = wren::test::makePng(spec);
        TextureSurface surface("decoded");
        ASSERT_TRUE(codec.decode(bytes.data(), bytes.size(), &surface)) << c.width << "x" << c.height;
        ASSERT_EQ(surface.header().format, 0u);
        const uint8_t* texels = surface.texels();
        for (size_t i = 0; i < spec.pixels.size(); ++i) {
            const uint8_t in = spec.pixels[i];
            // Setting the two low bits leads from any byte of a pixel to its alpha: bytes 4 to 7
            // all give 7. The alpha is taken from the input, so a second pass over a pixel would
            // show: 200 at alpha 128 must be 100, and twice scaled it would be 50.
            const unsigned alpha = spec.pixels[i | 3];
            const uint8_t expected = (i % 4 == 3) ? in : uint8_t(in * (alpha + 1) >> 8);
            ASSERT_EQ(texels[i], expected) << c.width << "x" << c.height << (c.interlaced ? " interlaced" : "")
                                           << ", byte " << i;
        }
    }
}

TEST_F(TextureSurfaceTest, WrapModesAndEngineTextures) {
    ASSERT_TRUE(folders_.writeBundle("tex/w.png", test::solidPng(2, 2, 1, 1, 1)));
    TextureSurface surface("tex/w.png");
    ASSERT_TRUE(surface.load());
    // In this table 1, 2 and 3 clamp, while 0, 4 and the out-of-range 9 repeat. S and T get
    // different codes in some rows, so that mixing up the two would show.
    struct Case {
        uint32_t s, t;
        GLint glS, glT;
    } cases[] = {
        {4, 2, GL_REPEAT, GL_CLAMP_TO_EDGE}, {0, 0, GL_REPEAT, GL_REPEAT}, {1, 3, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {9, 1, GL_REPEAT, GL_CLAMP_TO_EDGE},
    };
    for (const Case& c : cases) {
        // glGetTexParameteriv answers for the texture bound at the time, so the surface's own has
        // to be bound before its modes are set and read.
        wren::GL::bindTexture2D(surface.getTextureId());
        surface.setWrap(c.s, c.t);
        GLint s = 0;
        GLint t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
        EXPECT_EQ(s, c.glS) << c.s;
        EXPECT_EQ(t, c.glT) << c.t;
        uint32_t gotS = 0;
        uint32_t gotT = 0;
        surface.getWrap(&gotS, &gotT);
        // getWrap() returns the code that was passed in, even 9, and not the mode it was mapped
        // to.
        EXPECT_EQ(gotS, c.s);
        EXPECT_EQ(gotT, c.t);
    }

    // A wrapping surface never deletes the engine's texture.
    auto* engineTexture = new wren::Texture2D();
    const Bytes rgba(4 * 4 * 4, 200);
    ASSERT_TRUE(engineTexture->initWithData(rgba.data(), rgba.size(), wren::Texture2D::PixelFormat::RGBA8888, 4, 4,
                                            wren::Size(4, 4)));
    {
        // Made without a file name, the wrapper starts with the name WREN and wrap code 1 in both
        // directions, before any texture is attached.
        TextureSurface wrapper;
        EXPECT_EQ(wrapper.getName().str(), "WREN");
        uint32_t s = 0;
        uint32_t t = 0;
        wrapper.getWrap(&s, &t);
        EXPECT_EQ(s, 1u);
        EXPECT_EQ(t, 1u);
        wrapper.attachTexture(engineTexture);
        EXPECT_EQ(wrapper.getTextureId(), engineTexture->getName());
        EXPECT_EQ(wrapper.getWidth(), 4u);
        EXPECT_EQ(wrapper.header().format, uint32_t(TEX_ENGINE));
        wrapper.unload();
        // Unlike a surface that loaded its own file, this one keeps its GL name through unload().
        EXPECT_EQ(wrapper.getTextureId(), engineTexture->getName());
    }
    // The wrapper's destructor has run at the end of the block above, so this covers destruction
    // as well as unload().
    EXPECT_TRUE(glIsTexture(engineTexture->getName()));
    engineTexture->release();
}

}  // namespace
}  // namespace kestrel
