#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "wren/platform/linux/GLContext.h"

namespace wren::test {

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color&, const Color&) = default;
};
std::ostream& operator<<(std::ostream& out, const Color& c);

// One headless OpenGL ES 2 context for the whole test process, made on first use.
class HeadlessGL {
public:
    static constexpr int kWidth = 1136;
    static constexpr int kHeight = 640;
    // The context, made current on its whole surface; null when none can be made on
    // this machine.
    static platform::GLContext* context();
    // For frames whose pixels no one reads: the context made current on a surface of
    // one pixel, so that every GL call is made and checked as before while the software
    // rasteriser fills next to nothing (filling was most of what the game's flows cost).
    // Off-screen targets keep their own size. context() brings the whole surface back.
    // False when the context cannot be moved (it then stays on its surface).
    static bool blindfold();
    // True while the context is current on the one-pixel surface.
    static bool blindfolded();
};

// True when drawing is required (SKYFORT_REQUIRE_GL=1, as scripts/test.sh and CI set it):
// a test that cannot draw then fails instead of skipping, so that a machine without GL
// cannot pass the suite by skipping every rendering test.
bool glRequired();

// Called where a test finds that it cannot draw (`why`). Where drawing is required this
// throws, which fails the test and stops every fixture's SetUp above it at once; where it
// is optional it returns and the caller skips.
void failIfGLRequired(const char* why);

// Leaves a test that lacks something of the GL driver: skipped where drawing is
// optional, failed where it is required.
#define SKYFORT_GL_MISSING(why)                \
    do {                                       \
        ::wren::test::failIfGLRequired(why);   \
        GTEST_SKIP() << (why);                 \
    } while (0)

// Base of every test that draws. Leaves the test when there is no GL (see
// SKYFORT_GL_MISSING); otherwise the
// context is current, framebuffer 0 is bound, the viewport covers the whole surface,
// the scissor test is off, pending GL errors are drained and the surface is cleared
// to opaque black.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;

    platform::GLContext* gl() const { return gl_; }
    int width() const;
    int height() const;
    // The pixel at (x, y) of the current framebuffer, GL coordinates: origin at the
    // bottom left. All zero when it cannot be read.
    Color rgbaAt(int x, int y) const;
    // Clears colour (to the given colour), depth and stencil.
    void clear(float r, float g, float b, float a = 1.0f);
    void clear(Color c);

private:
    platform::GLContext* gl_ = nullptr;
};

}  // namespace wren::test
