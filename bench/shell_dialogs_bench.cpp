// The shell's dialogs over the sample data, the game started as the program starts
// it: one frame's logic (the scheduler's update with every action and the engine
// layer's timers, then the scene's layout and visit; the drawing itself untimed) while
// the transition curtain moves, 15 tip lines live and fade and the message box bounces,
// against 0.5 ms; a tip that takes the oldest of 15 lines, against 50 us. Each reports
// its mean time as a share of its budget ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <string>

#include "Kestrel/src/common/Logger.h"
#include "bench/BenchView.h"
#include "tests/support/SampleGame.h"
#include "bench/BudgetClock.h"
#include "src/app/AppGame.h"
#include "src/state/shell/GameScene.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/ui/Tips.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/math/Mat4.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/renderer/Renderer.h"

namespace {

using bench::BudgetClock;

constexpr int kTips = 15;
constexpr int64_t kFrameMicros = skyfort::test::SampleGame::kFrameMicros;
constexpr int kBounceFrames = 12;

// The screen that raises the curtain: it has its data at once.
class CurtainCaller : public wren::Ref {
public:
    void closed() {}
};

// The sample game with the screen that raises the curtain.
struct Shell : skyfort::test::SampleGame {
    CurtainCaller* caller = new CurtainCaller();
    bool ready = false;

    Shell() {
        if (!started) return;
        reachHome();
        Tips::instance()->setConfig(wren::Color3B(255, 255, 0), kTips, 255);
        ready = XMessageBox::instance() != nullptr;
    }

    ~Shell() { caller->release(); }

    // Keeps everything moving: the curtain runs its whole course again once it has
    // gone, the tips are topped up to 15 lines, the box bounces anew.
    void keepMoving(int frameNumber) {
        WaittingState* curtain = WaittingState::instance();
        if (!curtain->isShown()) {
            curtain->show(7, caller, static_cast<wren::SEL_CallFunc>(&CurtainCaller::closed));
            curtain->notifyLoaded();
            curtain->runWeaponAction(WaittingState::kOpening);
        }
        Tips* tips = Tips::instance();
        for (int i = tips->shownCount(); i < kTips; ++i) tips->addTips("The gold storage is full", i % 2 == 0);
        if (frameNumber % kBounceFrames == 0) {
            XMessageBox::instance()->show(XMessageBox::kOkCancel, "Message", "Bouncing", nullptr, nullptr);
        }
    }
};

void BM_DialogsFrameLogic(benchmark::State& state) {
    Shell s;
    if (!s.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    wren::Scheduler* scheduler = s.director->getScheduler();
    wren::Renderer* renderer = s.director->getRenderer();
    GameScene* scene = s.app->getScene();
    const float dt = static_cast<float>(kFrameMicros) / 1e6f;
    BudgetClock clock(500.0);
    int frameNumber = 0;
    for (auto _ : state) {
        s.keepMoving(frameNumber++);
        s.clock.advanceMicros(kFrameMicros);
        clock.start();
        scheduler->update(dt);
        scene->visit(renderer, wren::Mat4::IDENTITY, 0);
        clock.stop();
        // The pixels, and what the frame handed to the pool, untimed.
        renderer->render();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["tips"] = Tips::instance()->shownCount();
    clock.report(state);
}
BENCHMARK(BM_DialogsFrameLogic)->Unit(benchmark::kMicrosecond);

void BM_AddTipsReusingALine(benchmark::State& state) {
    Shell s;
    if (!s.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    Tips* tips = Tips::instance();
    for (int i = tips->shownCount(); i < kTips; ++i) tips->addTips("Your builders are ready", true);
    const std::string texts[] = {"Your builders are ready", "The gold storage is full", "A new troop has arrived"};
    BudgetClock clock(50.0);
    int n = 0;
    for (auto _ : state) {
        const std::string& text = texts[n % 3];
        clock.start();
        tips->addTips(text.c_str(), (n & 1) != 0);
        clock.stop();
        // The actions each tip hands to the pool, untimed.
        if (++n % 256 == 0) wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["lines"] = tips->shownCount();
    clock.report(state);
}
BENCHMARK(BM_AddTipsReusingALine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
