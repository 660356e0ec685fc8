/*
 * Checks GL contexts, pixel read-back and PNG writing by drawing flat colours and comparing bytes.
 * The context tests create surfaces of their own, make them current, query their bit depths and
 * read a pixel back; the framebuffer tests draw on the surface shared by the whole test process.
 * Since only one context is current at a time, a test that made its own has to hand over to the
 * shared one at its end. Images go through writePNG or saveFramebufferPNG and come back through a
 * separate libpng decoder, so writer and reader do not share code.
 */
#include "wren/platform/linux/GLContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"

namespace wren::platform {
namespace {

using test::Color;

// Decodes a PNG file into RGBA rows, first row at the top.
bool decodePNG(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    png_image image;
    // libpng's simplified API wants the whole struct zeroed before the version is set, its opaque
    // pointer included.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set between the two read calls: the first fills in the file's own format, and this one makes
    // libpng convert to four bytes a pixel. The buffer size below is worked out from it, so it has
    // to come first.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows with the top one first.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

TEST(GLContextTest, HeadlessContextComesUpWithRequestedSurface) {
    // The shared test context first: it keeps the GL driver loaded for the whole
    // process. Run alone, this test's own context would otherwise load the driver and
    // unload it again when it goes, and the leak checker could then no longer tell the
    // driver's lifetime allocations from ours.
    ASSERT_NE(test::HeadlessGL::context(), nullptr) << "no headless OpenGL ES 2 context";
    GLContextOptions options;
    options.width = 64;
    options.height = 32;
    {
        // The block ends this context before the shared one is used again further down.
        std::unique_ptr<GLContext> context = GLContext::create(options);
        ASSERT_NE(context, nullptr) << "no headless OpenGL ES 2 context";
        EXPECT_TRUE(context->isHeadless());
        EXPECT_EQ(context->sdlWindow(), nullptr);
        EXPECT_EQ(context->width(), 64);
        EXPECT_EQ(context->height(), 32);
        ASSERT_TRUE(context->makeCurrent());

        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        // Only the first ten characters count, the prefix that sets an OpenGL ES version string
        // apart from a desktop one.
        EXPECT_EQ(std::strncmp(version, "OpenGL ES ", 10), 0) << version;

        struct Bits { GLenum name; GLint expected; const char* what; };
        const Bits bits[] = {{GL_RED_BITS, 8, "red"},     {GL_GREEN_BITS, 8, "green"},
                             {GL_BLUE_BITS, 8, "blue"},   {GL_ALPHA_BITS, 8, "alpha"},
                             {GL_DEPTH_BITS, 24, "depth"}, {GL_STENCIL_BITS, 8, "stencil"}};
        for (const Bits& b : bits) {
            GLint value = -1;
            glGetIntegerv(b.name, &value);
            EXPECT_EQ(value, b.expected) << b.what;
        }
        // The default framebuffer is the pbuffer itself, complete and readable.
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        context->swapBuffers();  // headless: the pixels stay
        std::vector<uint8_t> pixel;
        // The far corner of the 64x32 surface, so the clear has to have reached its full size.
        ASSERT_TRUE(readPixelsRGBA(63, 31, 1, 1, pixel));
        EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 0, 255, 255}));
    }
    // Destroying one context leaves the shared test context (same EGL display) usable.
    GLContext* shared = test::HeadlessGL::context();
    ASSERT_NE(shared, nullptr);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixel;
    ASSERT_TRUE(readPixelsRGBA(0, 0, 1, 1, pixel));
    EXPECT_EQ(pixel, (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(GLContextTest, AColourOnlySurfaceHasRGBA8AndNoDepthOrStencil) {
    ASSERT_NE(test::HeadlessGL::context(), nullptr) << "no headless OpenGL ES 2 context";
    GLContextOptions options;
    options.width = 16;
    options.height = 8;
    // Same checks as for the full surface, but the depth and stencil sizes must now be exactly 0,
    // not merely unrequested.
    options.colourOnly = true;
    {
        std::unique_ptr<GLContext> context = GLContext::create(options);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(context->makeCurrent());
        struct Bits { GLenum name; GLint expected; const char* what; };
        const Bits bits[] = {{GL_RED_BITS, 8, "red"},    {GL_GREEN_BITS, 8, "green"},
                             {GL_BLUE_BITS, 8, "blue"},  {GL_ALPHA_BITS, 8, "alpha"},
                             {GL_DEPTH_BITS, 0, "depth"}, {GL_STENCIL_BITS, 0, "stencil"}};
        for (const Bits& b : bits) {
            // Starts at -1 so that a query which writes nothing cannot pass for the 0 expected of
            // depth and stencil.
            GLint value = -1;
            glGetIntegerv(b.name, &value);
            EXPECT_EQ(value, b.expected) << b.what;
        }
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<uint8_t> pixel;
        ASSERT_TRUE(readPixelsRGBA(15, 7, 1, 1, pixel));
        EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 255, 0, 255}));
    }
    // The context of the block was the current one and is gone now; the tests that follow draw on
    // the shared one.
    test::HeadlessGL::context()->makeCurrent();
}

TEST(GLContextTest, RejectsEmptySurface) {
    // A zero in either direction is refused as well as a negative size, and the answer is null
    // rather than a context of some other size.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-5, 10}}) {
        GLContextOptions options;
        options.width = w;
        options.height = h;
        EXPECT_EQ(GLContext::create(options), nullptr) << w << "x" << h;
    }
}

TEST(GLContextTest, ProcAddressesResolve) {
    // One name from GL and one from EGL, since both kinds are looked up through the same function;
    // a null name gives null.
    EXPECT_NE(GLContext::getProcAddress("glClear"), nullptr);
    EXPECT_NE(GLContext::getProcAddress("eglGetCurrentContext"), nullptr);
    EXPECT_EQ(GLContext::getProcAddress(nullptr), nullptr);
}

// Needs a display server; run by hand under xvfb-run -a.
TEST(GLContextTest, WindowContextWhenDisplayPresent) {
    if (!GLContext::displayAvailable()) GTEST_SKIP() << "no display";
    GLContextOptions options;
    options.width = 320;
    options.height = 200;
    options.headless = false;
    std::unique_ptr<GLContext> context = GLContext::create(options);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->isHeadless());
    EXPECT_NE(context->sdlWindow(), nullptr);
    EXPECT_EQ(context->width(), 320);
    EXPECT_EQ(context->height(), 200);
    ASSERT_TRUE(context->makeCurrent());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version, "OpenGL ES ", 10), 0) << version;
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixel;
    // Read before the swap: once the buffers are swapped, a window's back buffer no longer has
    // defined contents.
    ASSERT_TRUE(readPixelsRGBA(10, 10, 1, 1, pixel));
    EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 255, 0, 255}));
    context->swapBuffers();
}

class FramebufferTest : public test::GLTest {};

TEST_F(FramebufferTest, ClearReadsBackEverywhere) {
    ASSERT_EQ(width(), test::HeadlessGL::kWidth);
    ASSERT_EQ(height(), test::HeadlessGL::kHeight);
    clear(Color{255, 128, 0, 255});
    // The four corners and the centre, which would show a clear or a viewport that stops short on
    // one side.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{width() - 1, 0}, std::pair{0, height() - 1},
                        std::pair{width() - 1, height() - 1}, std::pair{width() / 2, height() / 2}}) {
        EXPECT_EQ(rgbaAt(x, y), (Color{255, 128, 0, 255})) << x << "," << y;
    }
}

TEST_F(FramebufferTest, ReadBackIsBottomUp) {
    // Green in the bottom-left 10x10 only.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits glClear too, so only x and y from 0 to 9 turn green.
    glScissor(0, 0, 10, 10);
    clear(0.0f, 1.0f, 0.0f);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(rgbaAt(0, 0), (Color{0, 255, 0, 255}));
    EXPECT_EQ(rgbaAt(9, 9), (Color{0, 255, 0, 255}));
    // The first column outside the box. The test has not painted it, so opaque black is what the
    // fixture starts each frame with.
    EXPECT_EQ(rgbaAt(10, 9), (Color{0, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(0, height() - 1), (Color{0, 0, 0, 255}));

    std::vector<uint8_t> block;
    // Ten pixels from x = 5 run to x = 14 and straddle the green edge at 10. The sixth pixel of
    // the row is therefore the first black one, its green byte at 5 * 4 + 1 = 21.
    ASSERT_TRUE(readPixelsRGBA(5, 5, 10, 2, block));
    ASSERT_EQ(block.size(), 10u * 2u * 4u);
    EXPECT_EQ(block[1], 255);         // (5,5) green
    EXPECT_EQ(block[5 * 4 + 1], 0);   // (10,5) black
    EXPECT_FALSE(readPixelsRGBA(0, 0, 0, 1, block));
    // A refused read empties the vector, which still held the 80 bytes of the read before, so old
    // pixels cannot be taken for new ones.
    EXPECT_TRUE(block.empty());
    EXPECT_FALSE(readPixelsRGBA(-1, 0, 1, 1, block));
}

TEST_F(FramebufferTest, SavedPNGMatchesFramebufferTopDown) {
    // Opaque blue, a red band across the bottom 4 rows, a half-transparent white
    // 3x2 block in the top-left corner.
    clear(0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, the PNG from the top: GL rows 0 to 3 become the image's rows
    // h - 4 to h - 1.
    glScissor(0, 0, width(), 4);
    clear(1.0f, 0.0f, 0.0f);
    // The top two GL rows, which are rows 0 and 1 of the image.
    glScissor(0, height() - 2, 3, 2);
    // A clear does not blend, so the alpha of 128 lands in the framebuffer as it is, and the PNG
    // must keep it.
    clear(Color{255, 255, 255, 128});
    glDisable(GL_SCISSOR_TEST);

    test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.file("frame.png");
    ASSERT_TRUE(saveFramebufferPNG(path, width(), height()));

    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodePNG(path, w, h, rgba));
    ASSERT_EQ(w, width());
    ASSERT_EQ(h, height());
    // Looks a pixel up by image row, counted from the top. Column 2 of row 1, for example, starts
    // at byte (w + 2) * 4.
    auto at = [&](int x, int row) {
        const uint8_t* p = &rgba[(static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4u];
        return Color{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (Color{255, 255, 255, 128}));
    EXPECT_EQ(at(2, 1), (Color{255, 255, 255, 128}));
    EXPECT_EQ(at(3, 0), (Color{0, 0, 255, 255}));
    EXPECT_EQ(at(0, 2), (Color{0, 0, 255, 255}));
    EXPECT_EQ(at(w / 2, h / 2), (Color{0, 0, 255, 255}));
    EXPECT_EQ(at(0, h - 1), (Color{255, 0, 0, 255}));
    EXPECT_EQ(at(w - 1, h - 4), (Color{255, 0, 0, 255}));
    // The fifth row from the bottom is blue again, so the red band is exactly four rows high.
    EXPECT_EQ(at(w - 1, h - 5), (Color{0, 0, 255, 255}));
    // Every decoded pixel equals the framebuffer's, row for row.
    std::vector<uint8_t> gl;
    ASSERT_TRUE(readPixelsRGBA(0, 0, w, h, gl));
    const size_t stride = static_cast<size_t>(w) * 4u;
    for (int row = 0; row < h; ++row) {
        // Image row 0 is compared with GL row h - 1, image row h - 1 with GL row 0.
        ASSERT_EQ(std::memcmp(&rgba[static_cast<size_t>(row) * stride],
                              &gl[static_cast<size_t>(h - 1 - row) * stride], stride), 0) << "row " << row;
    }
}

TEST(WritePNGTest, FailuresLeaveNoFile) {
    test::TempDir dir;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // A missing parent folder makes the write fail; it is not created along the way.
    EXPECT_FALSE(writePNG(dir.file("missing/folder/a.png"), 1, 1, pixel));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing/folder/a.png")));
    EXPECT_FALSE(writePNG(dir.file("b.png"), 0, 1, pixel));
    EXPECT_FALSE(writePNG(dir.file("c.png"), 1, 1, nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("c.png")));

    ASSERT_TRUE(writePNG(dir.file("d.png"), 1, 1, pixel));
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodePNG(dir.file("d.png"), w, h, rgba));
    // Colour values survive an alpha of only 4 unchanged, so the writer stores them as given and
    // does not multiply or divide them by alpha.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Another run may be reading the image (runs share the writable folder) while this one
// writes it again: a reader that opened it before the rewrite reads the old image whole,
// never one cut short to be written over.
TEST(WritePNGTest, ARewriteReplacesTheImageWhole) {
    test::TempDir dir;
    const std::string path = dir.file("shared.png");
    // The two images differ in size as well as in value, so a mixture of them could match neither.
    const std::vector<uint8_t> before(16 * 16 * 4, 200);
    const std::vector<uint8_t> after(8 * 8 * 4, 50);
    ASSERT_TRUE(writePNG(path, 16, 16, before.data()));
    // Opened now but read only after the second write. Had that write truncated the file in place,
    // this stream would find the new bytes or a cut image.
    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(writePNG(path, 8, 8, after.data()));
    const std::string old((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    const std::string copy = dir.file("old.png");
    // The temporary stream closes at the end of the statement, so the copy is complete on disk
    // before it is decoded.
    std::ofstream(copy, std::ios::binary) << old;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodePNG(copy, w, h, rgba));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(rgba, before);
    ASSERT_TRUE(decodePNG(path, w, h, rgba));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(rgba, after);
    // Nothing of the writing is left beside the image.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

// The tests' frames that no one reads go to a surface of their own, which the whole
// surface never shows, and a read of such a frame is refused instead of answered.
TEST_F(FramebufferTest, BlindfoldedFramesMissTheSurfaceAndAreNotRead) {
    clear(Color{255, 0, 0, 255});
    ASSERT_TRUE(test::HeadlessGL::blindfold());
    EXPECT_TRUE(test::HeadlessGL::blindfolded());
    clear(Color{0, 255, 0, 255});
    // The refused read reports a test failure of its own. The macro catches it and asks for the
    // word in its message; a plain call would fail this test.
    EXPECT_NONFATAL_FAILURE(rgbaAt(5, 5), "blindfolded");
    // Asking for the context is what ends the blindfold, as the next check shows.
    ASSERT_NE(test::HeadlessGL::context(), nullptr);
    EXPECT_FALSE(test::HeadlessGL::blindfolded());
    // Still the red from before: the green clear went to the other surface.
    EXPECT_EQ(rgbaAt(5, 5), (Color{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(width() - 1, height() - 1), (Color{255, 0, 0, 255}));
}

}  // namespace
}  // namespace wren::platform
