// The building windows at play size, over the sample data: the information window's
// open on the town hall in upgrade mode with an unlock table of 20 entries, against
// 2 ms; and one run of the defence schedule's countdown with 20 attacks and the
// details open (each cell's digits set again), against 0.5 ms. Each reports its mean
// time as a share of its budget ("of_budget", 1 = all of it).
//
// The sample data unlocks a handful of types at the next hall level: a table with 20
// more decorations, all unlocked at that level, is written to the writable folder,
// which the layer reads before the bundle.

#include <benchmark/benchmark.h>

#include <string>

#include "Kestrel/src/common/HashString.h"
#include "bench/BudgetClock.h"
#include "bench/SampleWorld.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/battle/DefendTimeState.h"
#include "src/state/home/BuildingWindows.h"
#include "src/world/MapSeralizer.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"

namespace {

constexpr int kUnlocks = 20;
constexpr int kAttacks = 20;
// Long enough that no attack runs out while the countdown is measured.
constexpr uint32_t kAttackSeconds = 10000000;
// The sample hall's level; the table unlocks the 20 at the next.
constexpr int kHallLevel = 2;

std::string unlockName(int i) { return "Ornament" + std::to_string(i + 1); }

// The sample's buildings with 20 decorations more.
std::string buildingsTable() {
    std::string csv =
        "Name,Class,Size,MaxStoredCrystal,MaxStoredMagicspring,ProduceResource,MaxLevel,AttackRange,Bullet,"
        "BuildingCost,BuildingResouce,BuildingTime,HitPoint,NameTID\n"
        "String,String,Vector2F,int,int,int,int,Float,String,int,String,int,int,String\n"
        "TownHall,TownHall,4x4,2000,2000,,4,,,0,crystal,0,1500,TID_TOWN_HALL\n"
        ",,,4000,4000,,,,,1000,,3600,1600,\n"
        ",,,8000,8000,,,,,4000,,14400,1850,\n"
        ",,,16000,16000,,,,,25000,,86400,2100,\n";
    for (int i = 0; i < kUnlocks; ++i) csv += unlockName(i) + ",Decorations,2x2,,,,1,,,,,,,\n";
    return csv;
}

// Nothing before the next level; each of the 20 once there.
std::string hallTable() {
    std::string names = "Name", types = "String", rows[kHallLevel + 2];
    for (int i = 0; i < kUnlocks; ++i) {
        names.append(",").append(unlockName(i));
        types += ",int";
    }
    std::string csv = names + "\n" + types + "\n";
    for (int level = 0; level <= kHallLevel + 1; ++level) {
        csv += level == 0 ? "Limits" : "";
        for (int i = 0; i < kUnlocks; ++i) csv += level == kHallLevel + 1 ? ",1" : ",";
        csv += "\n";
    }
    return csv;
}

// The sample world under the home controls, with the hall and an open schedule, made
// once.
struct Windows {
    bool ready = false;
    GameObject* hall = nullptr;
    InfoWindow* info = nullptr;
    DefendTimeState* schedule = nullptr;

    Windows() {
        const wren::test::TempDir& folder = bench::writableFolder();
        folder.write("datafiles/data/mankind/buildings.csv", buildingsTable());
        folder.write("datafiles/data/share/townhall.csv", hallTable());
        if (!bench::startSampleWorld()) return;
        AppGame::instance()->loadGuiConfig(AppGame::kGuiConfigFile);
        GameController::instance().initController();
        const uint32_t hallKey = kestrel::HashString("TownHall").id();
        hall = MapSeralizer::instance().newBuilding(1, hallKey, hallKey, kHallLevel, 20, 20, false);
        info = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
        schedule = new DefendTimeState(AppGame::instance(), "DefendTimeState", "DefendTimeState.ejson");
        if (!hall || !info || !info->panel() || !schedule->openState(STATE_ACTION_NONE)) return;
        GameClient::instance().notifySysncTime(1.0e9);
        for (int i = 0; i < kAttacks; ++i) {
            const std::string name = "Raider " + std::to_string(i + 1);
            schedule->onReceivedDeployedState(name.c_str(), 0, double(1000 + i), kAttackSeconds + 60u * uint32_t(i), 0, 1,
                                              2, 3);
        }
        schedule->onTick(0);
        schedule->openDetails();
        ready = schedule->cells().size() == size_t(kAttacks);
    }

    ~Windows() {
        if (schedule) {
            schedule->closeState(STATE_ACTION_NONE);
            schedule->release();
        }
        GameController::instance().destroyController();
        bench::stopSampleWorld();
    }
};

Windows& windows() {
    static Windows w;
    return w;
}

void BM_InfoWindowOpenHallUpgrade(benchmark::State& state) {
    Windows& w = windows();
    if (!w.ready) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    w.info->setOperation(OP_UPGRADE_TOWNHALL);
    bench::BudgetClock budget(2000.0);
    for (auto _ : state) {
        budget.start();
        w.info->open(w.hall, w.hall->database());
        budget.stop();
    }
    budget.report(state);
    state.counters["unlocks"] = w.info->shownList() ? double(w.info->shownList()->size()) : 0.0;
}
BENCHMARK(BM_InfoWindowOpenHallUpgrade)->Unit(benchmark::kMicrosecond);

void BM_ScheduleTick20Attacks(benchmark::State& state) {
    Windows& w = windows();
    if (!w.ready) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    double now = 1.0e9;
    bench::BudgetClock budget(500.0);
    for (auto _ : state) {
        // A second on: the countdowns run every time.
        now += 1000.0;
        GameClient::instance().notifySysncTime(now);
        budget.start();
        w.schedule->onTick(0);
        budget.stop();
    }
    budget.report(state);
}
BENCHMARK(BM_ScheduleTick20Attacks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
