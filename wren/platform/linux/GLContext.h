#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace wren::platform {

struct GLContextOptions {
    int width = 1136;
    int height = 640;
    bool headless = true;
    // Headless only: the surface gets no depth or stencil buffer. For a caller that
    // draws into framebuffers of its own and copies the result onto the surface, where
    // they would only take memory (cleared at creation, so resident from the start).
    bool colourOnly = false;
    std::string title = "Skyfort";
};

// An OpenGL ES 2 context with its surface, over EGL. Headless contexts draw into a
// pbuffer on Mesa's surfaceless platform, so no display server is needed and the
// default framebuffer (0) can be read back; windowed ones are an SDL window.
// The colour buffer is RGBA8 with a 24-bit depth and 8-bit stencil buffer (headless:
// unless the options ask for colour only).
class GLContext {
public:
    // Null (and a log line) when no context can be made.
    static std::unique_ptr<GLContext> create(const GLContextOptions& options);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool makeCurrent();
    // Window: present. Headless: nothing, so the pixels stay for read-back.
    void swapBuffers();
    // Surface size in pixels.
    int width() const;
    int height() const;
    bool isHeadless() const;
    // Null when headless.
    SDL_Window* sdlWindow() const;

    // True when a display server is named (DISPLAY or WAYLAND_DISPLAY) and SDL
    // can open a video driver for it.
    static bool displayAvailable();
    static void* getProcAddress(const char* name);

    struct Impl;

private:
    explicit GLContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Reads the current framebuffer (RGBA8) and writes it top-down as a PNG.
bool saveFramebufferPNG(const std::string& path, int width, int height);
// Writes `width` x `height` RGBA pixels, first row at the top, as an 8-bit RGBA PNG.
bool writePNG(const std::string& path, int width, int height, const uint8_t* rgbaTopDown);
// The pixels as GL returns them: first row at the bottom.
bool readPixelsRGBA(int x, int y, int w, int h, std::vector<uint8_t>& out);

}  // namespace wren::platform
