// The tutorial's step call: "FirstGuide.nextStep" with the controller pushed as its
// visitor, against a plain script call with one argument of a bound user type in the
// same run (the issue asks at most 1.5 times as long). Then its overlay on the sample
// game: a dialog shown (against 0.3 ms) and a frame of the overlay's actions with the
// hand run, the bobbing arrow and four arrow copies (against 50 us).
#include <benchmark/benchmark.h>

#include <chrono>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "src/script/GameBindings.h"
#include "src/script/ScriptCall.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/world/objects/GameObject.h"
#include "tests/support/SampleGame.h"
#include "wren/actions/ActionManager.h"
#include "wren/ui/Layout.h"

namespace {

constexpr int kCallsPerRun = 1000;

class Scripts {
public:
    Scripts() {
        kestrel::Logger::instance()->setEnabled(false);
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        scripts.init();
        tolua_game_open(scripts.state());
        scripts.evaluateString(
            "FirstGuide = { steps = 0 } function FirstGuide.nextStep(v) FirstGuide.steps = FirstGuide.steps + 1 end "
            "Plain = { calls = 0 } function Plain.take(o) Plain.calls = Plain.calls + 1 end");
    }
    ~Scripts() { kestrel::ScriptSystem::instance().shutdown(); }

    template <typename Call>
    static double run(Call&& call) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerRun; ++i) call();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    kestrel::ref_ptr<GameObject> object{new GameObject()};
};

void BM_NextStepAgainstPlainCall(benchmark::State& state) {
    Scripts s;
    FirstGuide* guide = FirstGuide::instance();
    double step = 0.0;
    double plain = 0.0;
    for (auto _ : state) {
        step += Scripts::run([guide] { guide->nextStep(); });
        plain += Scripts::run([&s] { callScriptWithObject("Plain.take", "GameObject", s.object.get()); });
    }
    const double runs = static_cast<double>(state.iterations()) * kCallsPerRun;
    state.counters["nextStep_ns"] = step / runs * 1e9;
    state.counters["plain_ns"] = plain / runs * 1e9;
    state.counters["ratio"] = plain > 0.0 ? step / plain : 0.0;
}
BENCHMARK(BM_NextStepAgainstPlainCall);

// The sample game with the overlay laid over its scene as the tutorial's start lays it.
struct OverlayGame : skyfort::test::SampleGame {
    FirstGuideState* overlay = nullptr;

    OverlayGame() {
        if (!started) return;
        auto* made = new FirstGuideState(app, "FirstGuideState", "FirstGuideState.ejson");
        if (!made->openState(STATE_ACTION_NONE)) {
            made->release();
            return;
        }
        app->getScene()->addChild(made->root(), 10000);
        overlay = made;
    }
    ~OverlayGame() {
        if (!overlay) return;
        overlay->takeArrowsBack();
        overlay->notifyHanderHide();
        overlay->releaseLayout();
        overlay->release();
    }
};

void BM_DialogShow(benchmark::State& state) {
    OverlayGame game;
    if (!game.overlay) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    const uint32_t line = kestrel::HashString("TID_NAME_LEG").id();
    bench::BudgetClock clock(300.0);
    for (auto _ : state) {
        clock.start();
        game.overlay->notifyDialogShow("", "", line, true, true, 0.0f);
        clock.stop();
        game.overlay->notifyDialogHide();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    clock.report(state);
}
BENCHMARK(BM_DialogShow)->Unit(benchmark::kMicrosecond);

// One frame's step of every running action: the overlay's, and whatever the sample
// home runs besides, which is measured alone first ("home_us") and left in.
void BM_HandArrowAndCopiesFrame(benchmark::State& state) {
    OverlayGame game;
    if (!game.overlay) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    wren::ActionManager* actions = wren::Director::getInstance()->getActionManager();
    constexpr float kFrame = 1.0f / 60.0f;
    const auto stepAll = [actions] {
        const auto start = std::chrono::steady_clock::now();
        actions->update(kFrame);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    double home = 0.0;
    constexpr int kHomeFrames = 600;
    for (int i = 0; i < kHomeFrames; ++i) home += stepAll();

    game.overlay->notifyHanderRun();
    game.overlay->notifyArrowShow(wren::Vec2(500.0f, 300.0f), 0.0f);
    for (int i = 0; i < 4; ++i) game.overlay->notifyCloneArrowShow(wren::Vec2(200.0f + 150.0f * i, 400.0f));
    bench::BudgetClock clock(50.0);
    for (auto _ : state) {
        clock.start();
        actions->update(kFrame);
        clock.stop();
    }
    clock.report(state);
    state.counters["home_us"] = home / kHomeFrames;
    state.counters["copies"] = static_cast<double>(game.overlay->arrowCopies().size());
}
BENCHMARK(BM_HandArrowAndCopiesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
