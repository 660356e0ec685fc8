// The troop training window at play size, over the sample world: its open with 11
// troop types (the list filled, the selected troop's details shown), against 3 ms;
// and one round of the queue's reports (eight slots, the times and the counts),
// against 0.3 ms. Each reports its mean time as a share of its budget ("of_budget",
// 1 = all of it).
//
// The sample data has no troop table: one of 11 troops, and the world's list of
// tables naming it, are written to the writable folder, which the layer reads before
// the bundle. The window's panel is built here with every widget it looks up.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "bench/BudgetClock.h"
#include "bench/SampleWorld.h"
#include "src/app/AppGame.h"
#include "src/game/controller/GameController.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "src/world/MapSeralizer.h"
#include "src/world/objects/GameObject.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"

namespace {

// The fixture is ready only if the window counts exactly this many troops, so the tables and this
// number must change together.
constexpr int kTroops = 11;
constexpr int kSlots = 8;

// Turns a zero-based index into a one-based name: 0 gives Trooper1 and 10 gives Trooper11. Both
// tables and the queue's troop id go through it, so their names always agree.
std::string troopName(int i) { return "Trooper" + std::to_string(i + 1); }

// Two heading lines come first, the column names and then their types, followed by one line per
// troop. All of them have 15 fields, so a new column needs an entry in each of the three places.
std::string unitsTable() {
    std::string csv =
        "Name,Class,Size,NameTID,HousingSpace,ConditionBuildingLevel,BuildingCost,BuildingTime,HitPoint,Damage,"
        "AttackSpeed,Speed,TheTypeOfAttack,AttackTargetType,PreferedTargetDamageMod\n"
        "String,String,Vector2F,String,int,int,int,int,int,Float,int,Float,int,int,int\n";
    for (int i = 0; i < kTroops; ++i) {
        // Only housing space and the required building level vary, cycling through 1 to 3 and 1 to
        // 4. Trooper5 (i = 4) gets 1 + 4 % 3 = 2 and 1 + 4 % 4 = 1.
        csv += troopName(i) + ",Soldier,1x1,TID_TROOPER," + std::to_string(1 + i % 3) + "," + std::to_string(1 + i % 4) +
               ",50,120,100,12.5,1,1.5,0,1,2\n";
    }
    return csv;
}

// This table lies the other way round from the units table: each troop is a column, and the single
// data line, Troops, holds a 1 under each.
std::string troopTable() {
    std::string names = "Name", types = "String", counts = "Troops";
    for (int i = 0; i < kTroops; ++i) {
        names.append(",").append(troopName(i));
        types += ",int";
        counts += ",1";
    }
    return names + "\n" + types + "\n" + counts + "\n";
}

std::string worldWithTroopTable() {
    // The macro must be a string literal, since it is joined to the path at compile time. If the
    // file can't be opened, the text stays empty and is returned so.
    std::ifstream file(SKYFORT_SOURCE_DIR "/assets/datafiles/world.cfg");
    std::stringstream text;
    text << file.rdbuf();
    std::string world = text.str();
    // The sample world lists the troops' table already; the file written here takes
    // its place. Listed twice, every troop would be listed twice.
    if (world.find("datafiles/data/share/troops.csv") != std::string::npos) return world;
    // The entry goes just before the closing tag, inside the list. Without that tag the text is
    // returned unchanged.
    const size_t end = world.find("</ShareData>");
    if (end != std::string::npos) world.insert(end, "<t file=\"datafiles/data/share/troops.csv\" flag=\"3\" />");
    return world;
}

// Returns the widget in its own type, so a caller can go on to size it or hang children on it in
// the same expression.
template <typename T>
T* add(wren::ui::Widget* parent, const char* name, T* widget) {
    widget->setName(name);
    parent->addChild(widget);
    return widget;
}

wren::ui::Text* text(wren::ui::Widget* parent, const char* name) { return add(parent, name, wren::ui::Text::create()); }
wren::ui::ImageView* image(wren::ui::Widget* parent, const char* name) {
    return add(parent, name, wren::ui::ImageView::create());
}
wren::ui::Button* button(wren::ui::Widget* parent, const char* name) {
    return add(parent, name, wren::ui::Button::create());
}
wren::ui::Layout* panel(wren::ui::Widget* parent, const char* name) {
    auto* p = add(parent, name, wren::ui::Layout::create());
    p->setContentSize(wren::Size(200.0f, 140.0f));
    return p;
}

// The training window's panel with every widget it looks up, in a root as the bar's
// layout holds it.
wren::ui::Layout* trainPanel(wren::ui::Layout* root) {
    wren::ui::Layout* p = panel(root, "trainPanel");
    // This one sits beside the training panel under the root, not inside it.
    panel(root, "MainCover");
    panel(p, "TrainTroopWindow");
    button(p, "exit_TrainTroop");
    button(p, "BackButton");
    text(p, "name");
    auto* list = add(p, "ListView_info", wren::ui::ListView::create());
    list->setContentSize(wren::Size(760.0f, 150.0f));
    wren::ui::Layout* cell = panel(p, "SoliderCell");
    image(cell, "img_nor");
    image(cell, "img_name");
    // The head, the icons and the texts below hang on this image, not on the cell itself.
    wren::ui::ImageView* soldier = image(cell, "Solider_0");
    for (const char* n : {"Image_head", "renkouIcon", "resIcon"}) image(soldier, n);
    for (const char* n : {"soliderName", "renkou", "tip", "resNum"}) text(soldier, n);
    panel(cell, "touchLayer");
    wren::ui::Layout* info = panel(p, "InfoPanel");
    wren::ui::Layout* infoTab = panel(info, "Info");
    for (const char* n : {"label_pianhao", "label_mubiao", "label_leixing", "label_shijian", "pianhao", "mubiao",
                          "leixing", "shijian"}) {
        text(infoTab, n);
    }
    wren::ui::Layout* pro = panel(info, "Pro");
    for (const char* n : {"label_shengming", "label_gongjili", "label_gongsu", "label_mofa", "label_fangyu", "label_yisu",
                          "label_lv", "label_name", "shengming", "gongjili", "gongsu", "mofa", "fangyu", "yisu"}) {
        text(pro, n);
    }
    for (const char* n : {"label_info", "label_pro", "lockInfo"}) text(info, n);
    for (const char* n : {"btn_xunlian", "btn_info", "btn_pro"}) button(info, n);
    for (const char* n : {"img_info", "img_pro"}) image(info, n);
    // Nested calls put the text inside the button. The name num comes back in each queue slot, so
    // it is unique only within its parent.
    text(button(info, "btn_vip"), "num");
    wren::ui::Layout* queue = panel(p, "TrainingPanel");
    for (const char* n : {"time", "taskTime", "train_title", "timelable", "train_fastDone", "label_jianzao", "train_num"}) {
        text(queue, n);
    }
    add(queue, "taskProgress", wren::ui::LoadingBar::create());
    image(queue, "arrows");
    text(button(queue, "fastDone"), "cost");
    // Slots are named from 1, task1 to task8, matching the numbers the queue benchmark reports.
    for (int k = 1; k <= kSlots; ++k) {
        const std::string name = "task" + std::to_string(k);
        wren::ui::ImageView* slot = image(queue, name.c_str());
        button(slot, "removeTask");
        text(slot, "num");
    }
    return p;
}

// Both benchmarks share one of these. The constructor writes the tables, starts the world, then
// builds and opens the window; ready stays false if any stage fails, and the benchmarks check it
// before touching the pointers.
struct Training {
    bool ready = false;
    GameObject* hall = nullptr;
    TrainTroopsWindow* window = nullptr;
    wren::ui::Layout* root = nullptr;

    Training() {
        const wren::test::TempDir& folder = bench::writableFolder();
        // All three files have to be in place before the world starts, because that is when the
        // tables are read.
        folder.write("datafiles/world.cfg", worldWithTroopTable());
        folder.write("datafiles/data/mankind/units.csv", unitsTable());
        folder.write("datafiles/data/share/troops.csv", troopTable());
        if (!bench::startSampleWorld()) return;
        const uint32_t hallKey = kestrel::HashString("TownHall").id();
        hall = MapSeralizer::instance().newBuilding(1, hallKey, hallKey, 2, 20, 20, false);
        root = wren::ui::Layout::create();
        // Root and window are each held by a reference of this struct, one from retain and one
        // from new, and the destructor releases both.
        root->retain();
        window = new TrainTroopsWindow();
        window->setPanel(trainPanel(root));
        // Nothing is tapped here, so the touch handler does nothing.
        window->setup(root, [](wren::Ref*, wren::ui::Widget::TouchEventType) {});
        // The hall may be null at this point, hence the guarded database; ready then comes out
        // false.
        window->open(hall, hall ? hall->database() : nullptr);
        ready = hall && window->unitCount() == kTroops;
    }

    ~Training() {
        // The pointers are still null when the constructor returned early. The widgets go before
        // the world is stopped.
        if (window) window->release();
        if (root) root->release();
        bench::stopSampleWorld();
    }
};

// Built on first use and destroyed at exit, so the cost of starting the world stays outside the
// timed loops and is paid once.
Training& training() {
    static Training t;
    return t;
}

void BM_TrainTroopsWindowOpen11Troops(benchmark::State& state) {
    Training& t = training();
    if (!t.ready) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    bench::BudgetClock budget(3000.0);
    for (auto _ : state) {
        budget.start();
        // The constructor has already opened the window once, so each measured open is a repeat on
        // a filled window. Ready guarantees that the hall is not null.
        t.window->open(t.hall, t.hall->database());
        budget.stop();
    }
    budget.report(state);
    state.counters["troops"] = t.window->unitCount();
}
BENCHMARK(BM_TrainTroopsWindowOpen11Troops)->Unit(benchmark::kMicrosecond);

void BM_TrainingQueueReportRound(benchmark::State& state) {
    Training& t = training();
    if (!t.ready) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    t.window->setShown(true);
    // All eight slots report this same troop, Trooper1, hashed once outside the timed part.
    const uint32_t first = kestrel::HashString(troopName(0)).id();
    bench::BudgetClock budget(300.0);
    uint32_t seconds = 600;
    for (auto _ : state) {
        budget.start();
        t.window->startUpdateTargetInfo();
        // The slot number also serves as the last argument, so both run from 1 to 8 within a
        // round.
        for (int k = 1; k <= kSlots; ++k) t.window->taskSingleTarget(first, k, k);
        t.window->notifyTasktime(seconds, 30, 0.25f);
        t.window->notifyTargetStored(20, 8, 40, 10);
        budget.stop();
        // Counts 600, 599, down to 1 and then back to 600, so the time never reaches zero and no
        // two rounds in a row report the same one. It changes after the clock has stopped.
        seconds = seconds > 1 ? seconds - 1 : 600;
    }
    budget.report(state);
}
BENCHMARK(BM_TrainingQueueReportRound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
