// The shop at play size, over the sample data: showing a category of 30 buildings on
// the open shop (the catalogue, the page laid out, the visible cells filled with their
// preview nodes), against 8 ms; and one frame of the carousel's scroll with the
// position bar's cursor following, against 0.3 ms. Each reports its mean time as a
// share of its budget ("of_budget", 1 = all of it).
//
// The sample data has two defences: a table with 30, all allowed at the sample hall's
// level, is written to the writable folder, which the layer reads before the bundle.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/BudgetClock.h"
#include "bench/SampleWorld.h"
#include "src/app/AppGame.h"
#include "src/game/controller/GameController.h"
#include "src/state/shop/ShopState.h"
#include "src/ui/KeyBackController.h"
#include "wren/extension/TableView.h"

namespace {

constexpr int kDefences = 30;

std::string defenceName(int i) { return "Turret" + std::to_string(i + 1); }

std::string buildingsTable() {
    std::string csv =
        "Name,Class,Size,MaxStoredCrystal,MaxStoredMagicspring,ProduceResource,MaxLevel,AttackRange,Bullet,"
        "BuildingCost,BuildingResouce,BuildingTime,HitPoint,NameTID\n"
        "String,String,Vector2F,int,int,int,int,Float,String,int,String,int,int,String\n"
        "TownHall,TownHall,4x4,2000,2000,,4,,,0,crystal,0,1500,TID_TOWN_HALL\n";
    for (int i = 0; i < kDefences; ++i) csv += defenceName(i) + ",Defenses,3x3,,,,1,8,shot,100,crystal,60,400,\n";
    return csv;
}

std::string hallTable() {
    std::string names = "Name", types = "String", row = "Limits";
    for (int i = 0; i < kDefences; ++i) {
        names.append(",").append(defenceName(i));
        types += ",int";
        row += ",2";
    }
    return names + "\n" + types + "\n" + row + "\n";
}

struct Shop {
    bool ready = false;
    ShopState* shop = nullptr;

    Shop() {
        // Made first, so that the back-key stack outlives the shop that leaves it.
        KeyBackController::instance();
        const wren::test::TempDir& folder = bench::writableFolder();
        folder.write("datafiles/data/mankind/buildings.csv", buildingsTable());
        folder.write("datafiles/data/share/townhall.csv", hallTable());
        if (!bench::startSampleWorld()) return;
        AppGame::instance()->loadGuiConfig(AppGame::kGuiConfigFile);
        GameController::instance().initController();
        shop = new ShopState(AppGame::instance(), "ShopState", "ShopState.ejson");
        ready = shop->catalogueLoaded();
    }

    ~Shop() {
        if (shop) {
            if (shop->isActive()) shop->closeState(STATE_ACTION_NONE);
            shop->release();
        }
        GameController::instance().destroyController();
        bench::stopSampleWorld();
    }
};

Shop& shop() {
    static Shop s;
    return s;
}

void BM_ShopOpen30Defences(benchmark::State& state) {
    Shop& s = shop();
    if (!s.ready) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    // The screen's layout is loaded once, as the game keeps it while the shop is open:
    // what is measured is the shop's own work on the category.
    if (!s.shop->openState(STATE_ACTION_NONE)) {
        state.SkipWithError("the shop did not open");
        return;
    }
    bench::BudgetClock budget(8000.0);
    for (auto _ : state) {
        budget.start();
        s.shop->loadCatalogue();
        s.shop->switchItemType(ShopState::ITEM_BUILDING_DEFENSES);
        budget.stop();
    }
    budget.report(state);
    state.counters["cells"] = double(s.shop->buildingList(ShopState::ITEM_BUILDING_DEFENSES).size());
    s.shop->closeState(STATE_ACTION_NONE);
}
BENCHMARK(BM_ShopOpen30Defences)->Unit(benchmark::kMicrosecond);

void BM_ShopScrollFrame(benchmark::State& state) {
    Shop& s = shop();
    if (!s.ready || !s.shop->openState(STATE_ACTION_NONE)) {
        state.SkipWithError("the shop did not open");
        return;
    }
    s.shop->switchItemType(ShopState::ITEM_BUILDING_DEFENSES);
    wren::extension::TableView* table = s.shop->tableView();
    const float step = s.shop->cellSize().width * 0.1f;
    float x = table->getContentOffset().x;
    float direction = -1.0f;
    int steps = 0;
    bench::BudgetClock budget(300.0);
    for (auto _ : state) {
        // Back and forth over the first cells: a finger's move each frame.
        if (++steps % 40 == 0) direction = -direction;
        x += direction * step;
        budget.start();
        table->setContentOffset(wren::Vec2(x, 0));
        budget.stop();
    }
    budget.report(state);
    s.shop->closeState(STATE_ACTION_NONE);
}
BENCHMARK(BM_ShopScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
