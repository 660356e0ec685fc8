// Loading a screen of 200 widgets from its layout file, JSON and binary twin, with the
// textures already cached (as for a screen opened a second time). A screen must load
// within one 16.7 ms frame; the binary form no slower than JSON.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchView.h"
#include "bench/ScreenLayout.h"
#include "bench/ThreadTime.h"
#include "tests/support/BinaryLayoutEncoder.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/ui/Widget.h"

namespace {

using namespace wren;

struct Screen {
    test::TempDir dir;
    AutoreleasePool pool{"layout bench"};

    bool setUp() {
        if (!test::HeadlessGL::context()) return false;
        Director* director = Director::getInstance();
        director->setOpenGLView(bench::BenchView::create());
        GL::invalidateStateCache();
        FileUtilsLinux::setBundleRoot(dir.path());
        FileUtils::destroyInstance();
        const std::vector<uint8_t> pixels(32 * 32 * 4, 200);
        if (!dir.write("ui/x", "") || !platform::writePNG(dir.file("ui/img.png"), 32, 32, pixels.data()) ||
            !platform::writePNG(dir.file("ui/bar.png"), 32, 8, pixels.data())) {
            return false;
        }
        const std::string text = bench::screenLayoutText();
        if (!dir.write("ui/screen.ejson", text) || !dir.write("ui/screen.lbin", test::encodeBinaryLayout(text)) ||
            !dir.write("ui/packed.lbin", test::encodeBinaryLayout(text, {.compress = true}))) {
            return false;
        }
        // One load of each caches the textures both forms use.
        return load(0) && load(1) && load(2);
    }

    ui::Widget* load(int64_t form) {
        wrenkit::GUIReader* reader = wrenkit::GUIReader::getInstance();
        switch (form) {
        case 0: return reader->createWidgetFromJsonFile("ui/screen.ejson");
        case 1: return reader->createWidgetFromBinaryFile("ui/screen.lbin");
        default: return reader->createWidgetFromBinaryFile("ui/packed.lbin");
        }
    }

    ~Screen() {
        pool.clear();
        FileUtils::destroyInstance();
        FileUtilsLinux::setBundleRoot("");
        Director::getInstance()->requestPurge();
        Director::getInstance()->mainLoop();
    }
};

// form 0: JSON; 1: binary, stored; 2: binary, compressed.
void BM_LayoutLoad(benchmark::State& state) {
    Screen screen;
    if (!screen.setUp()) {
        state.SkipWithError("no headless OpenGL ES 2 context, or the files could not be written");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.load(state.range(0)));
        state.PauseTiming();
        screen.pool.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutLoad)->ArgName("form")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Both forms alternately in one run: their times (this thread's CPU time, which a
// shared machine does not stretch) and the binary-to-JSON ratio.
void BM_LayoutLoadRatio(benchmark::State& state) {
    Screen screen;
    if (!screen.setUp()) {
        state.SkipWithError("no headless OpenGL ES 2 context, or the files could not be written");
        return;
    }
    double json = 0, binary = 0;
    for (auto _ : state) {
        const double t0 = bench::threadCpuSeconds();
        benchmark::DoNotOptimize(screen.load(0));
        const double t1 = bench::threadCpuSeconds();
        benchmark::DoNotOptimize(screen.load(2));
        const double t2 = bench::threadCpuSeconds();
        json += 1000.0 * (t1 - t0);
        binary += 1000.0 * (t2 - t1);
        state.PauseTiming();
        screen.pool.clear();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["json_ms"] = json / n;
    state.counters["binary_ms"] = binary / n;
    state.counters["binary_to_json"] = json > 0 ? binary / json : 0;
}
BENCHMARK(BM_LayoutLoadRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
