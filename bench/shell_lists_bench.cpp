// The shell's widgets on the sample data: an animated removal at the top of a chat
// list of 200 items (199 followers start their slide), against 0.5 ms; a drag step of
// that list through its touch handler, against 50 us; the troop strip's reload of the
// sample army (eleven kinds and the guild's cell, every cell made), against 1 ms; and
// eight task bars told their progress and time, against 50 us. Each reports its mean
// time as a share of its budget ("of_budget", 1 = all of it).

#include <benchmark/benchmark.h>

#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BudgetClock.h"
#include "bench/SampleWorld.h"
#include "src/scenes/homebase/BaseScene.h"
#include "src/scenes/homebase/ShellListsScene.h"
#include "src/ui/TaskProgressDisplayer.h"
#include "src/ui/TroopTableView.h"
#include "src/ui/XListView.h"
#include "src/world/objects/GameObject.h"
#include "wren/base/Touch.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/nodes/Scene.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using bench::BudgetClock;

constexpr int kItems = 200;
constexpr float kItemHeight = 40.0f;
constexpr int kBars = 8;

// The sample world for one benchmark, and a scene on stage for the widgets.
struct Stage {
    bool ready = false;
    wren::Scene* scene = nullptr;

    Stage() {
        ready = bench::startSampleWorld();
        if (!ready) return;
        scene = wren::Scene::create();
        scene->retain();
        scene->onEnter();
    }
    ~Stage() {
        if (scene) {
            scene->onExit();
            scene->release();
        }
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        bench::stopSampleWorld();
    }
};

// A list of 200 items in a 300 x 400 frame, the first shown at the top.
XListView* fullList(wren::Scene* scene) {
    wren::ui::Layout* frame = wren::ui::Layout::create();
    frame->setContentSize(wren::Size(300, 400));
    scene->addChild(frame);
    XListView* list = XListView::create(frame);
    for (int i = 0; i < kItems; ++i) {
        wren::ui::Widget* item = wren::ui::Widget::create();
        item->setContentSize(wren::Size(300, kItemHeight));
        list->insertItem(item, 0);
    }
    list->jumpToFirstItem();
    return list;
}

void BM_AnimatedRemovalAtTheTop(benchmark::State& state) {
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    XListView* list = fullList(stage.scene);
    BudgetClock clock(500.0);
    for (auto _ : state) {
        clock.start();
        list->removeItem(0, true);
        clock.stop();
        // Back to 200 items with nothing running, untimed.
        for (wren::ui::Widget* item : list->getItems()) item->stopAllActions();
        list->getInnerContainer()->stopAllActions();
        list->getInnerContainer()->removeAllChildrenWithCleanup(true);
        list->removeAllItems();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        for (int i = 0; i < kItems; ++i) {
            wren::ui::Widget* item = wren::ui::Widget::create();
            item->setContentSize(wren::Size(300, kItemHeight));
            list->insertItem(item, 0);
        }
        list->jumpToFirstItem();
    }
    state.counters["followers"] = kItems - 1;
    clock.report(state);
}
BENCHMARK(BM_AnimatedRemovalAtTheTop)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    XListView* list = fullList(stage.scene);
    // A finger that came down in the middle and is past the threshold.
    wren::Touch* touch = new wren::Touch();
    touch->setTouchInfo(1, 150.0f, 200.0f);
    touch->setTouchInfo(1, 150.0f, 170.0f);
    BudgetClock clock(50.0);
    float y = 170.0f;
    int n = 0;
    for (auto _ : state) {
        // Up and down by 3 points, well inside the limits.
        y += (n++ / 8) % 2 == 0 ? -3.0f : 3.0f;
        touch->setTouchInfo(1, 150.0f, y);
        clock.start();
        list->onTouchMoved(touch, nullptr);
        clock.stop();
    }
    touch->release();
    state.counters["y"] = list->getInnerContainer()->getPositionY();
    clock.report(state);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

void BM_StripReload(benchmark::State& state) {
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    kestrel::ScriptSystem::instance().executeFile(ShellListsScene::kTroopScript);
    wren::ui::registerPlistFrames(ShellListsScene::kSheet);
    wren::ui::Widget* root = wrenkit::GUIReader::getInstance()->createWidgetFromJsonFile(ShellListsScene::kLayout);
    if (!root) {
        state.SkipWithError("no sample layout");
        return;
    }
    stage.scene->addChild(root);
    TroopTableView strip;
    strip.attachTo(wren::ui::findWidgetByName(root, "Panel_Troops"), ShellListsScene::kStripAt,
                   ShellListsScene::kStripView, ShellListsScene::kCell, 1);
    wren::ui::Widget* cell = wren::ui::findWidgetByName(root, "troopCell");
    BudgetClock clock(1000.0);
    for (auto _ : state) {
        clock.start();
        strip.reload(-1, cell);
        clock.stop();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["cells"] = static_cast<double>(strip.entries().size());
    strip.detach();
    clock.report(state);
}
BENCHMARK(BM_StripReload)->Unit(benchmark::kMicrosecond);

void BM_EightTaskBars(benchmark::State& state) {
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no headless GL context or no sample data");
        return;
    }
    kestrel::Kestrel::setLanguage(ShellListsScene::kLanguage);
    kestrel::ScriptSystem::instance().executeFile(BaseScene::kLayoutScript);
    GameWorld& world = GameWorld::instance();
    std::vector<kestrel::ref_ptr<TaskProgressDisplayer>> bars;
    // The sample base's wall has nine pieces: eight of them get a bar.
    const int32_t buildings = world.beginBuilding(kestrel::HashString("Wall").id(), false);
    for (int32_t i = 0; i < buildings && static_cast<int>(bars.size()) < kBars; ++i) {
        kestrel::ref_ptr<TaskProgressDisplayer> bar = new TaskProgressDisplayer();
        bar->attachToObject(world.buildingAt(i));
        if (bar->bar()) bars.push_back(bar);
    }
    if (static_cast<int>(bars.size()) < kBars) {
        state.SkipWithError("fewer than eight bars over the sample base");
        return;
    }
    BudgetClock clock(50.0);
    uint32_t seconds = 7200;
    for (auto _ : state) {
        // A new time each call, so that every text changes.
        seconds = seconds > 1 ? seconds - 1 : 7200;
        const float done = 1.0f - static_cast<float>(seconds) / 7200.0f;
        clock.start();
        for (const auto& bar : bars) bar->notifyTaskRunning(seconds, done);
        clock.stop();
    }
    for (const auto& bar : bars) bar->detach();
    state.counters["bars"] = static_cast<double>(bars.size());
    clock.report(state);
}
BENCHMARK(BM_EightTaskBars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
