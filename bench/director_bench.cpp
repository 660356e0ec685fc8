// The director's per-frame cost: the singleton lookup every engine object makes
// several times a frame, and one whole frame of an empty scene.
#include <benchmark/benchmark.h>

#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"
#include "wren/platform/GLView.h"

namespace {

// A view with no window behind it: it gives the director a frame size, while swapping buffers and
// ending do nothing.
class NullGLView : public wren::GLView {
public:
    static NullGLView* create() {
        auto* view = new NullGLView();
        view->setFrameSize(1136, 640);
        // The pool holds the creating reference, so the caller does not own the returned view.
        view->autorelease();
        return view;
    }
    void swapBuffers() override {}
    void end() override {}
};

void BM_DirectorGetInstance(benchmark::State& state) {
    // An untimed first call keeps any setup it causes out of the loop.
    wren::Director::getInstance();
    for (auto _ : state) benchmark::DoNotOptimize(wren::Director::getInstance());
}
BENCHMARK(BM_DirectorGetInstance);

void BM_DirectorEmptyFrame(benchmark::State& state) {
    if (!wren::test::HeadlessGL::context()) {
        state.SkipWithError("no headless OpenGL ES 2 context");
        return;
    }
    wren::test::FakeClock clock;
    wren::Director* director = wren::Director::getInstance();
    director->setOpenGLView(NullGLView::create());
    director->runWithScene(wren::Scene::create());
    // One untimed frame takes the work of starting the scene out of the measurement.
    director->mainLoop();
    for (auto _ : state) {
        // Moves the fake clock by about 1/60 s a frame.
        clock.advanceMicros(16667);
        director->mainLoop();
    }
    director->requestPurge();
    // The purge is only requested above; this further pass of the loop carries it out.
    director->mainLoop();
}
BENCHMARK(BM_DirectorEmptyFrame);

}  // namespace

BENCHMARK_MAIN();
