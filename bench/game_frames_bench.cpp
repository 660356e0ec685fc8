// The game's steady frames as the program draws them (Program::run, headless, a fixed
// 60th of a second a frame, a fresh writable folder holding a returning player's
// account), each beside the empty scene in the same round: the home screen over the
// sample base (HUD, villagers walking), the world map, the battle preparation, and a
// battle in progress (the replay screen playing the sample battle of routes).
//
// For each: the main thread's CPU time per frame (`frame_us`) against the empty scene's
// (`empty_us`), their `ratio`; the GL draw calls and quads a frame (`draws`, `quads`, all
// of them: the engine's batches, the layer's own drawing, off-screen targets); and the
// pixels filled on the screen a frame against one full screen (`overdraw`), counted in a
// round of its own in which every fragment shader adds one to its pixel and the frame is
// read back. Mesa's rasteriser runs on its own threads unless LP_NUM_THREADS=0 is set for
// the process (it is read once, when the driver loads): run the program both ways. The
// counters `lp_threads` says which.
//
// Targets beside the empty frame: home, world map and preparation within 2x with the
// rasteriser threaded and within 2.5x with it on the main thread.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ThreadTime.h"
#include "src/app/CommandLine.h"
#include "src/app/Program.h"
#include "src/game/controller/GameController.h"
#include "src/scenes/GameSceneStart.h"
#include "src/state/home/HomeState.h"
#include "src/state/worldmap/BigMapState.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/base/EventCustom.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventListenerCustom.h"
#include "wren/base/Ref.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/ES2Renderer.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/platform/linux/RenderView.h"

// ---- the GL calls this program sees -------------------------------------------------
// The engine and its layer call GL by name, so the definitions below stand in for the
// driver's in this program: they count draw calls and triangles, and while `g_fill` is
// on they make every fragment add 1/255 to its pixel (the fragment shaders replaced as
// they are compiled, additive blending forced at every draw, the screen cleared to zero).

namespace {

bool g_fill = false;
uint64_t g_draws = 0;
uint64_t g_triangles = 0;
// Texture uploads (each may make the driver finish the drawing queued so far), texture
// binds and program switches.
uint64_t g_uploads = 0;
uint64_t g_binds = 0;
uint64_t g_programs = 0;

template <typename F>
F driver(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

uint64_t trianglesOf(GLenum mode, GLsizei count) {
    switch (mode) {
    case GL_TRIANGLES: return static_cast<uint64_t>(count / 3);
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN: return count > 2 ? static_cast<uint64_t>(count - 2) : 0;
    default: return 0;
    }
}

void forceAdditive() {
    static auto enable = driver<void (*)(GLenum)>("glEnable");
    static auto blendFunc = driver<void (*)(GLenum, GLenum)>("glBlendFunc");
    static auto equation = driver<void (*)(GLenum)>("glBlendEquation");
    enable(GL_BLEND);
    blendFunc(GL_ONE, GL_ONE);
    equation(GL_FUNC_ADD);
}

}  // namespace

extern "C" {

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static auto real = driver<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    ++g_draws;
    g_triangles += trianglesOf(mode, count);
    if (g_fill) forceAdditive();
    real(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static auto real = driver<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    ++g_draws;
    g_triangles += trianglesOf(mode, count);
    if (g_fill) forceAdditive();
    real(mode, count, type, indices);
}

void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length) {
    static auto real = driver<void (*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>("glShaderSource");
    GLint type = 0;
    if (g_fill) glGetShaderiv(shader, GL_SHADER_TYPE, &type);
    if (type == GL_FRAGMENT_SHADER) {
        static const GLchar* const kCount = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0 / 255.0); }\n";
        real(shader, 1, &kCount, nullptr);
        return;
    }
    real(shader, count, string, length);
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels) {
    static auto real = driver<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
        "glTexImage2D");
    ++g_uploads;
    real(target, level, internalformat, width, height, border, format, type, pixels);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void* pixels) {
    static auto real = driver<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
        "glTexSubImage2D");
    ++g_uploads;
    real(target, level, x, y, width, height, format, type, pixels);
}

void glBindTexture(GLenum target, GLuint texture) {
    static auto real = driver<void (*)(GLenum, GLuint)>("glBindTexture");
    ++g_binds;
    real(target, texture);
}

void glUseProgram(GLuint program) {
    static auto real = driver<void (*)(GLuint)>("glUseProgram");
    ++g_programs;
    real(program);
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    static auto real = driver<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor");
    if (g_fill) r = g = b = a = 0.0f;
    real(r, g, b, a);
}

}  // extern "C"

namespace {

// What a round asks of the program: the scene, and what is done once the game is up.
struct Screen {
    const char* scene;
    // Called every frame from `navigateFrom` on until it returns true (the screen is up).
    std::function<bool()> navigate;
    int navigateFrom = 0;
    // The measured frames start here (counted from the run's first).
    int measureFrom = 0;
};

constexpr int kMeasuredFrames = 240;
// Frames of the fill round whose fill is read back.
constexpr int kFillEvery = 40;

struct Figures {
    double cpuPerFrame = 0;  // seconds
    double drawsPerFrame = 0;
    double quadsPerFrame = 0;
    double uploadsPerFrame = 0;
    double bindsPerFrame = 0;
    double programsPerFrame = 0;
    double overdraw = 0;  // pixels filled on the screen over its pixels
    bool reached = false;
    int status = -1;
};

// One run of the program. Frames before `measureFrom` warm up; then kMeasuredFrames are
// measured: CPU and GL calls, or (fill round) the filled pixels of every kFillEvery-th.
Figures runScreen(const Screen& screen, bool fill, const std::string& screenshot = "") {
    // What the last run left on the director goes with the shared context current (see
    // the tests' runProgram).
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    wren::Director* director = wren::Director::getInstance();
    director->requestPurge();
    director->mainLoop();
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    director = wren::Director::getInstance();

    Figures figures;
    bool reached = screen.navigate == nullptr;
    const int last = screen.measureFrom + kMeasuredFrames;
    double cpuStart = 0;
    uint64_t drawsStart = 0, trianglesStart = 0, uploadsStart = 0, bindsStart = 0, programsStart = 0;
    double filled = 0;
    int fillFrames = 0;
    g_fill = fill;
    director->getEventDispatcher()->addCustomEventListener(wren::Director::EVENT_AFTER_DRAW, [&](wren::EventCustom*) {
        const int frame = static_cast<int>(director->getTotalFrames()) + 1;  // the one just drawn
        if (!reached && frame >= screen.navigateFrom) reached = screen.navigate();
        if (frame == screen.measureFrom) {
            cpuStart = bench::threadCpuSeconds();
            drawsStart = g_draws;
            trianglesStart = g_triangles;
            uploadsStart = g_uploads;
            bindsStart = g_binds;
            programsStart = g_programs;
        } else if (frame == last) {
            const double n = kMeasuredFrames;
            figures.cpuPerFrame = (bench::threadCpuSeconds() - cpuStart) / n;
            figures.drawsPerFrame = double(g_draws - drawsStart) / n;
            figures.quadsPerFrame = double(g_triangles - trianglesStart) / 2.0 / n;
            figures.uploadsPerFrame = double(g_uploads - uploadsStart) / n;
            figures.bindsPerFrame = double(g_binds - bindsStart) / n;
            figures.programsPerFrame = double(g_programs - programsStart) / n;
        }
        if (fill && frame > screen.measureFrom && frame <= last && (frame - screen.measureFrom) % kFillEvery == 0) {
            auto* view = dynamic_cast<wren::GLView*>(director->getOpenGLView());
            wren::platform::RenderView* render = view ? view->getRenderView() : nullptr;
            if (!render || !render->renderer()) return;
            GLint bound = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
            glBindFramebuffer(GL_FRAMEBUFFER, render->renderer()->defaultFrameBuffer());
            const int w = render->getWidth(), h = render->getHeight();
            std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
            uint64_t sum = 0;
            for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i];
            filled += double(sum) / (double(w) * double(h));
            ++fillFrames;
        }
    });

    CommandLineOptions options;
    options.dataDir = SKYFORT_SOURCE_DIR "/assets";
    options.display = CommandLineOptions::Display::Headless;
    options.scene = screen.scene;
    options.frames = last;
    options.screenshot = screenshot;
    std::ostringstream errors;
    figures.status = Program::run(options, errors);
    g_fill = false;
    figures.reached = reached;
    if (fillFrames) figures.overdraw = filled / fillFrames;
    return figures;
}

bool homeUp() { return homeOfReturningPlayer() != nullptr; }

const Screen kEmpty{"empty", nullptr, 0, 60};

// The game's start reaches the home screen within 240 frames; the screens entered from
// it run 120 frames before they are measured.
const Screen kScreens[] = {
    {"", homeUp, 200, 360},
    {"",
     [] {
         if (!homeUp()) return false;
         GameController::instance().enterBigMap();
         return true;
     },
     240, 360},
    {"", [] { return openWarPreparation(); }, 240, 360},
    // The replay screen's countdown takes 204 frames; the battle then runs about 1,600.
    {"replay", nullptr, 0, 300},
};

struct Folders {
    wren::test::TempDir dir;
    Folders() {
        // A returning player: the boot goes to the base, no camp to choose.
        dir.write("writable/account.json", "{\"camp\":1}");
        wren::FileUtilsLinux::setWritableFolder(dir.file("writable"));
        wren::FileUtilsLinux::setCachesFolder(dir.file("cache"));
    }
};

void BM_GameFrame(benchmark::State& state) {
    static Folders folders;
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!wren::test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    const Screen& screen = kScreens[state.range(0)];
    Figures empty, game, fill;
    for (auto _ : state) {
        empty = runScreen(kEmpty, false);
        // SKYFORT_FRAMES_SHOTS=FOLDER keeps the last frame of each screen, to see what was measured.
        const char* shots = std::getenv("SKYFORT_FRAMES_SHOTS");
        game = runScreen(screen, false,
                         shots ? std::string(shots) + "/screen" + std::to_string(state.range(0)) + ".png" : "");
        fill = runScreen(screen, true);
    }
    if (empty.status != 0 || game.status != 0 || fill.status != 0 || !game.reached || !fill.reached) {
        state.SkipWithError("a run failed or did not reach its screen");
        return;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = threads && *threads ? std::atof(threads) : -1;
    state.counters["frame_us"] = game.cpuPerFrame * 1e6;
    state.counters["empty_us"] = empty.cpuPerFrame * 1e6;
    state.counters["ratio"] = empty.cpuPerFrame > 0 ? game.cpuPerFrame / empty.cpuPerFrame : 0;
    state.counters["draws"] = game.drawsPerFrame;
    state.counters["quads"] = game.quadsPerFrame;
    state.counters["overdraw"] = fill.overdraw;
    state.counters["uploads"] = game.uploadsPerFrame;
    state.counters["binds"] = game.bindsPerFrame;
    state.counters["programs"] = game.programsPerFrame;
}
BENCHMARK(BM_GameFrame)
    ->ArgName("home0_map1_prep2_battle3")
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
