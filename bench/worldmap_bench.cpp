// The world map over the sample data, the game booted as the program boots it and the
// map entered from the home base: the dialog of an enemy crystal town filled from the
// scripts with its layout pass, against 0.3 ms; the tower table rebuilt with 30
// towers, against 3 ms. Each reports its mean as a share of its budget ("of_budget",
// 1 = all of it).

#include <benchmark/benchmark.h>

#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "src/game/controller/GameController.h"
#include "src/state/worldmap/BigMapState.h"
#include "tests/support/SampleGame.h"

namespace {

using bench::BudgetClock;

// The sample game on its world map.
struct MapGame : skyfort::test::SampleGame {
    BigMapState* map = nullptr;

    MapGame() {
        if (!reachHome()) return;
        GameController::instance().enterBigMap();
        frame();
        BigMapState* entered = BigMapState::find();
        if (entered && entered->isActive()) map = entered;
    }
};

void BM_EnemyCrystalTownDialog(benchmark::State& state) {
    MapGame g;
    if (!g.map) {
        state.SkipWithError("no headless GL context, no sample data, or no world map");
        return;
    }
    // The sample's enemy crystal town, as a tap on it would leave the scripts' record.
    kestrel::ScriptSystem::instance().evaluateString(
        "function BigMapMgr.getCurClickNode() return { aid = 7, id = 3, tp = 3, pid = 3, ouid = 3, "
        "onm = 'Ravenmoor', sat = 4, lcot = 0 } end");
    BudgetClock clock(300.0);
    for (auto _ : state) {
        clock.start();
        g.map->initTipDialog(false, false);
        clock.stop();
    }
    clock.report(state);
}
BENCHMARK(BM_EnemyCrystalTownDialog)->Unit(benchmark::kMicrosecond);

void BM_TowerTableOfThirty(benchmark::State& state) {
    MapGame g;
    if (!g.map) {
        state.SkipWithError("no headless GL context, no sample data, or no world map");
        return;
    }
    const uint32_t tower = kestrel::HashString("Tower").id();
    for (int i = 0; i < 30; ++i) g.map->onReceiveDefenseTower(tower, i % 3, i + 1);
    BudgetClock clock(3000.0);
    for (auto _ : state) {
        clock.start();
        g.map->refreshTowerTable();
        clock.stop();
        // The replaced grids go with the frame's pool.
        state.PauseTiming();
        g.frame();
        state.ResumeTiming();
    }
    clock.report(state);
}
BENCHMARK(BM_TowerTableOfThirty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
