// The battle core at battle size, over the sample battle's tables: one fight tick of
// 120 walkers and 30 flyers attacking a base of 60 buildings, the path searches of the
// cells they stand on already cached, against 1 ms; one walker's start (its target
// chosen among the 60 buildings and its route read out) against 100 us. Each reports
// its mean time as a share of its budget ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BudgetClock.h"
#include "bench/SampleBattle.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/movement/MoveBodyBase.h"

namespace {

constexpr int kBuildings = 60;
constexpr int kWalkers = 120;
constexpr int kFlyers = 30;
// Ticks after which the base is built again, before the walkers have all arrived.
constexpr int kTicksPerBase = 40;

using bench::BudgetClock;

// A base of 60 buildings filling the map (towers, stores and huts of 2 and 3 cells, a
// cell apart), its attackers round the edges.
class Battle {
public:
    void build() {
        sample.startBase();
        // Nine to a row, a cell apart.
        const char* kinds[] = {"Cannon", "Tower", "CrystalStorage", "WorkerHut"};
        for (int i = 0; i < kBuildings; ++i) {
            const int x = 3 + (i % 9) * 4;
            const int y = 4 + (i / 9) * 5;
            GameObject* object = sample.make(kinds[i % 4]);
            object->setCoord({x + object->size() / 2, y + object->size() / 2, true}, false);
            object->attachAI(2);
        }
        for (int i = 0; i < kWalkers + kFlyers; ++i) {
            GameObject* unit = sample.make(i < kWalkers ? "Infantry" : "Griffin");
            const int along = 1 + (i * 37) % 38;
            const int edge = i % 4;
            const int x = edge == 0 ? 1 : edge == 1 ? 38 : along;
            const int y = edge == 2 ? 1 : edge == 3 ? 38 : along;
            unit->setCoord({x, y, true}, false);
            unit->attachAI(1);
        }
        MoveRand::getSingleton() = 0;
        VideoMgr::instance().startRecording();
    }

    bench::SampleBattle sample;
};

Battle& battle() {
    static Battle b;
    return b;
}

void BM_FightTick(benchmark::State& state) {
    Battle& b = battle();
    if (!b.sample.ready) {
        state.SkipWithError("no sample battle tables");
        return;
    }
    BudgetClock clock(1000.0);
    FightModel& fight = FightModel::instance();
    int ticks = kTicksPerBase;
    for (auto _ : state) {
        if (ticks == kTicksPerBase) {
            state.PauseTiming();
            b.build();
            // The first ticks search from the cells the units land on; afterwards the
            // searches are the cache's.
            for (int i = 0; i < 3; ++i) fight.onTimer(60);
            ticks = 0;
            state.ResumeTiming();
        }
        clock.start();
        fight.onTimer(60);
        clock.stop();
        ++ticks;
    }
    clock.report(state);
    state.counters["attackers"] = static_cast<double>(AgentRegistry::instance().attackerUnits().size());
    state.counters["standing"] = static_cast<double>(AgentRegistry::instance().attackTargets().size());
}
BENCHMARK(BM_FightTick)->Iterations(2000);

void BM_ArmyStart(benchmark::State& state) {
    Battle& b = battle();
    if (!b.sample.ready) {
        state.SkipWithError("no sample battle tables");
        return;
    }
    b.build();
    SoldierBase* walker = asSoldier(AgentRegistry::instance().attackerUnits().begin()->get());
    walker->createMoveBody();
    MoveBodyBase* body = walker->moveBody;
    body->start();  // the walker's search, cached from here on
    BudgetClock clock(100.0);
    for (auto _ : state) {
        clock.start();
        body->start();
        clock.stop();
    }
    clock.report(state);
    state.counters["candidates"] = static_cast<double>(AgentRegistry::instance().attackTargets().size());
}
BENCHMARK(BM_ArmyStart)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
