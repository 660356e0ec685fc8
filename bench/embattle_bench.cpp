// The battle preparation over the sample game, started as the program starts it: a
// drawing step (the route's length reported, then the camera moving the flag) against
// 10 us, a tick of the glows with 30 troop cells glowing against 20 us, and the flame
// frame built for the window against 3 ms ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "src/app/AppGame.h"
#include "src/game/controller/GameController.h"
#include "src/state/battle/EmbattleEffect.h"
#include "src/state/battle/EmbattleState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/worldmap/FlameFrameOverlay.h"
#include "tests/support/SampleGame.h"
#include "wren/base/Ref.h"
#include "wren/nodes/Node.h"

namespace {

using bench::BudgetClock;

// Thirty kinds of troops, so that thirty cells glow.
constexpr const char* kThirtyKinds = R"(
function TroopMgr.visitSoldier(v)
    for i = 1, 30 do v:onReceiveSoldier(kestrel.HashString("Kind" .. i):u_id(), 0, 3) end
end
function TroopMgr.visitSpell(v) end
)";

// The sample game at home, then on the battle preparation screen with the first team
// drawing.
struct WarGame : skyfort::test::SampleGame {
    EmbattleState* screen = nullptr;

    explicit WarGame(bool thirtyKinds = false) {
        if (!started || !reachHome()) return;
        if (thirtyKinds) kestrel::ScriptSystem::instance().evaluateString(kThirtyKinds);
        app->translateState("WarState", false);
        screen = dynamic_cast<EmbattleState*>(app->findState("WarState"));
        if (!screen || !screen->isActive()) {
            screen = nullptr;
            return;
        }
        for (int i = 0; i < 5; ++i) frame();
    }
    ~WarGame() {
        if (WaittingState* overlay = WaittingState::instance()) overlay->hide();
    }
};

void BM_EmbattleDrawingStep(benchmark::State& state) {
    WarGame game;
    if (!game.screen) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    game.screen->onTouchWarTeam(game.screen->teamButton(0));
    game.screen->onEndDraw(kestrel::Vector2F(3.0f, 4.0f));
    BudgetClock clock(10.0);
    float length = 0.0f;
    for (auto _ : state) {
        length = length > 5.0f ? 0.0f : length + 0.01f;
        clock.start();
        game.screen->onRouteLength(length, 6.0f);
        game.screen->onCameraChanged(1.0f);
        clock.stop();
    }
    clock.report(state);
}
BENCHMARK(BM_EmbattleDrawingStep);

void BM_EmbattleGlowTick(benchmark::State& state) {
    WarGame game(true);
    EmbattleEffect* effects = game.screen ? game.screen->effects() : nullptr;
    if (!effects) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    BudgetClock clock(20.0);
    for (auto _ : state) {
        // Each round the army glows start anew: stopped, then state 3 applied.
        effects->setState(0);
        effects->onTimer(EmbattleEffect::kTickMs);
        effects->setState(3);
        clock.start();
        effects->onTimer(EmbattleEffect::kTickMs);
        clock.stop();
    }
    state.counters["army_glows"] = static_cast<double>(effects->armySprites().size());
    clock.report(state);
}
BENCHMARK(BM_EmbattleGlowTick);

void BM_FlameFrameBuild(benchmark::State& state) {
    skyfort::test::SampleGame game;
    if (!game.started || !game.reachHome()) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    BudgetClock clock(3000.0);
    size_t tiles = 0;
    for (auto _ : state) {
        clock.start();
        auto* flames = new FlameFrameOverlay();
        clock.stop();
        tiles = flames->container() ? static_cast<size_t>(flames->container()->getChildrenCount()) : 0;
        state.PauseTiming();
        delete flames;
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    clock.report(state);
}
BENCHMARK(BM_FlameFrameBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
