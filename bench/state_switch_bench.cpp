// An immediate switch of the full-screen state between two screens of 200 widgets
// each: the current screen's tree is taken off and let go, the other's is read from
// its layout file (textures already cached) and put on the scene. Under 4 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/BenchView.h"
#include "bench/ScreenLayout.h"
#include "src/app/AppGame.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/GameScene.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/platform/linux/GLContext.h"

namespace {

struct Screens {
    wren::test::TempDir dir;
    wren::AutoreleasePool pool{"state switch bench"};
    // Not started: without a UI configuration its layout folder is empty and the
    // layouts are found by their bare names.
    AppGame app;
    GameScene* scene = nullptr;
    BaseAppState* states[2] = {};

    bool setUp() {
        if (!wren::test::HeadlessGL::context()) return false;
        bench::directorOnHeadlessView();
        wren::FileUtilsLinux::setBundleRoot(dir.path());
        wren::FileUtils::destroyInstance();
        const std::vector<uint8_t> pixels(32 * 32 * 4, 200);
        const std::string layout = bench::screenLayoutText();
        if (!wren::platform::writePNG(dir.file("img.png"), 32, 32, pixels.data()) ||
            !wren::platform::writePNG(dir.file("bar.png"), 32, 8, pixels.data()) || !dir.write("a.ejson", layout) ||
            !dir.write("b.ejson", layout)) {
            return false;
        }
        scene = GameScene::create(&app);
        scene->retain();
        states[0] = new BaseAppState(&app, "A", "a.ejson");
        states[1] = new BaseAppState(&app, "B", "b.ejson");
        // Each screen once, so that their textures are cached.
        scene->translate(states[0], false);
        scene->translate(states[1], false);
        return scene->currentState() == states[1];
    }

    ~Screens() {
        for (BaseAppState* state : states) {
            if (state) state->release();
        }
        if (scene) scene->release();
        pool.clear();
        wren::FileUtils::destroyInstance();
        wren::FileUtilsLinux::setBundleRoot("");
        wren::Director::getInstance()->requestPurge();
        wren::Director::getInstance()->mainLoop();
    }
};

void BM_StateSwitchAtOnce(benchmark::State& state) {
    Screens screens;
    if (!screens.setUp()) {
        state.SkipWithError("no headless OpenGL ES 2 context, or the screens could not be made");
        return;
    }
    int next = 0;
    for (auto _ : state) {
        screens.scene->translate(screens.states[next], false);
        next = 1 - next;
        state.PauseTiming();
        screens.pool.clear();
        state.ResumeTiming();
    }
    state.counters["widgets"] = 200;
}
BENCHMARK(BM_StateSwitchAtOnce)->Unit(benchmark::kMillisecond);

// The switch against reading the same layout file alone, in one run: what the switch
// adds to the read (the old tree's close, the new one's place on the scene).
void BM_StateSwitchToLayoutRead(benchmark::State& state) {
    Screens screens;
    if (!screens.setUp()) {
        state.SkipWithError("no headless OpenGL ES 2 context, or the screens could not be made");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double switching = 0, reading = 0;
    int next = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        screens.scene->translate(screens.states[next], false);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(wrenkit::GUIReader::getInstance()->createWidgetFromJsonFile("a.ejson"));
        auto t2 = Clock::now();
        switching += std::chrono::duration<double, std::milli>(t1 - t0).count();
        reading += std::chrono::duration<double, std::milli>(t2 - t1).count();
        next = 1 - next;
        state.PauseTiming();
        screens.pool.clear();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["switch_ms"] = switching / n;
    state.counters["read_ms"] = reading / n;
    state.counters["switch_to_read"] = reading > 0 ? switching / reading : 0;
}
BENCHMARK(BM_StateSwitchToLayoutRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
