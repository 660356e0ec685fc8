/*
 * Shows a list, a troop strip and a running building task over the home base. initLists() runs the
 * scripts that supply the tasks and troops, starts the task timer, loads the layout, and then
 * fills the list and the strip found in it by name. Fixed-step runs install a frame clock first.
 * shutdownBase() detaches the strip and stops the timer while the world still exists.
 */
#include "src/scenes/homebase/ShellListsScene.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/FrameClock.h"
#include "src/ui/XListView.h"
#include "src/world/GameWorld.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/platform/Clock.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

ShellListsScene* ShellListsScene::create(bool fixedStep) {
    auto* scene = new ShellListsScene();
    if (!scene->initLists(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool ShellListsScene::initLists(bool fixedStep) {
    if (fixedStep) {
        clock_ = std::make_unique<FrameClock>();
        // Goes in before the base and the scripts, so that times they take from the clock are
        // frame times from the start.
        wren::setClock(clock_.get());
    }
    if (!initBase(fixedStep)) return false;
    // The time left on the task bar is written in the player's language.
    kestrel::Kestrel::setLanguage(kLanguage);
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    scripts.executeFile(kTaskScript);
    scripts.executeFile(kTroopScript);
    // The task clock, as the home scene runs it.
    if (BuildingTaskCenter* tasks = GameWorld::instance().taskCenter()) {
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
            time->addTimer(tasks, BuildingTaskCenter::kTickMs, true);
            // Remembers that the timer was really added, so shutdownBase() removes it only in that
            // case.
            taskTimer_ = true;
        }
    }

    wren::ui::registerPlistFrames(kSheet);
    wren::ui::Widget* root = wrenkit::GUIReader::getInstance()->createWidgetFromJsonFile(kLayout);
    if (!root) {
        shutdownBase();
        return false;
    }
    addChild(root);
    // The cast gives null when Panel_List is missing or is not a Layout.
    list_ = XListView::create(dynamic_cast<wren::ui::Layout*>(wren::ui::findWidgetByName(root, "Panel_List")));
    wren::ui::Widget* troops = wren::ui::findWidgetByName(root, "Panel_Troops");
    if (!list_ || !troops) {
        shutdownBase();
        return false;
    }
    fillList();
    strip_.attachTo(troops, kStripAt, kStripView, kCell, 1);
    strip_.setSelectMark(wren::ui::findWidgetByName(root, "selectMark"));
    // The strip's entries have to be loaded before fillStrip() can look for the spent kind.
    strip_.reload(-1, wren::ui::findWidgetByName(root, "troopCell"));
    fillStrip();
    return true;
}

void ShellListsScene::fillList() {
    for (const wren::Color3B& colour : kPanelColours) {
        wren::ui::Layout* panel = wren::ui::Layout::create();
        panel->setBackGroundColorType(wren::ui::Layout::BackGroundColorType::SOLID);
        panel->setBackGroundColor(colour);
        panel->setContentSize(wren::Size(list_->getContentSize().width, kPanelHeight));
        // Inserting at 0 reverses the colours: the last one, {60, 200, 210}, ends at index 0 and
        // {230, 200, 60} at index 2, which is the panel removed below.
        list_->insertItem(panel, 0);
    }
    list_->jumpToFirstItem();
    list_->removeItem(kRemovedPanel, true);
}

// Uses up the whole count of the first entry whose type id matches kSpentKind, then reports its
// cell as touched, with no touch object behind it. When no entry matches, the strip stays as
// loaded.
void ShellListsScene::fillStrip() {
    const uint32_t spent = kestrel::HashString(kSpentKind).id();
    const std::vector<TroopEntry>& entries = strip_.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].type != spent) continue;
        wren::extension::TableView* table = strip_.getTableView();
        wren::extension::TableViewCell* cell = table->cellAtIndex(static_cast<ssize_t>(i));
        strip_.useTroop(static_cast<int>(i), entries[i].count, cell);
        strip_.tableCellTouched(table, cell, nullptr);
        return;
    }
}

void ShellListsScene::shutdownBase() {
    if (!isUp()) return;
    strip_.detach();
    // Only the pointer is dropped, so list() gives null once the base is down.
    list_ = nullptr;
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    // Must come before the base's shutdown, which shuts down the world that supplies the task
    // center.
    if (taskTimer_ && time) time->removeTimer(GameWorld::instance().taskCenter());
    taskTimer_ = false;
    BaseScene::shutdownBase();
}

ShellListsScene::~ShellListsScene() {
    shutdownBase();
    // The clock stays installed through the shutdown above and is taken out before clock_ is
    // destroyed with the other members.
    if (clock_) wren::setClock(nullptr);
}
