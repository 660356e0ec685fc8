#include "tests/support/HeadlessGL.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace wren::test {

std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

platform::GLContext* HeadlessGL::context() {
    // Kept for the life of the process (reachable, so not a leak): tearing the
    // context down during static destruction races the drivers' own exit handlers.
    static platform::GLContext* shared = [] {
        platform::GLContextOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.headless = true;
        return platform::GLContext::create(options).release();
    }();
    if (shared && !shared->makeCurrent()) return nullptr;
    return shared;
}

namespace {

// The one-pixel surface, made on the first blindfold with the shared context's own
// configuration (that context is current then) and kept, as the context is, for the
// life of the process. Asking whether a frame is blindfolded never makes it.
EGLSurface g_blindSurface = EGL_NO_SURFACE;

EGLSurface makeBlindSurface() {
    const EGLDisplay display = eglGetCurrentDisplay();
    EGLint id = 0;
    if (!eglQueryContext(display, eglGetCurrentContext(), EGL_CONFIG_ID, &id)) return EGL_NO_SURFACE;
    const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count != 1) return EGL_NO_SURFACE;
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    return eglCreatePbufferSurface(display, config, size);
}

}  // namespace

bool HeadlessGL::blindfold() {
    if (blindfolded()) return true;
    if (!context()) return false;
    if (g_blindSurface == EGL_NO_SURFACE) g_blindSurface = makeBlindSurface();
    return g_blindSurface != EGL_NO_SURFACE &&
           eglMakeCurrent(eglGetCurrentDisplay(), g_blindSurface, g_blindSurface, eglGetCurrentContext()) == EGL_TRUE;
}

bool HeadlessGL::blindfolded() {
    return g_blindSurface != EGL_NO_SURFACE && eglGetCurrentContext() != EGL_NO_CONTEXT &&
           eglGetCurrentSurface(EGL_DRAW) == g_blindSurface;
}

bool glRequired() {
    const char* value = std::getenv("SKYFORT_REQUIRE_GL");
    return value && std::strcmp(value, "") != 0 && std::strcmp(value, "0") != 0;
}

void failIfGLRequired(const char* why) {
    if (glRequired()) throw std::runtime_error(std::string(why) + " (SKYFORT_REQUIRE_GL is set: this test must draw)");
}

void GLTest::SetUp() {
    gl_ = HeadlessGL::context();
    if (!gl_) SKYFORT_GL_MISSING("no headless OpenGL ES 2 context on this machine");
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, gl_->width(), gl_->height());
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    clear(0.0f, 0.0f, 0.0f, 1.0f);
}

int GLTest::width() const { return gl_ ? gl_->width() : 0; }

int GLTest::height() const { return gl_ ? gl_->height() : 0; }

Color GLTest::rgbaAt(int x, int y) const {
    if (HeadlessGL::blindfolded()) {
        ADD_FAILURE() << "pixels read from a frame drawn blindfolded: a test that reads the game's pixels "
                         "lets it draw them (SampleGame::watch)";
        return Color{};
    }
    std::vector<uint8_t> pixel;
    if (!platform::readPixelsRGBA(x, y, 1, 1, pixel)) return Color{};
    return Color{pixel[0], pixel[1], pixel[2], pixel[3]};
}

void GLTest::clear(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GLTest::clear(Color c) { clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

}  // namespace wren::test
