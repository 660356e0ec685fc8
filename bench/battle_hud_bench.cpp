// The battle screen over the sample data, the game booted as the program boots it and
// the screen entered from the home base as a live defence: one 50 ms battle-clock tick
// of HUD work (the time, two plunder notices, a guild drop step) against 30 us; the
// lost-army report and the army lists over 11 types of 3 levels against 2 ms. Each
// reports its mean as a share of its budget ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "bench/BudgetClock.h"
#include "src/data/DataKeys.h"
#include "src/fight/FightResult.h"
#include "src/game/controller/GameController.h"
#include "src/state/battle/BattleResultPanels.h"
#include "src/state/battle/DefendState.h"
#include "tests/support/SampleGame.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using bench::BudgetClock;

// The sample game on the battle screen in a live defence.
struct BattleGame : skyfort::test::SampleGame {
    DefendState* screen = nullptr;

    BattleGame() {
        if (!reachHome()) return;
        GameController::instance().setGameMode(DefendState::kLiveDefence);
        app->translateState("DefendState", false);
        frame();
        DefendState* entered = DefendState::find();
        if (entered && entered->isActive()) screen = entered;
    }
};

void BM_HudClockTick(benchmark::State& state) {
    BattleGame g;
    if (!g.screen) {
        state.SkipWithError("no headless GL context, no sample data, or no battle screen");
        return;
    }
    int32_t plundered = 0;
    double remaining = 180000.0;
    BudgetClock clock(30.0);
    for (auto _ : state) {
        clock.start();
        g.screen->onBattleTime(180000.0, remaining);
        g.screen->notifyHarriedResouce(DataKeys::crystal, 5000 - plundered, plundered);
        g.screen->notifyHarriedResouce(DataKeys::magicspring, 4000 - plundered, plundered);
        g.screen->stepGuildDrop();
        clock.stop();
        plundered = (plundered + 7) % 4000;
        remaining = remaining > 50.0 ? remaining - 50.0 : 180000.0;
    }
    clock.report(state);
}
BENCHMARK(BM_HudClockTick)->Unit(benchmark::kMicrosecond);

void BM_LostArmyAndArmyLists(benchmark::State& state) {
    BattleGame g;
    if (!g.screen) {
        state.SkipWithError("no headless GL context, no sample data, or no battle screen");
        return;
    }
    const char* const types[] = {"Infantry", "Archers", "BountyHunter", "IntrepidPioneer", "WindSpirit", "Oracle",
                                 "Griffin", "Treants", "FireBallSpell", "HealingSpell", "BerserkSpell"};
    FightResult::UnitMap units;
    for (const char* name : types) {
        for (int level = 0; level < 3; ++level) {
            units[kestrel::HashString(name).id()].push_back({10, 6, 1, 2, level});
        }
    }
    auto* list = dynamic_cast<wren::ui::ListView*>(
        wren::ui::findWidgetByName(g.screen->root(), "SoldierListView"));
    BudgetClock clock(2000.0);
    for (auto _ : state) {
        clock.start();
        for (const BattleResultPanels::LostArmy& line : BattleResultPanels::lostArmy(units)) {
            g.screen->onReceiveLoseArmy(line.type, line.level, line.number);
            g.screen->onReceiveAttackerLoseArmy(line.type, line.level, line.number);
        }
        clock.stop();
        state.PauseTiming();
        if (list) list->removeAllItems();
        g.frame();
        state.ResumeTiming();
    }
    clock.report(state);
}
BENCHMARK(BM_LostArmyAndArmyLists)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
