// The home controls at play size, over the sample data: one drag step of a selected
// 5 x 5 building to a new cell (the fit test, its 5 x 5 marker laid again, its range
// circle moved), against 20 us; and the banks of 400 moat pieces drawn again, against
// 0.5 ms. Each reports its mean time as a share of its budget ("of_budget", 1 = all of
// it).
//
// The sample data has neither a 5 x 5 building nor moats: the tables with both, and a
// moat's body of four banks, are written to the writable folder, which the layer reads
// before the bundle.

#include <benchmark/benchmark.h>

#include <string>

#include "Kestrel/src/common/HashString.h"
#include "bench/BudgetClock.h"
#include "bench/SampleWorld.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/MoatController.h"
#include "src/world/MapSeralizer.h"
#include "src/world/objects/GameObject.h"
#include "tests/support/TempDir.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace {

constexpr int kMoats = 400;

// The sample's buildings, with a fortress of 5 x 5 and the moat.
const char* const kBuildings =
    "Name,Class,Size,MaxStoredCrystal,MaxStoredMagicspring,ProduceResource,MaxLevel,AttackRange,Bullet\n"
    "String,String,Vector2F,int,int,int,int,Float,String\n"
    "TownHall,TownHall,4x4,2000,2000,,3,,\n"
    "Tower,Defenses,3x3,,,,3,8,shot\n"
    "Fortress,Defenses,5x5,,,,3,10,\n"
    "Moat,Defenses,1x1,,,,3,,\n";


GameObject* place(const char* record, int32_t x, int32_t y) {
    return MapSeralizer::instance().newBuilding(1, kestrel::HashString(record).id(), 0, 0, x, y, false);
}

// The sample world under the home controls, made once.
struct Home {
    bool ready = false;
    GameObject* fortress = nullptr;

    Home() {
        const wren::test::TempDir& folder = bench::writableFolder();
        folder.write("datafiles/data/mankind/buildings.csv", kBuildings);
        std::string banks;
        for (const char* side : {"r", "d", "l", "u"}) {
            banks += std::string("<node t='scene2d.sprite' id='") + side +
                     "'><sprite v0='-0.2, -0.2' v1='-0.2, 0.2' v2='0.2, 0.2' v3='0.2, -0.2'/></node>";
        }
        folder.write("datafiles/world/bodies/Moat.x", "<n t='scene2d.node' id='house'>" + banks + "</n>");
        if (!bench::startSampleWorld()) return;
        GameController::instance().initController();
        fortress = place("Fortress", 3, 3);
        // 400 pieces in lines of 36, every other row.
        for (int i = 0; i < kMoats; ++i) place("Moat", 2 + i % 36, 12 + 2 * (i / 36));
        MoatController* moats = GameController::instance().moatController();
        ready = fortress && moats && moats->pieceCount() == size_t(kMoats);
    }

    ~Home() {
        GameController::instance().destroyController();
        bench::stopSampleWorld();
    }
};

Home& home() {
    static Home h;
    return h;
}

void BM_DragStep(benchmark::State& state) {
    Home& h = home();
    if (!h.ready) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    BuildingDragController& drag = GameController::instance().dragController();
    drag.selectBuilding(h.fortress);
    drag.resetFlags();
    // The first move takes hold of the building; then it goes back and forth.
    const kestrel::Vector2F cells[2] = {Coord{4, 3, true}.toScene(), Coord{5, 4, true}.toScene()};
    drag.drag(cells[0].x, cells[0].y);
    bench::BudgetClock budget(20.0);
    int n = 0;
    for (auto _ : state) {
        const kestrel::Vector2F& to = cells[++n % 2];
        budget.start();
        benchmark::DoNotOptimize(drag.drag(to.x, to.y));
        budget.stop();
    }
    budget.report(state);
    drag.endSelection();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

void BM_MoatBanks400(benchmark::State& state) {
    Home& h = home();
    if (!h.ready) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    MoatController* moats = GameController::instance().moatController();
    bench::BudgetClock budget(500.0);
    for (auto _ : state) {
        budget.start();
        moats->refreshAll();
        budget.stop();
    }
    budget.report(state);
}
BENCHMARK(BM_MoatBanks400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
