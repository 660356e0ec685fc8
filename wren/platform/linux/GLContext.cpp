#include "wren/platform/linux/GLContext.h"

#include "wren/base/Ref.h"
#include "wren/platform/linux/PropertyList.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace wren::platform {

namespace {

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t len = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += len) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[len] == ' ' || p[len] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// The libraries that setting up a GL display loads (the driver and what it needs) stay
// loaded until the process ends, from the end of the scope of one of these on. The end of
// the display unloads the driver, yet the driver keeps state for the life of the process
// in its own globals that it neither frees when it is unloaded nor offers a way to free:
// Mesa's heap for the vertex-fetch code it generates at the first draw (a 10 MiB
// executable mapping and its bookkeeping). Unloaded, that was lost, once more with every
// display after it, and the leak checker reported the last one at every exit.
class KeepLoadedWhatGLLoads {
public:
    KeepLoadedWhatGLLoads() : before_(loaded()) {}
    ~KeepLoadedWhatGLLoads() {
        for (const std::string& name : loaded()) {
            if (before_.count(name) != 0) continue;
            // Only marks the library that is already there; the reference the call takes
            // is given back at once.
            if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
        }
    }
    KeepLoadedWhatGLLoads(const KeepLoadedWhatGLLoads&) = delete;
    KeepLoadedWhatGLLoads& operator=(const KeepLoadedWhatGLLoads&) = delete;

private:
    static std::set<std::string> loaded() {
        std::set<std::string> names;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                if (info->dlpi_name && *info->dlpi_name) static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
                return 0;
            },
            &names);
        return names;
    }

    const std::set<std::string> before_;
};

// eglTerminate ends every context on a display, and all our headless contexts share
// one display, so it is terminated only when the last of them goes.
std::mutex g_displayMutex;
int g_displayUsers = 0;

EGLDisplay acquireHeadlessDisplay() {
    std::lock_guard<std::mutex> lock(g_displayMutex);
    const KeepLoadedWhatGLLoads keep;
    EGLDisplay display = EGL_NO_DISPLAY;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
    }
    if (display == EGL_NO_DISPLAY) {
        // Without Mesa's surfaceless platform the default display may still serve pbuffers.
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
    if (display == EGL_NO_DISPLAY) {
        log("no EGL display");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        log("eglInitialize failed (0x%04X)", static_cast<unsigned>(eglGetError()));
        return EGL_NO_DISPLAY;
    }
    ++g_displayUsers;
    return display;
}

void releaseHeadlessDisplay(EGLDisplay display) {
    std::lock_guard<std::mutex> lock(g_displayMutex);
    if (display == EGL_NO_DISPLAY || g_displayUsers == 0) return;
    if (--g_displayUsers == 0) {
        eglTerminate(display);
        eglReleaseThread();
    }
}

// The config with exactly 8 bits per colour channel: eglChooseConfig sorts deeper
// colour buffers first, and read-back and PNG output assume RGBA8. Among those it puts
// the shallowest depth and stencil first, so asking for none gives none.
bool chooseRGBA8Config(EGLDisplay display, bool colourOnly, EGLConfig& out) {
    const EGLint depth = colourOnly ? 0 : 24;
    const EGLint stencil = colourOnly ? 0 : 8;
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, depth, EGL_STENCIL_SIZE, stencil,
        EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count <= 0) return false;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(display, attributes, configs.data(), count, &count)) return false;
    for (EGLint i = 0; i < count; ++i) {
        EGLint r = 0, g = 0, b = 0, a = 0;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &a);
        if (r == 8 && g == 8 && b == 8 && a == 8) {
            out = configs[i];
            return true;
        }
    }
    return false;
}

}  // namespace

struct GLContext::Impl {
    bool headless = true;
    // Headless.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    int width = 0;
    int height = 0;
    // Windowed.
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;

    ~Impl() {
        if (headless) {
            if (display == EGL_NO_DISPLAY) return;
            if (eglGetCurrentContext() == context) {
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            }
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
            releaseHeadlessDisplay(display);
        } else {
            if (sdlContext) {
                if (SDL_GL_GetCurrentContext() == sdlContext) SDL_GL_MakeCurrent(window, nullptr);
                SDL_GL_DeleteContext(sdlContext);
            }
            if (window) SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
};

namespace {

bool createHeadless(GLContext::Impl& impl, const GLContextOptions& options) {
    impl.headless = true;
    impl.display = acquireHeadlessDisplay();
    if (impl.display == EGL_NO_DISPLAY) return false;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("eglBindAPI(OpenGL ES) failed");
        return false;
    }
    EGLConfig config = nullptr;
    if (!chooseRGBA8Config(impl.display, options.colourOnly, config)) {
        log(options.colourOnly ? "no EGL config with RGBA8 and pbuffers"
                               : "no EGL config with RGBA8, depth 24, stencil 8 and pbuffers");
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, options.width, EGL_HEIGHT, options.height, EGL_NONE};
    impl.surface = eglCreatePbufferSurface(impl.display, config, surfaceAttributes);
    if (impl.surface == EGL_NO_SURFACE) {
        log("eglCreatePbufferSurface failed (0x%04X)", static_cast<unsigned>(eglGetError()));
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    impl.context = eglCreateContext(impl.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (impl.context == EGL_NO_CONTEXT) {
        log("eglCreateContext(OpenGL ES 2) failed (0x%04X)", static_cast<unsigned>(eglGetError()));
        return false;
    }
    EGLint w = 0, h = 0;
    eglQuerySurface(impl.display, impl.surface, EGL_WIDTH, &w);
    eglQuerySurface(impl.display, impl.surface, EGL_HEIGHT, &h);
    impl.width = w;
    impl.height = h;
    if (!eglMakeCurrent(impl.display, impl.surface, impl.surface, impl.context)) {
        log("eglMakeCurrent failed (0x%04X)", static_cast<unsigned>(eglGetError()));
        return false;
    }
    return true;
}

bool createWindowed(GLContext::Impl& impl, const GLContextOptions& options) {
    impl.headless = false;
    // OpenGL ES through EGL on X11 too, so that eglGetProcAddress serves both kinds.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("SDL video: %s", SDL_GetError());
        impl.headless = true;  // nothing of SDL to undo
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window loads the GL library, and its context the driver.
    const KeepLoadedWhatGLLoads keep;
    impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!impl.window) {
        log("SDL_CreateWindow: %s", SDL_GetError());
        return false;
    }
    impl.sdlContext = SDL_GL_CreateContext(impl.window);
    if (!impl.sdlContext) {
        log("SDL_GL_CreateContext (OpenGL ES 2): %s", SDL_GetError());
        return false;
    }
    if (SDL_GL_MakeCurrent(impl.window, impl.sdlContext) != 0) {
        log("SDL_GL_MakeCurrent: %s", SDL_GetError());
        return false;
    }
    // The run loop paces frames itself; a blocking swap on top of it would drop them.
    SDL_GL_SetSwapInterval(0);
    return true;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::create(const GLContextOptions& options) {
    if (options.width <= 0 || options.height <= 0) {
        log("GL surface size %dx%d is not valid", options.width, options.height);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    const bool ok = options.headless ? createHeadless(*impl, options) : createWindowed(*impl, options);
    if (!ok) return nullptr;  // ~Impl undoes what was made
    return std::unique_ptr<GLContext>(new GLContext(std::move(impl)));
}

GLContext::GLContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GLContext::~GLContext() = default;

bool GLContext::makeCurrent() {
    if (impl_->headless) {
        if (eglGetCurrentContext() == impl_->context && eglGetCurrentSurface(EGL_DRAW) == impl_->surface) {
            return true;
        }
        return eglMakeCurrent(impl_->display, impl_->surface, impl_->surface, impl_->context) == EGL_TRUE;
    }
    return SDL_GL_MakeCurrent(impl_->window, impl_->sdlContext) == 0;
}

void GLContext::swapBuffers() {
    if (!impl_->headless) SDL_GL_SwapWindow(impl_->window);
}

int GLContext::width() const {
    if (impl_->headless) return impl_->width;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int GLContext::height() const {
    if (impl_->headless) return impl_->height;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

bool GLContext::isHeadless() const { return impl_->headless; }

SDL_Window* GLContext::sdlWindow() const { return impl_->window; }

bool GLContext::displayAvailable() {
    // Opening a video driver is slow, and the answer does not change while we run.
    static const bool available = [] {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!(x11 && *x11) && !(wayland && *wayland)) return false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // With no server to reach, SDL settles for a driver that shows nothing: that is
        // no display, unless it was asked for by name (as the tests ask for "offscreen").
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        const bool shows = driver && ((std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) ||
                                      (asked && std::strstr(asked, driver) != nullptr));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return shows;
    }();
    return available;
}

void* GLContext::getProcAddress(const char* name) {
    if (!name) return nullptr;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

bool readPixelsRGBA(int x, int y, int w, int h, std::vector<uint8_t>& out) {
    out.clear();
    if (w <= 0 || h <= 0 || x < 0 || y < 0) return false;
    if (eglGetCurrentContext() == EGL_NO_CONTEXT && SDL_GL_GetCurrentContext() == nullptr) return false;
    // Errors left by earlier calls would otherwise be taken for this read's.
    while (glGetError() != GL_NO_ERROR) {
    }
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (glGetError() != GL_NO_ERROR) {
        out.clear();
        return false;
    }
    return true;
}

namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// Kept apart from anything with a destructor: libpng reports errors by longjmp.
bool encodePNGRows(std::string* out, int width, int height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendToString, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePNG(const std::string& path, int width, int height, const uint8_t* rgbaTopDown) {
    if (width <= 0 || height <= 0 || !rgbaTopDown || path.empty()) return false;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const size_t stride = static_cast<size_t>(width) * 4u;
    for (int row = 0; row < height; ++row) {
        rows[static_cast<size_t>(row)] = const_cast<png_bytep>(rgbaTopDown + stride * static_cast<size_t>(row));
    }
    std::string bytes;
    if (!encodePNGRows(&bytes, width, height, rows.data())) {
        log("encoding %s failed", path.c_str());
        return false;
    }
    // Put in place whole: a reader of the same file (another run drawing from the same
    // writable folder) sees the old image or the new one, never one cut short, and a
    // failed write leaves the old one.
    if (!writeFileAtomically(path, bytes)) {
        log("cannot write %s", path.c_str());
        return false;
    }
    return true;
}

bool saveFramebufferPNG(const std::string& path, int width, int height) {
    std::vector<uint8_t> pixels;
    if (!readPixelsRGBA(0, 0, width, height, pixels)) return false;
    const size_t stride = static_cast<size_t>(width) * 4u;
    std::vector<uint8_t> topDown(pixels.size());
    for (int row = 0; row < height; ++row) {
        std::memcpy(topDown.data() + stride * static_cast<size_t>(row),
                    pixels.data() + stride * static_cast<size_t>(height - 1 - row), stride);
    }
    return writePNG(path, width, height, topDown.data());
}

}  // namespace wren::platform
