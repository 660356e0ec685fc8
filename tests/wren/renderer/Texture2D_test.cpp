/*
 * Checks how a texture object turns pixel data into GL texels. The first tests run without a GL
 * context: they cover the pixel format table, the CPU conversions between formats, the unpack
 * alignment and the arguments refused before any GL call. The rest use a fixture that uploads to a
 * headless context, draws the texture over the whole surface with a small program of its own and
 * reads pixels back, so decoding, premultiplying, conversion and upload are judged together. The
 * default pixel format, the PVR alpha setting and the GPU capabilities are process-wide state, so
 * a test that changes one has to see it restored.
 */
#include "wren/renderer/Texture2D.h"

#include "tests/support/HeadlessGL.h"
#include "tests/wren/platform/ImageFixtures.h"
#include "wren/base/Configuration.h"
#include "wren/platform/Image.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLStateCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace wren {
namespace {

using test::Bytes;
using test::Color;
using PF = Texture2D::PixelFormat;

// ---- the table and the conversions (no GL) -----------------------------------------

TEST(Texture2DTest, PixelFormatTable) {
    struct Case {
        PF format;
        bool listed;
        int bpp;
        bool compressed;
        bool alpha;
    };
    // Formats with listed set to false must give a null lookup; their remaining columns are
    // fillers that are not compared. A8 is listed with alpha false although it stores nothing but
    // alpha, so the flag cannot be read as "has an alpha channel".
    const Case cases[] = {
        {PF::NONE, false, 0, false, false},      {PF::AUTO, false, 0, false, false},
        {PF::BGRA8888, true, 32, false, true},   {PF::RGBA8888, true, 32, false, true},
        {PF::RGB888, true, 24, false, false},    {PF::RGB565, true, 16, false, false},
        {PF::A8, true, 8, false, false},         {PF::I8, true, 8, false, false},
        {PF::AI88, true, 16, false, true},       {PF::RGBA4444, true, 16, false, true},
        {PF::RGB5A1, true, 16, false, true},     {PF::PVRTC4, true, 4, true, false},
        {PF::PVRTC4A, true, 4, true, true},      {PF::PVRTC2, true, 2, true, false},
        {PF::PVRTC2A, true, 2, true, true},      {PF::ETC, false, 0, false, false},
        {PF::S3TC_DXT1, false, 0, false, false}, {PF::ATC_INTERPOLATED_ALPHA, false, 0, false, false},
        {PF(21), false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        const auto* info = Texture2D::findPixelFormatInfo(c.format);
        // The assertion has to end the test on a mismatch: a listed format without an entry would
        // otherwise reach the field checks through a null pointer. An unlisted format with no
        // entry passes here and is skipped on the next line.
        ASSERT_EQ(info != nullptr, c.listed);
        if (!info) continue;
        EXPECT_EQ(info->bpp, c.bpp);
        EXPECT_EQ(info->compressed, c.compressed);
        EXPECT_EQ(info->alpha, c.alpha);
    }
    // 13 is the number of rows above marked as listed, so an entry added to the map without a row
    // here fails the test.
    EXPECT_EQ(Texture2D::getPixelFormatInfoMap().size(), 13u);
    EXPECT_EQ(Texture2D::findPixelFormatInfo(PF::BGRA8888)->internalFormat, 0x80E1u);
    EXPECT_EQ(Texture2D::findPixelFormatInfo(PF::PVRTC4)->format, static_cast<GLenum>(-1));
}

// Converts one texel; the output bytes, or empty when the pair is passed through.
Bytes convert(PF from, const Bytes& texel, PF to, PF* result = nullptr) {
    // The converter reports its result through the output pointer. When that equals the input
    // pointer nothing was allocated, and the returned format and length must be those of the
    // source. Otherwise it is a new malloc buffer which the caller frees, as done below once the
    // bytes are copied.
    unsigned char* out = nullptr;
    int64_t outLen = 0;
    const PF got = Texture2D::convertDataToFormat(texel.data(), int64_t(texel.size()), from, to, &out, &outLen);
    if (result) *result = got;
    // Compare the pointers before freeing: in the pass-through case the buffer belongs to the
    // caller's vector, and freeing it would corrupt the heap.
    if (out == texel.data()) {
        EXPECT_EQ(got, from);
        EXPECT_EQ(outLen, int64_t(texel.size()));
        return {};
    }
    Bytes bytes(out, out + outLen);
    std::free(out);
    EXPECT_EQ(got, to);
    return bytes;
}

// Packs a 16-bit texel in the byte order of the machine, which is how GL reads packed 16-bit
// formats. Spelling the two bytes out in the table would tie the expectations to one endianness.
Bytes word(uint16_t w) {
    Bytes b(2);
    std::memcpy(b.data(), &w, 2);
    return b;
}

// Each row converts a single texel, and packed channels keep their top bits. For (200, 100, 50,
// 128) in RGBA4444, shifting right by 4 gives 12, 6, 3 and 8, hence 0xC638. In RGB5A1 the colours
// shift by 3 to 25, 12 and 6, and alpha keeps its top bit, so 128 gives 1 while 100 gives 0.
// Sources without alpha come out opaque.
TEST(Texture2DTest, ConversionTable) {
    struct Case {
        const char* name;
        PF from;
        Bytes texel;
        PF to;
        Bytes expected;  // empty: passed through unchanged
    };
    const Bytes white = {255, 255, 255, 255};
    const Bytes pixel = {200, 100, 50, 128};
    // Luminance is rounded down after 500 is added: pure red gives (299 x 255 + 500) / 1000 = 76.
    // The weights add up to 1000, so white stays at 255 rather than losing a step.
    const Case cases[] = {
        {"opaque white to RGBA4444", PF::RGBA8888, white, PF::RGBA4444, word(0xFFFF)},
        {"opaque white to RGB5A1", PF::RGBA8888, white, PF::RGB5A1, word(0xFFFF)},
        {"opaque white to RGB565", PF::RGBA8888, white, PF::RGB565, word(0xFFFF)},
        {"opaque white to I8", PF::RGBA8888, white, PF::I8, {255}},
        {"RGBA8888 to RGBA4444", PF::RGBA8888, pixel, PF::RGBA4444, word(0xC638)},
        {"RGBA8888 to RGB5A1", PF::RGBA8888, pixel, PF::RGB5A1, word((25 << 11) | (12 << 6) | (6 << 1) | 1)},
        {"RGBA8888 to RGB565", PF::RGBA8888, pixel, PF::RGB565, word((25 << 11) | (25 << 5) | 6)},
        // (299 x 200 + 587 x 100 + 114 x 50 + 500) / 1000 = 124
        {"RGBA8888 to I8", PF::RGBA8888, pixel, PF::I8, {124}},
        {"RGBA8888 to A8", PF::RGBA8888, pixel, PF::A8, {128}},
        {"RGBA8888 to AI88", PF::RGBA8888, pixel, PF::AI88, {124, 128}},
        {"RGBA8888 to RGB888", PF::RGBA8888, pixel, PF::RGB888, {200, 100, 50}},
        {"pure red RGB888 to I8", PF::RGB888, {255, 0, 0}, PF::I8, {76}},
        {"RGB888 to RGBA8888", PF::RGB888, {1, 2, 3}, PF::RGBA8888, {1, 2, 3, 255}},
        {"RGB888 to AI88", PF::RGB888, {255, 0, 0}, PF::AI88, {76, 255}},
        {"RGB888 to RGBA4444", PF::RGB888, {200, 100, 50}, PF::RGBA4444, word(0xC63F)},
        {"RGB888 to RGB5A1", PF::RGB888, {200, 100, 50}, PF::RGB5A1, word((25 << 11) | (12 << 6) | (6 << 1) | 1)},
        {"RGB888 to A8 is not converted", PF::RGB888, {1, 2, 3}, PF::A8, {}},
        {"I8 to RGBA8888", PF::I8, {200}, PF::RGBA8888, {200, 200, 200, 255}},
        {"I8 to RGB888", PF::I8, {200}, PF::RGB888, {200, 200, 200}},
        {"I8 to RGB565", PF::I8, {200}, PF::RGB565, word((25 << 11) | (50 << 5) | 25)},
        {"I8 to AI88", PF::I8, {200}, PF::AI88, {200, 255}},
        {"I8 to RGBA4444", PF::I8, {200}, PF::RGBA4444, word(0xCCCF)},
        {"I8 to RGB5A1", PF::I8, {200}, PF::RGB5A1, word((25 << 11) | (25 << 6) | (25 << 1) | 1)},
        {"I8 to A8 is not converted", PF::I8, {200}, PF::A8, {}},
        {"AI88 to RGBA8888", PF::AI88, {200, 100}, PF::RGBA8888, {200, 200, 200, 100}},
        {"AI88 to A8", PF::AI88, {200, 100}, PF::A8, {100}},
        {"AI88 to I8", PF::AI88, {200, 100}, PF::I8, {200}},
        {"AI88 to RGBA4444", PF::AI88, {200, 100}, PF::RGBA4444, word(0xCCC6)},
        {"AI88 to RGB5A1", PF::AI88, {200, 100}, PF::RGB5A1, word((25 << 11) | (25 << 6) | (25 << 1) | 0)},
        {"same format", PF::RGBA8888, pixel, PF::RGBA8888, {}},
        {"AUTO target", PF::RGBA8888, pixel, PF::AUTO, {}},
        {"RGB565 source is never converted", PF::RGB565, {1, 2}, PF::RGBA8888, {}},
        {"to a compressed format", PF::RGBA8888, pixel, PF::PVRTC4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result stands for a pass-through, and the helper has then already checked that
        // format and length are unchanged.
        EXPECT_EQ(convert(c.from, c.texel, c.to), c.expected);
    }
}

// The texel count is the byte length divided by the source texel size, rounded down: 7 / 3 = 2
// texels, so 8 bytes come out and the trailing 70 is neither read as a texel nor copied.
TEST(Texture2DTest, ConversionCountsWholeSourceTexels) {
    const Bytes twoAndABit = {10, 20, 30, 40, 50, 60, 70};  // two RGB888 texels and a stray byte
    EXPECT_EQ(convert(PF::RGB888, twoAndABit, PF::RGBA8888), (Bytes{10, 20, 30, 255, 40, 50, 60, 255}));
}

// The result is the largest of 8, 4, 2 and 1 that divides the row's byte count: 12 is not a
// multiple of 8 but is one of 4, and 6 only reaches 2. A larger alignment would make GL step past
// the end of each tightly packed row.
TEST(Texture2DTest, UnpackAlignmentFromRowBytes) {
    EXPECT_EQ(Texture2D::unpackAlignmentForRow(9), 1);   // 3 x 1 RGB888
    EXPECT_EQ(Texture2D::unpackAlignmentForRow(8), 8);   // 2 x 1 RGBA8888
    EXPECT_EQ(Texture2D::unpackAlignmentForRow(12), 4);
    EXPECT_EQ(Texture2D::unpackAlignmentForRow(6), 2);
}

// This is a plain test without the GL fixture, so each refusal has to come from the argument
// checks. In order: no levels, a format that is not concrete, a format without a table entry, a
// zero width, too few bytes and a null image.
TEST(Texture2DTest, RefusalsThatNeverTouchGL) {
    const Bytes texels(64, 1);
    // The level structure holds a non-const pointer, hence the cast. 64 bytes is exactly 4 x 4
    // texels of 4 bytes, so the data size is not what makes the next four calls fail.
    MipmapInfo level{const_cast<unsigned char*>(texels.data()), 64};
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithMipmaps(&level, 0, PF::RGBA8888, 4, 4));
    EXPECT_FALSE(texture->initWithMipmaps(&level, 1, PF::AUTO, 4, 4));
    EXPECT_FALSE(texture->initWithMipmaps(&level, 1, PF::S3TC_DXT1, 4, 4));
    EXPECT_FALSE(texture->initWithMipmaps(&level, 1, PF::RGBA8888, 0, 4));
    // 64 bytes cannot hold 8 x 8 texels of 4 bytes: GL would read past them.
    EXPECT_FALSE(texture->initWithData(texels.data(), 64, PF::RGBA8888, 8, 8, Size(8, 8)));
    EXPECT_FALSE(texture->initWithImage(nullptr));
    EXPECT_EQ(texture->getName(), 0u);
    // Textures and images are reference counted: new gives the test one reference and release
    // drops it. They are not to be deleted directly.
    texture->release();
}

// ---- uploads on the shared headless context ----------------------------------------

// Draws a texture over the whole surface with a program of the test's own, so what is
// read back is what the GL samples from it.
class TextureUploadTest : public test::GLTest {
protected:
    // Reads the GPU capabilities, then saves both process-wide texture settings before changing
    // the default format. With RGBA8888 as the default, an image loaded without a requested format
    // keeps its channels at full depth, whatever an earlier test had set.
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped()) return;
        Configuration::getInstance()->gatherGPUInfo();
        savedDefault_ = Texture2D::getDefaultAlphaPixelFormat();
        savedPvr_ = Texture2D::getPVRImagesHavePremultipliedAlpha();
        Texture2D::setDefaultAlphaPixelFormat(PF::RGBA8888);
        program_ = buildProgram();
        ASSERT_NE(program_, 0u);
    }
    // GL only marks a program for deletion while it is current, so switching to program 0
    // afterwards is what lets it go. The state cache is invalidated last because the raw GL calls
    // in these tests bypass it, and GL may hand out a deleted name again.
    void TearDown() override {
        if (program_) glDeleteProgram(program_);
        GL::useProgram(0);
        Texture2D::setDefaultAlphaPixelFormat(savedDefault_);
        Texture2D::PVRImagesHavePremultipliedAlpha(savedPvr_);
        GL::invalidateStateCache();
    }

    // Returns 0 when compilation fails, after deleting the shader. GL never uses 0 as a shader
    // name, so callers can test the result directly.
    static GLuint compile(GLenum type, const char* source) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    // Builds the sampling program, or returns 0 so that the assertion in SetUp stops the test. The
    // vertex shader maps positions from -1..1 to texture coordinates 0..1: -1 x 0.5 + 0.5 = 0.
    static GLuint buildProgram() {
        const GLuint vs = compile(GL_VERTEX_SHADER,
                                  "attribute vec2 a_pos;\n"
                                  "varying vec2 v_uv;\n"
                                  "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }\n");
        const GLuint fs = compile(GL_FRAGMENT_SHADER,
                                  "precision mediump float;\n"
                                  "uniform sampler2D u_tex;\n"
                                  "varying vec2 v_uv;\n"
                                  "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n");
        if (!vs || !fs) return 0;
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Attribute locations take effect at link time, so this must come before glLinkProgram.
        // Drawing feeds the positions through location 0.
        glBindAttribLocation(program, 0, "a_pos");
        glLinkProgram(program);
        // An attached shader is only marked for deletion, so the program keeps working and the
        // shaders disappear together with it.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }

    // Texel row 0 lands at the bottom of the surface (GL coordinates).
    void draw(Texture2D* texture) {
        static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // The vertex data lies in client memory. With a vertex buffer still bound, GL would take
        // the pointer for an offset into that buffer, and a non-zero vertex array object would not
        // accept a client pointer, so both are unbound first.
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::useProgram(program_);
        glUniform1i(glGetUniformLocation(program_, "u_tex"), 0);
        GL::bindTexture2D(texture->getName());
        // Source times one plus destination times zero replaces what was on the surface, alpha
        // included, so translucent texels are read back exactly as sampled.
        GL::blendFunc(GL_ONE, GL_ZERO);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The centre of one quarter of the surface: texel (tx, ty) of a 2 x 2 texture.
    Color texelOnScreen(int tx, int ty) { return rgbaAt(width() / 4 + tx * width() / 2, height() / 4 + ty * height() / 2); }

    // The caller owns the returned image and must release it. A failed decode is recorded but does
    // not stop the test, since a function that returns a value cannot use the fatal assertions.
    static Image* decode(const Bytes& bytes) {
        auto* image = new Image();
        EXPECT_TRUE(image->initWithImageData(bytes.data(), int64_t(bytes.size())));
        return image;
    }

    // 2 x 2: red, green / blue, half-transparent white.
    static Bytes quadrantPng() {
        // The fourth texel is the only one that is not opaque, so it shows premultiplying and each
        // format's treatment of alpha, while the other three keep their values.
        return test::makeRgbaPng(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
    }

    GLuint program_ = 0;
    // Process-wide settings as SetUp found them, put back by TearDown.
    PF savedDefault_ = PF::AUTO;
    bool savedPvr_ = false;
};

TEST_F(TextureUploadTest, PngTexelsReadBackAfterUpload) {
    Image* image = decode(quadrantPng());
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    EXPECT_EQ(texture->getPixelsWide(), 2);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_FALSE(texture->hasMipmaps());
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_TRUE(texture->getContentSizeInPixels().equals(Size(2, 2)));
    EXPECT_TRUE(texture->getContentSize().equals(Size(2, 2)));  // content scale factor 1
    EXPECT_EQ(texture->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgramCache::SHADER_NAME_POSITION_TEXTURE));
    // Nearest sampling keeps neighbouring texels from blending into the pixels read back, which
    // are compared exactly.
    texture->setAliasTexParameters();
    draw(texture);
    EXPECT_EQ(texelOnScreen(0, 0), (Color{255, 0, 0, 255}));
    EXPECT_EQ(texelOnScreen(1, 0), (Color{0, 255, 0, 255}));
    EXPECT_EQ(texelOnScreen(0, 1), (Color{0, 0, 255, 255}));
    EXPECT_EQ(texelOnScreen(1, 1), (Color{128, 128, 128, 128}));  // premultiplied: 255 x 129 >> 8
    EXPECT_EQ(texture->getDescription(),
              formatString("<Texture2D | Name = %u | Dimensions = 2 x 2 | Coordinates = (1.00, 1.00)>",
                           texture->getName()));
    texture->release();
    image->release();
}

// The expected colours include GL's expansion back to 8 bits. For RGB5A1, 128 >> 3 = 16 and 16 x
// 255 / 31 is about 132, while the alpha bit of 128 is set and returns as 255. The 6-bit green of
// RGB565 gives 32 x 255 / 63, about 130. Luminance formats repeat one value over red, green and
// blue, and A8 samples with black colour.
TEST_F(TextureUploadTest, ConvertedUploadsSampleTheConvertedTexels) {
    struct Case {
        const char* name;
        PF format;
        Color halfWhite;  // texel (1, 1) of the quadrant image
        Color red;        // texel (0, 0)
    };
    const Case cases[] = {
        // 4-bit channels come back as x 17: 128 >> 4 = 8 -> 136.
        {"RGBA4444", PF::RGBA4444, {136, 136, 136, 136}, {255, 0, 0, 255}},
        {"RGB5A1", PF::RGB5A1, {132, 132, 132, 255}, {255, 0, 0, 255}},
        {"RGB565", PF::RGB565, {132, 130, 132, 255}, {255, 0, 0, 255}},
        // Luminance of premultiplied (128, 128, 128) and of pure red (76).
        {"I8", PF::I8, {128, 128, 128, 255}, {76, 76, 76, 255}},
        {"AI88", PF::AI88, {128, 128, 128, 128}, {76, 76, 76, 255}},
        {"A8", PF::A8, {0, 0, 0, 128}, {0, 0, 0, 255}},
        {"RGB888", PF::RGB888, {128, 128, 128, 255}, {255, 0, 0, 255}},
    };
    // One decoded image serves all the cases, so an upload must leave the image's own texels as
    // they were; a conversion made in place would spoil the cases after it.
    Image* image = decode(quadrantPng());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithImage(image, c.format));
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        texture->setAliasTexParameters();
        draw(texture);
        const Color half = texelOnScreen(1, 1);
        const Color red = texelOnScreen(0, 0);
        // 5- and 6-bit expansions may round either way on the last bit.
        auto near = [](Color a, Color b) {
            return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 &&
                   std::abs(a.a - b.a) <= 1;
        };
        EXPECT_TRUE(near(half, c.halfWhite)) << half;
        EXPECT_TRUE(near(red, c.red)) << red;
        texture->release();
    }
    // The process-wide default is what initWithImage(image) converts to.
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    // The image is the same as before and no format is passed, so the RGBA4444 result can only
    // come from the default set just above. TearDown restores that default.
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
    texture->release();
    image->release();
}

// The alignment is context state that outlasts the upload, so it can be queried afterwards. A
// 3-texel RGB888 row has 9 bytes and needs 1; a 2-texel RGBA8888 row has 8 and gets 8.
// Initialising the same object twice also shows that the value is set again for each upload.
TEST_F(TextureUploadTest, UnpackAlignmentFollowsTheRowSize) {
    const Bytes rgb(9, 200);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(rgb.data(), 9, PF::RGB888, 3, 1, Size(3, 1)));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
    const Bytes rgba(8, 200);
    ASSERT_TRUE(texture->initWithData(rgba.data(), 8, PF::RGBA8888, 2, 1, Size(2, 1)));
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    texture->release();
}

TEST_F(TextureUploadTest, MipmappedImagesUploadInTheirOwnFormat) {
    // A PVR file with three RGBA8888 levels: 4 x 4, 2 x 2, 1 x 1 (the last one padded to 2 x 2).
    Bytes pvr(52, 0);
    test::putLE32(pvr, 4, 4);
    test::putLE32(pvr, 8, 4);
    test::putLE32(pvr, 16, 0x12);
    // The data length covers all levels: 4 x 4 x 4 = 64 bytes, 2 x 2 x 4 = 16, and 16 again for
    // the padded last level. It must agree with the bytes appended below.
    test::putLE32(pvr, 20, 64 + 16 + 16);
    test::putText(pvr, 44, "PVR!");
    pvr.resize(52 + 64 + 16 + 16, 0x80);
    Image* image = decode(pvr);
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    Texture2D::PVRImagesHavePremultipliedAlpha(true);
    auto* texture = new Texture2D();
    // The requested RGBA4444 is deliberately different from the file's format: an image with
    // mipmaps is uploaded as it is, and the request is ignored.
    ASSERT_TRUE(texture->initWithImage(image, PF::RGBA4444));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    EXPECT_TRUE(texture->hasMipmaps());
    GLint minFilter = 0;
    // GL answers for the currently bound texture, so this query relies on the upload leaving the
    // new texture bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    texture->release();
    image->release();

    // A single-level PVR image takes the engine-wide PVR setting for its alpha.
    pvr.resize(52 + 64);
    // The length field has to shrink along with the file, so that it describes the 4 x 4 level
    // alone.
    test::putLE32(pvr, 20, 64);
    image = decode(pvr);
    // The setting matters only while the image cannot tell whether its alpha is premultiplied, so
    // this precondition is checked first. Each pass then creates a new texture, because the
    // setting is applied when the image is loaded.
    ASSERT_FALSE(image->isPremultipliedAlphaKnown());
    for (bool setting : {true, false}) {
        Texture2D::PVRImagesHavePremultipliedAlpha(setting);
        texture = new Texture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        EXPECT_EQ(texture->hasPremultipliedAlpha(), setting);
        texture->release();
    }
    image->release();
}

TEST_F(TextureUploadTest, FailedUploadsReportFalseAndKeepNoName) {
    // A record format without a table entry: nothing can be uploaded.
    const Bytes atc = test::packedFile(test::textureRecord(4, 4, 5, Bytes(8, 0)), false);
    Image* image = decode(atc);
    ASSERT_EQ(image->getRenderFormat(), PF::ATC_RGB);
    // The same object goes through all the failures below, so each one must also leave it fit for
    // another attempt.
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithImage(image));
    EXPECT_EQ(texture->getName(), 0u);
    image->release();

    // A format the GL does not know: the upload fails and the name goes.
    auto* conf = Configuration::getInstance();
    // Forcing the capability on gets the upload past the engine's own support check, so that GL is
    // the one to refuse it. The configuration is shared by the whole process, so the saved value
    // is put back afterwards.
    const bool pvrtc = conf->supportsPVRTC();
    conf->overrideCapability(Configuration::Capability::PVRTC, true);
    // 8 x 8 texels at 4 bits each take 32 bytes, so the size is right and only the format can be
    // refused. On a driver that has the extension the upload could succeed, so the check is
    // skipped there.
    const Bytes blocks(32, 0);
    if (!conf->checkForGLExtension("GL_IMG_texture_compression_pvrtc")) {
        EXPECT_FALSE(texture->initWithData(blocks.data(), 32, PF::PVRTC4A, 8, 8, Size(8, 8)));
        EXPECT_EQ(texture->getName(), 0u);
    }
    conf->overrideCapability(Configuration::Capability::PVRTC, pvrtc);

    // A texture that had a name loses it when a later upload fails.
    const Bytes rgba(16, 255);
    ASSERT_TRUE(texture->initWithData(rgba.data(), 16, PF::RGBA8888, 2, 2, Size(2, 2)));
    EXPECT_NE(texture->getName(), 0u);
    // The width is 1048576 texels. After the failure the name from the successful upload must be
    // gone too, rather than left pointing at the old texels.
    EXPECT_FALSE(texture->initWithData(nullptr, 0, PF::RGBA8888, 1 << 20, 1, Size(1 << 20, 1)));
    EXPECT_EQ(texture->getName(), 0u);

    // An image bigger than the device allows.
    const int tooWide = conf->getMaxTextureSize() + 1;
    // One row, one texel wider than the limit, at 4 bytes per texel. The image itself accepts this
    // size, so the refusal is the texture's.
    std::vector<unsigned char> row(size_t(tooWide) * 4, 255);
    image = new Image();
    ASSERT_TRUE(image->initWithRawData(row.data(), int64_t(row.size()), tooWide, 1, 8));
    EXPECT_FALSE(texture->initWithImage(image));
    image->release();
    texture->release();
}

TEST_F(TextureUploadTest, UpdateAndFilterParameters) {
    Image* image = decode(quadrantPng());
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    // The texels are in GL once the upload returns, so the image can go before the texture is
    // used.
    image->release();
    texture->setAliasTexParameters();
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    // A second call changes nothing: set the filter behind its back and it stays.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The texture remembers which filter mode it is in and skips the GL calls when that mode is
    // requested again, so the GL_LINEAR set directly above survives.
    texture->setAliasTexParameters();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    // Going to the other mode and back makes the last call set nearest filtering for real, which
    // the pixel checks below depend on.
    texture->setAntiAliasTexParameters();
    EXPECT_TRUE(texture->isAntialiasEnabled());
    texture->setAliasTexParameters();

    const unsigned char yellow[4] = {255, 255, 0, 255};
    // The arguments after the data are x, y, width and height: only texel (1, 0), green until now,
    // is replaced. Its red neighbour is read as well, to show that the update stayed within its
    // rectangle.
    ASSERT_TRUE(texture->updateWithData(yellow, 1, 0, 1, 1));
    draw(texture);
    EXPECT_EQ(texelOnScreen(1, 0), (Color{255, 255, 0, 255}));
    EXPECT_EQ(texelOnScreen(0, 0), (Color{255, 0, 0, 255}));
    texture->release();

    auto* empty = new Texture2D();
    // A texture that was never initialised has no GL name to update, so the call reports failure.
    EXPECT_FALSE(empty->updateWithData(yellow, 0, 0, 1, 1));
    empty->release();
}

}  // namespace
}  // namespace wren
