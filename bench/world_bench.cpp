// The world at game size, over the sample data (its world.cfg, tables, body files and
// body script): a 150-building base rebuilt from Lua through the map builder, against
// one frame of 16.7 ms; 200 units moved in one frame by setPositon with their draw order
// and box, against 0.1 ms; the light ground of that base laid, against 1 ms. Each
// reports its mean time as a share of its budget ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BenchView.h"
#include "bench/BudgetClock.h"
#include "bench/SampleWorld.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"

namespace {

constexpr int kUnits = 200;

// 72 towers (3 x 3) on a grid and 78 walls in two rows: 150 buildings.
const char* const kLayout = R"(
BenchBase = {}
local function key(name) return kestrel.HashString(name):u_id() end
local tower, wall = key("Tower"), key("Wall")
function BenchBase.build()
    local map = cppmapSeralizer
    map:beginSeralize(MANKIND)
    for i = 0, 8 do
        for j = 0, 7 do map:newBuilding(MANKIND, tower, 0, 0, 2 + 4 * i, 2 + 4 * j, false) end
    end
    for x = 0, 38 do
        map:newBuilding(MANKIND, wall, 0, 0, x, 37, false)
        map:newBuilding(MANKIND, wall, 0, 0, x, 39, false)
    end
    map:endSeralize()
end
)";

// The engine layer, the scripts and the world over the sample data, made once.
struct World {
    bool ready = false;

    World() {
        if (!bench::startSampleWorld()) return;
        kestrel::ScriptSystem::instance().evaluateString(kLayout);
        ready = true;
    }

    // Gone before the singletons it brought up, which were made during its construction.
    ~World() { bench::stopSampleWorld(); }

    void build() {
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        if (!scripts.getFunction("BenchBase.build")) return;
        scripts.call(0, 0);
        scripts.endCall();
    }

    // The scene as a change of scene leaves it.
    static void clear() {
        GameWorld::instance().clearScene();
        AgentRegistry::instance().clear();
        MapGrid::instance().clear();
    }
};

World& world() {
    static World w;
    return w;
}

using bench::BudgetClock;

void BM_BaseFromScript(benchmark::State& state) {
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    BudgetClock clock(16700.0);
    for (auto _ : state) {
        state.PauseTiming();
        World::clear();
        state.ResumeTiming();
        clock.start();
        w.build();
        clock.stop();
    }
    state.counters["buildings"] = static_cast<double>(GameWorld::instance().buildingCenter()->buildings().size());
    clock.report(state);
}
BENCHMARK(BM_BaseFromScript)->Unit(benchmark::kMillisecond);

void BM_MoveUnits(benchmark::State& state) {
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    World::clear();
    std::vector<GameObject*> units;
    for (int i = 0; i < kUnits; ++i) {
        units.push_back(GameWorld::instance().createTroop(1, kestrel::HashString("Infantry").id(), 0));
    }
    BudgetClock clock(100.0);
    int frame = 0;
    float spread = 0.0f;
    for (auto _ : state) {
        clock.start();
        const float step = static_cast<float>(frame++ % 60) * 0.05f;
        for (int i = 0; i < kUnits; ++i) {
            GameObject* unit = units[size_t(i)];
            unit->setPositon(cellToScene(float(i % 20) * 2.0f + step, float(i / 20) * 4.0f + step), true);
            spread += unit->box().rb.x;
        }
        clock.stop();
    }
    benchmark::DoNotOptimize(spread);
    clock.report(state);
    World::clear();
}
BENCHMARK(BM_MoveUnits)->Unit(benchmark::kMicrosecond);

void BM_LightGround(benchmark::State& state) {
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    World::clear();
    w.build();
    SceneCreator* creator = GameWorld::instance().sceneCreator();
    BudgetClock clock(1000.0);
    size_t vertices = 0;
    for (auto _ : state) {
        clock.start();
        vertices = creator->buildLightGround()->vertices().size();
        clock.stop();
    }
    state.counters["quads"] = static_cast<double>(vertices / 6);
    clock.report(state);
}
BENCHMARK(BM_LightGround)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
