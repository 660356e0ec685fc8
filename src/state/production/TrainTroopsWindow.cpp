/*
 * Runs a building's training window for troops or spells. Opening fills the captions, the unit
 * list and the details; touching a cell selects a unit and leaves its index on the train button,
 * whose release orders the unit from GameController or, for injured troops, asks the scripts. Task
 * reports come back through the notify and task methods, which redraw the queue and set the finish
 * button's tag, and that tag decides what a tap on it does. Touches on cells and queue slots share
 * one hold flag. The queue's widgets are bound in setup, so it must run before open.
 */
#include "src/state/production/TrainTroopsWindow.h"

#include <cmath>
#include <cstdio>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XStepAction.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "src/world/visuals/BuildingClickEffector.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/extension/TableView.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"

namespace {

using TroopTouch = wren::ui::Widget::TouchEventType;

constexpr const char* kTroopCellFrame = "bg_soldierCell.png";
constexpr const char* kSelectedTroopCellFrame = "bg_soldierCell_select.png";
const wren::Color3B kInjuredRed{255, 0, 0};
const wren::Color3B kCostWhite{255, 255, 255};

// Training, cancelling and finishing all ask this first and refuse with a tip while it holds.
// Without a battle centre the answer is false.
bool troopWindowAwaitsDefence() {
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    return battle && battle->isWaitDefense();
}

// Calls a script function with no arguments and one integer result. The value starts at 0 and
// stays 0 if the reader is never run.
int32_t troopScriptInt(const char* function) {
    int32_t value = 0;
    homescript::call(
        function, {}, 0, 1, [](kestrel::ScriptSystem&) {}, [&](kestrel::ScriptSystem& s) { value = s.popInt(); });
    return value;
}

// Takes the same route as troopScriptInt, but pushes the unit type as the one argument. Callers
// treat a result other than 0 as the unit having injured troops.
int32_t injuredTroops(uint32_t type) {
    int32_t value = 0;
    homescript::call(
        "TroopMgr.getInjuryArmyNum", {}, 1, 1, [&](kestrel::ScriptSystem& s) { s.pushUInt(type); },
        [&](kestrel::ScriptSystem& s) { value = s.popInt(); });
    return value;
}

// The format must take exactly one int. snprintf cuts a line off at 31 characters rather than
// writing past the buffer.
std::string troopPrinted(const char* format, int32_t value) {
    char line[32];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

std::string troopPrintedReal(const char* format, double value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

void setTroopLabelColour(wren::ui::Widget* widget, const wren::Color3B& colour) {
    if (widget) widget->setColor(colour);
}

// The listener holds a bare pointer to the window, so the widget must not deliver touches after
// the window is gone. A missing widget is skipped, which lets callers pass the result of a lookup
// directly.
void bindTroopHandler(wren::ui::Widget* widget, TrainTroopsWindow* window,
                 void (TrainTroopsWindow::*handler)(wren::Ref*, TroopTouch)) {
    if (!widget) return;
    widget->addTouchEventListener([window, handler](wren::Ref* sender, TroopTouch type) { (window->*handler)(sender, type); });
}

// Relies on the touch layer being a direct child of its cell; a layer nested deeper would yield
// the wrong widget.
wren::ui::Widget* troopCellOf(wren::ui::Widget* touchLayer) {
    return touchLayer ? dynamic_cast<wren::ui::Widget*>(touchLayer->getParent()) : nullptr;
}

}  // namespace

TrainTroopsWindow::TrainTroopsWindow() : TrainTroopsWindow(kWindowId) {}

// The list starts with 16 null entries, so its size says nothing about how many units there are.
// unitCount_ is the limit to check before indexing.
TrainTroopsWindow::TrainTroopsWindow(int32_t windowId)
    : BuildingPopWindow(windowId), units_(16, nullptr) {}

TrainTroopsWindow::~TrainTroopsWindow() {
    BuildingTaskCenter* centre = GameWorld::instance().taskCenter();
    // Another window may have registered itself since, so the listener is cleared only if it is
    // still this one.
    if (centre && centre->getBuildtaskListener() == this) centre->setBuildtaskListener(nullptr);
}

wren::ui::Widget* TrainTroopsWindow::child(const char* name) const { return screen::child(panel(), name); }

// Building levels count from 0 while the table's condition counts from 1: a building whose level()
// is 2 counts as 3 and meets a condition of 3. A record without the condition column counts as
// locked, and so does a window without a building.
bool TrainTroopsWindow::unlocked(const IDatabaseObject* record) const {
    const GameObject* object = building();
    if (!object || !record::has(record, DataKeys::ConditionBuildingLevel, 0)) return false;
    return int64_t(object->level()) + 1 >= record::toInt(record, DataKeys::ConditionBuildingLevel, 0);
}

// An operation code of 0 doubles as the mark of a locked unit; refreshList and onCellAction test
// for it.
int32_t TrainTroopsWindow::trainOperation(const IDatabaseObject* record) const {
    return unlocked(record) ? OP_TRAIN_TROOPS : 0;
}

// The capacity is read from the building's own record, in the column of its current level, so it
// has to be asked for again after an upgrade. Without a building it is 0.
int32_t TrainTroopsWindow::queueCapacity() const {
    const GameObject* object = building();
    return object ? record::toInt(record(), DataKeys::ProducePerHour, object->level()) : 0;
}

// ---- set-up, opening and closing --------------------------------------------------------

void TrainTroopsWindow::setup(wren::ui::Widget*, const TouchCallback& callback) {
    wren::ui::Widget* layout = panel();
    if (!layout) return;
    setRestPosition(layout->getPosition());
    // Binding comes before the steps below that ask the queue for its finish button and its slots.
    queue_.bind(layout);
    // The cover is a sibling of the panel, so it is looked up from the panel's parent. It stays
    // hidden and untouchable here until setShown turns it on together with the panel.
    if (wren::ui::Widget* cover = screen::child(dynamic_cast<wren::ui::Widget*>(layout->getParent()), "MainCover")) {
        cover->setVisible(false);
        cover->setTouchEnabled(false);
        cover->addTouchEventListener(callback);
    }
    const char* windowName = isTroopKind() ? "TrainTroopWindow" : "CreateSpellWindow";
    if (wren::ui::Widget* body = seekWidget(windowName)) body->setTouchEnabled(true);
    if (wren::ui::Widget* exit = seekWidget("exit_TrainTroop")) exit->addTouchEventListener(callback);
    if (wren::ui::Widget* back = seekWidget("BackButton")) {
        back->setTouchEnabled(true);
        back->addTouchEventListener(callback);
    }
    if (wren::ui::Widget* finish = queue_.fastDone()) {
        finish->setTouchEnabled(true);
        finish->addTouchEventListener(callback);
    }
    int32_t k = 0;
    for (wren::ui::Widget* slot : queue_.slotWidgets()) {
        // The tag counts slot positions from 1 and advances even when a slot has no remove button,
        // so a gap does not shift the tags of later slots.
        ++k;
        if (wren::ui::Widget* remove = screen::child(slot, "removeTask")) {
            remove->setTag(k);
            remove->setTouchEnabled(true);
            bindTroopHandler(remove, this, &TrainTroopsWindow::cancelTroop);
        }
    }
    if (isTroopKind()) cellTemplate_ = child("SoliderCell");
    if (cellTemplate_ && isTroopKind()) {
        // The template itself stays hidden; refreshList makes its clones visible one by one.
        cellTemplate_->setVisible(false);
        cellTemplate_->setTag(0);
    }
    layout->setVisible(false);
}

// The order matters: the hint text id is chosen before any cell is filled, the base class takes
// the building before anything asks for it, and the unit records are loaded before the list is
// built from them. The window is held throughout, because these calls reach other parts of the
// game. finishNow calls this again on a window that is already open.
void TrainTroopsWindow::open(GameObject* object, const IDatabaseObject* buildingRecord) {
    const screen::Held self(this);
    wren::ui::Widget* info = child("InfoPanel");
    wren::ui::Widget* infoTab = screen::child(info, "Info");
    wren::ui::Widget* proTab = screen::child(info, "Pro");
    const auto caption = [](wren::ui::Widget* parent, const char* name, const char* id) {
        screen::setText(screen::child(parent, name), screen::text(id));
    };
    caption(infoTab, "label_pianhao", "TID_LOVE_ATTACK");
    caption(infoTab, "label_mubiao", "TID_GONGJIMUBIAO");
    caption(infoTab, "label_leixing", "TID_DAMAGE_TYPE");
    caption(infoTab, "label_shijian", "TID_JIANZAOSHIJIAN");
    caption(proTab, "label_shengming", "TID_SHENGMINGZHI");
    caption(proTab, "label_gongjili", "TID_GONGJILI");
    caption(proTab, "label_gongsu", "TID_GONGJISHUDU");
    caption(proTab, "label_mofa", "TID_MOFAZHI");
    caption(proTab, "label_fangyu", "TID_FANGYULI");
    caption(proTab, "label_yisu", "TID_YIDONGSHUDU");
    // These two captions are hidden here, and showUnitInfo hides the matching values.
    screen::setVisible(screen::child(proTab, "label_mofa"), false);
    screen::setVisible(screen::child(proTab, "label_fangyu"), false);
    caption(info, "label_info", "TID_BINGZHONGLEIXING");
    caption(info, "label_pro", "TID_XIANGXISHUXING");
    caption(queue_.panel(), "train_title", "TID_TRAINED_ARMYNUM");
    caption(queue_.panel(), "timelable", "TID_TOTALTIME");
    caption(queue_.panel(), "train_fastDone", "TID_FINISHNOW_TRAIN");
    caption(queue_.panel(), "label_jianzao", "TID_JIANZAODUILIE");
    bindTroopHandler(screen::child(info, "btn_xunlian"), this, &TrainTroopsWindow::trainTouchEvent);
    for (const auto& [name, infoSide] : {std::pair{"btn_info", true}, std::pair{"btn_pro", false}}) {
        if (wren::ui::Widget* tab = screen::child(info, name)) {
            tab->setTouchEnabled(true);
            // The flag is copied into a plain variable because a lambda cannot capture a
            // structured binding before C++20.
            const bool side = infoSide;
            tab->addTouchEventListener([this, side](wren::Ref*, TroopTouch type) {
                if (type == TroopTouch::ENDED) showInfoTab(side);
            });
        }
    }
    queue_.setShown(false);
    const bool firstRace = GameWorld::instance().race() == 1;
    if (isTroopKind()) {
        lockHintTextId_ = firstRace ? "TID_MAIN_UNLOCKARMSHINT" : "TID_UPGRADE_HATCHERY_POND";
    } else {
        // A race other than 1 gets the second text. fillCell and showUnitInfo put the required
        // building level into whichever text is chosen here.
        lockHintTextId_ = firstRace ? "TID_UPGRADE_MAGIC_GUILD" : "TID_UPGRADE_DEATH_FACTORY";
    }
    guideTrained_ = 0;

    BuildingPopWindow::open(object, buildingRecord);
    // The records are read once in the window's life; later openings reuse units_ and refresh only
    // what the cells show.
    if (firstOpen_) {
        loadUnitRecords();
        firstOpen_ = false;
    }
    if (isTroopKind()) {
        refreshList();
    } else if (unitTable_) {
        unitTable_->reloadData(false);
    }
    const int32_t vip = troopScriptInt("UserManage.getMeVipLv");
    if (wren::ui::Widget* vipButton = seekWidget(info, "btn_vip")) {
        bindTroopHandler(vipButton, this, &TrainTroopsWindow::vipTouchEvent);
        screen::setText(screen::child(vipButton, "num"), troopPrinted("%d", vip));
    }
    // Status 0 puts the queue display and the guide's count back to idle. It goes before
    // attaching, so that a report arriving from the task is not wiped by this reset.
    notifyTaskstatus(0);
    BuildingTaskCenter* centre = GameWorld::instance().taskCenter();
    if (centre) centre->setBuildtaskListener(this);
    taskAttached_ = building() && BuildingTaskCenter::attachListener(taskKind_, building(), this);
    // With no task to attach to, the heading is written from here: a capacity of 20 is shown with
    // 0 queued.
    if (!taskAttached_) notifyTargetStored(queueCapacity(), 0, 0, 0);
}

// Flattens the table, which is grouped by level, into units_ in the table's own order. That order
// becomes the cell order, and a unit's position here is the index that the tags of cells, touch
// layers and the train button carry.
void TrainTroopsWindow::loadUnitRecords() {
    unitCount_ = 0;
    GameWorld& world = GameWorld::instance();
    DataCenter* shared = world.shareDataCenter();
    const DataCenter* data = world.dateCenter();
    if (!shared || !data) return;
    const DataCenter::LevelTable* table = nullptr;
    if (windowId() == kWindowId) table = &shared->troopTable();
    // The window id picks the table. An id that matches neither leaves unitCount_ at 0, and the
    // list stays empty.
    if (windowId() == 3) table = &shared->spellTable();
    if (!table) return;
    for (const auto& [level, entries] : *table) {
        for (const ObjectStore& entry : entries) {
            const IDatabaseObject* unit = data->data(entry.id);
            // An entry without a record is skipped without using up an index, so the indexes stay
            // contiguous.
            if (!unit) continue;
            const auto at = static_cast<size_t>(unitCount_);
            // The first 16 units overwrite the null entries made by the constructor; the
            // seventeenth has index 16, equal to the size, and is appended.
            if (at < units_.size()) {
                units_[at] = unit;
            } else {
                units_.push_back(unit);
            }
            ++unitCount_;
        }
    }
}

// A second call finds the panel hidden and returns, so the steps below run once for each opening.
// The task listener is detached while the building is still known, because dropping the building
// comes right after.
void TrainTroopsWindow::close() {
    if (!panel() || !panel()->isVisible()) return;
    const screen::Held self(this);
    if (BuildingClickEffector* effector = GameController::instance().buildingPickerEffector()) {
        effector->updateHeadState();
    }
    if (BuildingTaskCenter* centre = GameWorld::instance().taskCenter()) centre->setBuildtaskListener(nullptr);
    if (GameObject* object = building()) {
        if (taskAttached_) BuildingTaskCenter::detachListener(taskKind_, object);
        taskAttached_ = false;
        // The window keeps no building while closed: late reports find none.
        BuildingPopWindow::onGameObjectGone(object);
    }
    setShown(false);
    playSlideAction(2);
    // A window opened from a parent leaves the side panels as they are; otherwise they come back
    // here.
    if (!parentWindow()) setSidePanelsHidden(false);
    KeyBackController::instance()->removeListener(this);
    if (isTroopKind()) {
        FirstGuide::instance()->notifyTrainWindowClosed();
        // Ending the guide's hold on a unit also lifts the block on cancelling, which cancelTroop
        // derives from this id.
        if (guideUnitId_ != 0) {
            guideUnitId_ = 0;
            guideArrow_ = nullptr;
        }
        // Injured troops are offered to the scripts one tap at a time in trainTouchEvent; the
        // request to submit them is made on closing.
        homescript::call("TroopMgr.trySubmitRecoveryArmy");
    }
}

// Keeps three things in step: the panel, the cover beside it and the game's own touch input, which
// is off while the window is shown.
void TrainTroopsWindow::setShown(bool shown) {
    screen::setActive(panel(), shown);
    wren::ui::Widget* parent = panel() ? dynamic_cast<wren::ui::Widget*>(panel()->getParent()) : nullptr;
    screen::setActive(screen::child(parent, "MainCover"), shown);
    GameController::instance().touchEnabled = !shown;
}

bool TrainTroopsWindow::onCloseTouched(wren::Ref* sender) {
    // The scripts told below may reach anything: the window is held for the call.
    const screen::Held self(this);
    // The base class gets the touch first, and the tags are looked at only if it did not take it.
    // The result is false on each path.
    if (BuildingPopWindow::onCloseTouched(sender)) return false;
    auto* widget = dynamic_cast<wren::ui::Widget*>(sender);
    if (!widget) return false;
    // notifyTargetStored writes these tags on the finish button, so the same button either
    // explains that the camps are full or finishes the queue.
    if (widget->getTag() == kCampsFullTag) {
        const char* camp = GameWorld::instance().race() == 2 ? "TID_HATCHERY_POND_NAME" : "TID_MILITARY_CAMP_NAME";
        screen::refusalTip(screen::format("TID_MILITARYCAMP_FULL", {screen::text(camp)}));
    } else if (widget->getTag() == kFinishTag) {
        finishNow();
    }
    return false;
}

void TrainTroopsWindow::finishNow() {
    FirstGuide* guide = FirstGuide::instance();
    // While the guide waits for training, finishing is held back until the army and the queued
    // troops together reach the target. With a target of 10 and an army of 4, 5 queued troops make
    // 9 and the tap is ignored; 6 make 10 and it goes on. The sum is 64-bit so that it cannot
    // overflow.
    if (guide->isRunning() && guide->waitsForTroopTraining() &&
        int64_t(troopScriptInt("TroopMgr.numArmy")) + guideTrained_ < guideTarget_) {
        return;
    }
    if (troopWindowAwaitsDefence()) {
        screen::refusalTip(screen::text("TID_FIGHT"));
        return;
    }
    bool refreshSelection = false;
    GameController::instance().doOperation(OP_FINISH_NOW, building() ? building()->objInfo() : 0, &refreshSelection);
    // The display is emptied at once, without waiting for a task report, and the button is
    // disabled so that a second tap does not send the operation again.
    queue_.setShown(false);
    if (queue_.fastDone()) queue_.fastDone()->setTouchEnabled(false);
    notifyTargetStored(queueCapacity(), 0, 0, 0);
    // The spell kind is opened again with the same building and record, which reloads its table
    // and attaches to the task afresh.
    if (!isTroopKind() && building() && record()) open(building(), record());
    if (guide->isRunning()) {
        guide->notifyTroopArmysComplate();
        guideTrained_ = 0;
    }
}

// ---- the troop list and the details ---------------------------------------------------

void TrainTroopsWindow::refreshList() {
    // The details stay hidden unless the selected index turns out to be valid at the end, where
    // showUnitInfo makes them visible again.
    screen::setVisible(child("InfoPanel"), false);
    // The selection survives a refresh through the tag of its touch layer. Before a first
    // selection the index is 0, so the first unit is chosen.
    const int32_t selected = selectedTouchLayer_ ? selectedTouchLayer_->getTag() : 0;
    auto* list = dynamic_cast<wren::ui::ListView*>(child("ListView_info"));
    // Has to run after fillCell, which loads the plain frame, hides the name and may grey the
    // cell. The selected look undoes all three for the frame and the name.
    const auto selectLook = [this](wren::ui::Widget* cell) {
        wren::ui::Widget* background = screen::child(cell, "img_nor");
        wren::ui::Widget* name = screen::child(cell, "img_name");
        loadFrame(background, kSelectedTroopCellFrame);
        screen::setVisible(name, true);
        BaseAppState::normalWidget(background);
        BaseAppState::normalWidget(name);
        selectedTouchLayer_ = screen::child(cell, "touchLayer");
    };
    // Cells from an earlier opening are refilled in place; cloning again would append duplicates
    // to the list.
    if (list && !list->getItems().empty()) {
        const auto n = static_cast<int32_t>(list->getItems().size());
        for (int32_t i = 0; i < n; ++i) {
            wren::ui::Widget* cell = list->getItem(i);
            fillCell(cell, i);
            if (i == selected) selectLook(cell);
        }
    } else if (list && cellTemplate_) {
        for (int32_t i = 0; i < unitCount_; ++i) {
            wren::ui::Widget* cell = cellTemplate_->clone();
            if (!cell) break;
            // Both the cell and its touch layer carry the index: refreshInjured reads it from the
            // cell, the touch handlers read it from the layer.
            cell->setTag(i);
            cell->setVisible(true);
            if (wren::ui::Widget* layer = screen::child(cell, "touchLayer")) {
                layer->setTag(i);
                layer->setTouchEnabled(true);
                bindTroopHandler(layer, this, &TrainTroopsWindow::cellTouchEvent);
            }
            // The cell joins the list before it is filled, because fillCell converts the cell's
            // position into the list's space when it places the guide's arrow.
            list->pushBackItem(cell);
            fillCell(cell, i);
            if (i == selected) selectLook(cell);
        }
    }
    if (selected < 0 || selected >= unitCount_) return;
    const IDatabaseObject* unit = units_[static_cast<size_t>(selected)];
    const int32_t code = trainOperation(unit);
    const bool locked = code == 0;
    // The scripts are asked about injuries only for a unit that is unlocked, so a locked unit is
    // never shown as injured.
    const bool injured = !locked && unit && injuredTroops(unit->id()) != 0;
    showUnitInfo(selected, locked, injured);
}

// Brings a cell to its plain look first and greys it afterwards if the unit is locked. A reused
// cell that was grey therefore recovers once the building has reached the needed level. Nothing is
// touched without a building, since the lock state depends on it.
void TrainTroopsWindow::fillCell(wren::ui::Widget* cell, int32_t index) {
    if (!building() || !cell || index < 0 || index >= unitCount_) return;
    const IDatabaseObject* unit = units_[static_cast<size_t>(index)];
    wren::ui::Widget* soldier = screen::child(cell, "Solider_0");
    if (!soldier || !unit) return;
    GameWorld& world = GameWorld::instance();
    BaseAppState::normalWidget(soldier);
    wren::ui::Widget* head = screen::child(soldier, "Image_head");
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(head)) SceneIconMan::instance()->setWidgetIcon(image, unit->id());
    BaseAppState::normalWidget(head);
    wren::ui::Widget* background = screen::child(cell, "img_nor");
    loadFrame(background, kTroopCellFrame);
    BaseAppState::normalWidget(background);
    screen::setText(screen::child(soldier, "soliderName"),
                    kestrel::Kestrel::text(record::id(record::cell(unit, DataKeys::NameTID, 0))));
    if (auto* housing = dynamic_cast<wren::ui::ImageView*>(screen::child(soldier, "renkouIcon"))) {
        const std::string icon = TextureController::instance()->getAttriIcon(7);
        // An empty icon name leaves the picture that the cell already has.
        if (!icon.empty()) SceneIconMan::instance()->setWidgetIcon(housing, kestrel::HashString(icon).id(), world.race());
    }
    if (record::has(unit, DataKeys::HousingSpace, 0)) {
        screen::setText(screen::child(soldier, "renkou"), troopPrinted("%d", record::toInt(unit, DataKeys::HousingSpace, 0)));
    }
    // The cost below is read from the column of the unit's own level, while the housing space and
    // the building condition are read from column 0.
    const int32_t level = world.objectLevel(unit->id());
    if (record::has(unit, DataKeys::ConditionBuildingLevel, 0)) {
        const int32_t needed = record::toInt(unit, DataKeys::ConditionBuildingLevel, 0);
        wren::ui::Widget* tip = screen::child(soldier, "tip");
        wren::ui::Widget* cost = screen::find(cell, "resNum");
        if (unlocked(unit)) {
            screen::setVisible(tip, false);
            screen::setVisible(screen::child(cell, "img_name"), false);
            // refreshInjured returns true after it has put the injured count in the place of the
            // cost. Writing the cost then would erase that count.
            if (!refreshInjured(cell, unit->id())) {
                screen::setText(cost, troopPrinted("%d", record::toInt(unit, DataKeys::BuildingCost, level)));
                setTroopLabelColour(cost, kCostWhite);
                screen::setVisible(cost, true);
                screen::setVisible(screen::find(cell, "resIcon"), true);
            }
        } else {
            // The hint carries the required building level as the table gives it, already counted
            // from 1.
            screen::setText(tip, screen::format(lockHintTextId_, {needed}));
            screen::setVisible(tip, true);
            screen::setVisible(screen::child(cell, "img_name"), false);
            // Greying must follow the normalWidget calls above, which would otherwise remove it
            // again.
            BaseAppState::grayWidget(soldier);
            BaseAppState::grayWidget(head);
            BaseAppState::grayWidget(background);
            screen::setText(cost, troopPrinted("%d", record::toInt(unit, DataKeys::BuildingCost, level)));
        }
    }
    auto* list = dynamic_cast<wren::ui::ListView*>(child("ListView_info"));
    if (guideUnitId_ != 0 && guideUnitId_ == unit->id() && list) {
        const wren::Size size = cell->getContentSize();
        const wren::Vec2 inList = list->convertToNodeSpace(cell->convertToWorldSpace(wren::Vec2()));
        // The arrow points at the middle of the cell's top edge: a cell 120 wide and 160 high
        // gives an offset of 60, 160 from its corner.
        FirstGuide::instance()->showArrowWithCount(
            list->convertToWorldSpace(inList + wren::Vec2(size.width / 2, size.height)));
        // Scrolling is switched off so that the cell cannot slide away from the arrow.
        // showUnitInfo restores it for units the guide is not pointing at.
        list->setDirection(wren::ui::ScrollView::Direction::NONE);
    }
}

// Shows either the injured count or the cost in the same label and returns true for the former. It
// undoes the other state completely, colour and icon included, so it can be called on a cell in
// either state.
bool TrainTroopsWindow::refreshInjured(wren::ui::Widget* cell, uint32_t type) {
    const int32_t injured = injuredTroops(type);
    // In troop cells the cost label and icon sit under the soldier widget; in other kinds they sit
    // directly in the cell.
    wren::ui::Widget* owner = isTroopKind() ? screen::child(cell, "Solider_0") : cell;
    wren::ui::Widget* cost = screen::child(owner, "resNum");
    wren::ui::Widget* costIcon = screen::child(owner, "resIcon");
    // This button belongs to the whole window, not to the cell, so filling several cells leaves
    // the caption of the last one. refreshList ends with showUnitInfo, which writes the caption
    // for the selected unit.
    wren::ui::Widget* train = seekWidget("btn_xunlian");
    if (injured > 0) {
        screen::setVisible(cost, true);
        screen::setText(cost, screen::format("TID_XXXSHANGBING", {injured}));
        setTroopLabelColour(cost, kInjuredRed);
        screen::setText(train, screen::text("TID_GO_HOME"));
        screen::setVisible(costIcon, false);
        return true;
    }
    wren::ui::Widget* background = screen::child(cell, "img_nor");
    loadFrame(background, kTroopCellFrame);
    wren::ui::Widget* soldier = screen::child(cell, "Solider_0");
    for (wren::ui::Widget* w : {background, screen::child(cell, "img_name"), soldier, screen::child(soldier, "Image_head")}) {
        BaseAppState::normalWidget(w);
    }
    // A missing cell gives -1, which fails the range check, so the cost text is left alone.
    const int32_t index = cell ? cell->getTag() : -1;
    if (index >= 0 && index < unitCount_) {
        const IDatabaseObject* unit = units_[static_cast<size_t>(index)];
        const int32_t level = unit ? GameWorld::instance().objectLevel(unit->id()) : 0;
        screen::setText(cost, troopPrinted("%d", record::toInt(unit, DataKeys::BuildingCost, level)));
    }
    screen::setVisible(cost, true);
    setTroopLabelColour(cost, kCostWhite);
    screen::setVisible(costIcon, true);
    screen::setText(train, screen::text("TID_BTN_TRAIN"));
    return false;
}

// Fills both tabs for one unit and sets up the train button for it. Most values are written only
// if the record has the column, and each is read at column 0 or at the unit's level depending on
// whether it grows with the level.
void TrainTroopsWindow::showUnitInfo(int32_t index, bool locked, bool injured) {
    wren::ui::Widget* info = child("InfoPanel");
    if (!info || index < 0 || index >= unitCount_) return;
    const IDatabaseObject* unit = units_[static_cast<size_t>(index)];
    if (!unit) return;
    const GameWorld& world = GameWorld::instance();
    const int32_t level = world.objectLevel(unit->id());
    info->setVisible(true);
    const bool oracle = unit->id() == DataKeys::Oracle;
    wren::ui::Widget* infoTab = screen::child(info, "Info");
    char id[64];
    if (record::has(unit, DataKeys::PreferedTargetDamageMod, 0)) {
        // The text id is made from the column's value: 2 looks up TID_LOVE_ATTACK2.
        // AttackTargetType below works the same way with its own prefix.
        std::snprintf(id, sizeof id, "TID_LOVE_ATTACK%d", record::toInt(unit, DataKeys::PreferedTargetDamageMod, 0));
        screen::setText(screen::child(infoTab, "pianhao"), screen::text(id));
    }
    if (record::has(unit, DataKeys::AttackTargetType, 0)) {
        std::snprintf(id, sizeof id, "TID_TAGER%d", record::toInt(unit, DataKeys::AttackTargetType, 0));
        screen::setText(screen::child(infoTab, "mubiao"), screen::text(id));
    }
    if (oracle || record::has(unit, DataKeys::TheTypeOfAttack, 0)) {
        static const char* const kinds[] = {"TID_ONE_TAGER", "TID_DAMAGE_SPUTTERING", "TID_PENETRATING_INJURY",
                                            "TID_CHAIN_DAMAGE"};
        // The oracle uses kind 1 whatever its record says, and gets a text even without the
        // column. For other units a kind outside 0 to 3 shows an empty text instead of reading
        // past the array.
        const int32_t kind = oracle ? 1 : record::toInt(unit, DataKeys::TheTypeOfAttack, 0);
        screen::setText(screen::child(infoTab, "leixing"), kind >= 0 && kind < 4 ? screen::text(kinds[kind]) : "");
    }
    if (record::has(unit, DataKeys::BuildingTime, 0)) {
        const int32_t seconds = record::toInt(unit, DataKeys::BuildingTime, 0);
        // A VIP level below 0 from the scripts counts as 0: the faster time never
        // divides by zero.
        const int32_t vip = std::max(troopScriptInt("UserManage.getMeVipLv"), 0);
        const int32_t maxVip = troopScriptInt("VIP.getMaxVip");
        std::string text = formatTimeSpan(seconds);
        if (vip < maxVip) {
            // The preview is for the next VIP level and divides the base time by that level plus
            // one. At VIP 0, 60 seconds become 30 for level 1; at VIP 1 they become 20 for level
            // 2. At the highest level only the base time is shown.
            const std::string faster = formatTimeSpan(seconds / (vip + 2));
            text = screen::format("TID_JIANZAOVIPSHIJIAN", {text, vip + 1, faster});
        }
        screen::setText(screen::child(infoTab, "shijian"), text);
    }
    wren::ui::Widget* proTab = screen::child(info, "Pro");
    // Levels count from 0 inside the game, so level 0 is shown as LV.1.
    screen::setText(screen::child(proTab, "label_lv"), troopPrinted("LV.%d", level + 1));
    screen::setText(screen::child(proTab, "label_name"),
                    kestrel::Kestrel::text(record::id(record::cell(unit, DataKeys::NameTID, 0))));
    if (record::has(unit, DataKeys::HitPoint, level)) {
        screen::setText(screen::child(proTab, "shengming"), troopPrinted("%d", record::toInt(unit, DataKeys::HitPoint, level)));
    }
    if (record::has(unit, DataKeys::Damage, level)) {
        double damage = record::number(unit, DataKeys::Damage, level);
        // The sign is dropped for the oracle, so a stored -30 reads as 30; the caption below
        // changes with it.
        if (oracle) damage = std::fabs(damage);
        screen::setText(screen::child(proTab, "gongjili"), troopPrintedReal("%0.0f", damage));
    }
    screen::setText(seekWidget(info, "label_gongjili"), screen::text(oracle ? "TID_ZHILIAOLIANG" : "TID_GONGJILI"));
    if (record::has(unit, DataKeys::AttackSpeed, 0)) {
        // The tables keep the time between two blows in milliseconds, as the battle
        // reads it; the player reads seconds.
        const double seconds = double(record::toInt(unit, DataKeys::AttackSpeed, 0)) / 1000.0;
        screen::setText(screen::child(proTab, "gongsu"), screen::format("TID_ATTACK_SPEED_SECONDS", {seconds}));
    }
    for (const char* name : {"mofa", "fangyu"}) {
        wren::ui::Widget* w = screen::child(proTab, name);
        screen::setText(w, screen::text("TID_YET_OPEN"));
        screen::setVisible(w, false);
    }
    if (record::has(unit, DataKeys::Speed, 0)) {
        screen::setText(screen::child(proTab, "yisu"), troopPrintedReal("%0.1f", record::number(unit, DataKeys::Speed, 0)));
    }
    wren::ui::Widget* train = screen::child(info, "btn_xunlian");
    wren::ui::Widget* lockInfo = screen::child(info, "lockInfo");
    // trainTouchEvent learns which unit to train from this tag, so it must be updated whenever the
    // details change.
    if (train) train->setTag(index);
    if (locked) {
        screen::setActive(train, false);
        // Without the column there is no level to name: an earlier troop's hint goes.
        const bool named = record::has(unit, DataKeys::ConditionBuildingLevel, 0);
        if (named) {
            screen::setText(lockInfo,
                            screen::format(lockHintTextId_, {record::toInt(unit, DataKeys::ConditionBuildingLevel, 0)}));
        }
        screen::setVisible(lockInfo, named);
    } else {
        screen::setText(train, screen::text(injured ? "TID_GO_HOME" : "TID_BTN_TRAIN"));
        screen::setActive(train, true);
        screen::setVisible(lockInfo, false);
    }
    // Showing a unit returns to the info side, even if the other tab was open before.
    showInfoTab(true);
    auto* list = dynamic_cast<wren::ui::ListView*>(child("ListView_info"));
    FirstGuide* guide = FirstGuide::instance();
    if (guide->isRunning() && guideUnitId_ != 0 && guideUnitId_ == unit->id()) {
        if (list) list->setEnabled(false);
        // The button's position is taken once and reused, so later calls point the arrow at the
        // same spot even if the button has moved since.
        if (train && !guideTrainPoint_) guideTrainPoint_ = train->convertToWorldSpaceAR(wren::Vec2());
        if (guideTrainPoint_) guide->showArrow(*guideTrainPoint_, 0.0f);
    } else if (list) {
        // Undoes the scroll lock that fillCell sets and the disabling done for the guide just
        // above.
        list->setDirection(wren::ui::ScrollView::Direction::HORIZONTAL);
        list->setEnabled(true);
        list->setTouchEnabled(true);
    }
}

// The two groups are exact opposites. Each side shows its own contents and heading image plus the
// button that leads to the other side, so the button of the open side is hidden.
void TrainTroopsWindow::showInfoTab(bool info) {
    wren::ui::Widget* panel = child("InfoPanel");
    if (panel && !panel->isVisible()) panel->setVisible(true);
    for (const char* name : {"Info", "img_info", "btn_pro"}) screen::setVisible(screen::child(panel, name), info);
    for (const char* name : {"Pro", "btn_info", "img_pro"}) screen::setVisible(screen::child(panel, name), !info);
}

// ---- touches ----------------------------------------------------------------------------

void TrainTroopsWindow::cellTouchEvent(wren::Ref* sender, TroopTouch type) {
    auto* layer = dynamic_cast<wren::ui::Widget*>(sender);
    // Movement neither starts nor ends a hold. What passes besides the beginning is a release or a
    // cancelled touch, and both take the path at the end.
    if (!building() || !layer || type == TroopTouch::MOVED) return;
    const screen::Held self(this);
    if (type == TroopTouch::BEGAN) {
        // Touching the selected cell again starts no hold and leaves repeatFired_ as it was, so
        // the release acts only if that flag is still false.
        if (layer == selectedTouchLayer_) return;
        if (wren::ui::Widget* old = selectedTouchLayer_) {
            wren::ui::Widget* oldCell = troopCellOf(old);
            loadFrame(screen::child(oldCell, "img_nor"), kTroopCellFrame);
            screen::setVisible(screen::child(oldCell, "img_name"), false);
            // Refilling the old cell brings back its grey look and hint if its unit is locked,
            // which the plain frame alone would not do.
            fillCell(oldCell, old->getTag());
        }
        selectedTouchLayer_ = layer;
        repeatFired_ = false;
        layer->stopAllActions();
        // While the finger stays down, this action calls onCellAction, which sets repeatFired_.
        // Its tag lets the release stop the hold without stopping the grow animation running on
        // the same layer.
        wren::Action* repeat = XStepAction::create([this, layer] { onCellAction(layer); }, false, kRepeatSeconds);
        repeat->setTag(kHoldActionTag);
        layer->runAction(repeat);
        return;
    }
    layer->stopActionByTag(kHoldActionTag);
    // A short tap ends before the hold has fired and acts here; after a hold that has fired, the
    // release adds nothing.
    if (!repeatFired_) onCellAction(layer);
}

void TrainTroopsWindow::onCellAction(wren::ui::Widget* layer) {
    // Set before the early return, so a hold that fires on a hidden window still counts as fired
    // and its release stays quiet.
    repeatFired_ = true;
    if (!panel() || !panel()->isVisible() || !layer) return;
    const screen::Held self(this);
    const int32_t index = layer->getTag();
    wren::ui::Widget* cell = troopCellOf(layer);
    wren::ui::Widget* background = screen::child(cell, "img_nor");
    wren::ui::Widget* name = screen::child(cell, "img_name");
    loadFrame(background, kSelectedTroopCellFrame);
    screen::setVisible(name, true);
    BaseAppState::normalWidget(background);
    BaseAppState::normalWidget(name);
    if (index >= 0 && index < unitCount_) {
        const IDatabaseObject* unit = units_[static_cast<size_t>(index)];
        const bool locked = trainOperation(unit) == 0;
        const bool injured = !locked && unit && injuredTroops(unit->id()) != 0;
        showUnitInfo(index, locked, injured);
    }
    // The animation scales relative to the current size. Without this reset, a call arriving while
    // the layer stands at 1.1 would take it to 1.21 and then back to 1.1 instead of 1.0.
    layer->setScale(1.0f);
    auto* grow = wren::ScaleBy::create(0.08f, 1.1f, 1.1f);
    layer->runAction(wren::Sequence::create(wren::EaseExponentialOut::create(grow),
                                            wren::EaseExponentialOut::create(grow->reverse()), nullptr));
}

// Acts on a completed release, for the unit whose index showUnitInfo left in the button's tag.
// Healthy units go to the game controller as a training order; a unit with injured troops goes to
// the recovery script instead, and no training is ordered by that tap.
void TrainTroopsWindow::trainTouchEvent(wren::Ref* sender, TroopTouch type) {
    auto* button = dynamic_cast<wren::ui::Widget*>(sender);
    if (type != TroopTouch::ENDED || !button) return;
    const int32_t index = button->getTag();
    if (index < 0 || index >= unitCount_) return;
    const screen::Held self(this);
    if (troopWindowAwaitsDefence()) {
        screen::refusalTip(screen::text("TID_FIGHT"));
        return;
    }
    const IDatabaseObject* unit = units_[static_cast<size_t>(index)];
    if (!unit) return;
    const bool injured = injuredTroops(unit->id()) != 0;
    if (!injured) {
        // The window is passed along as the operation's third argument, and the lock is evaluated
        // again here rather than taken from the button.
        GameController::instance().doOperation(trainOperation(unit), unit->id(), this);
        return;
    }
    bool accepted = false;
    GameObject* object = building();
    homescript::call(
        "TroopMgr.tryAddWaitRecoveryArmy", {object}, 2, 1,
        [&](kestrel::ScriptSystem& s) {
            // The unit type is pushed first and the building second; the counts 2 and 1 above must
            // match the pushes and the single popped result.
            s.pushUInt(unit->id());
            s.pushUserType(homescript::kObjectType, object);
        },
        [&](kestrel::ScriptSystem& s) { accepted = s.popBool(); });
    auto* list = dynamic_cast<wren::ui::ListView*>(child("ListView_info"));
    // The cell is redrawn only after the script accepts, so that its injured count is read again.
    // Cells stand in the list in index order, which makes the button's tag usable as the position.
    if (accepted && list) {
        if (wren::ui::Widget* cell = list->getItem(index)) refreshInjured(cell, unit->id());
    }
}

void TrainTroopsWindow::vipTouchEvent(wren::Ref*, TroopTouch type) {
    // The VIP view stays closed while the guide is running, so the player is not led away from its
    // steps.
    if (type == TroopTouch::ENDED && !FirstGuide::instance()->isRunning()) PlayerInfoState::openVipView();
}

void TrainTroopsWindow::cancelTroop(wren::Ref* sender, TroopTouch type) {
    auto* button = dynamic_cast<wren::ui::Widget*>(sender);
    // Cancelling is blocked while the guide has a unit set, as it would undo the count the guide
    // is waiting for.
    if (!button || guideUnitId_ != 0 || type == TroopTouch::MOVED) return;
    const screen::Held self(this);
    // The queue panel handles the hold and calls back with the unit to cancel. The flag is the one
    // the cell touches use.
    TrainingQueuePanel::cancelWhileHeld(button, type == TroopTouch::BEGAN, repeatFired_,
                                        [this](uint32_t unit) { cancelStep(unit); });
}

void TrainTroopsWindow::cancelStep(uint32_t unit) {
    // Marked as fired even if the step is then refused, as in onCellAction.
    repeatFired_ = true;
    if (!panel() || !panel()->isVisible()) return;
    if (troopWindowAwaitsDefence()) {
        screen::refusalTip(screen::text("TID_FIGHT"));
        return;
    }
    const screen::Held self(this);
    GameController::instance().doOperation(isTroopKind() ? OP_TRAIN_TROOPS_CANCEL : OP_CREATE_SPELLS_CANCEL, unit,
                                           nullptr);
    // The panel is checked again because the operation may have led to the window being closed.
    if (unitTable_ && panel()->isVisible()) unitTable_->reloadData(false);
}

// A type of 0 means that the guide has no unit here. Any other value blocks cancelling, places the
// arrow when the matching cell is filled and makes the task reports count towards the guide's
// target.
void TrainTroopsWindow::setGuideTroop(unsigned troopType, wren::ui::Widget* arrow) {
    guideUnitId_ = troopType;
    guideArrow_ = arrow;
}

// ---- the queue ---------------------------------------------------------------------------

void TrainTroopsWindow::startUpdateTargetInfo() {
    GameObject* object = building();
    if (!object) return;
    // The slots are hidden before the targets are requested, so a slot that is no longer reported
    // does not linger.
    queue_.hideSlots();
    BuildingTaskCenter::taskTargets(taskKind_, object, this);
}

void TrainTroopsWindow::taskSingleTarget(uint32_t target, int32_t count, int32_t slot) {
    const screen::Held self(this);
    if (guideUnitId_ != 0 && target == DataKeys::Infantry) {
        FirstGuide* guide = FirstGuide::instance();
        const int32_t army = troopScriptInt("TroopMgr.numArmy");
        guideTrained_ = count;
        // Room is what the army still lacks. With a target of 10 and an army of 4 it is 6: 3
        // queued infantry report 3 of 6, while 6 move the arrow on to the finish button. An army
        // of 10 leaves 0 and completes the step.
        const int64_t room = int64_t(guideTarget_) - army;
        if (room < 1) {
            guide->notifyTroopArmysComplate();
            guideTrained_ = 0;
        } else if (count < room) {
            guide->notifyTrainTroopNum(guideTrained_, static_cast<int32_t>(room));
        } else {
            guide->hideArrow();
            if (wren::ui::Widget* finish = queue_.fastDone()) {
                guide->showArrow(finish->convertToWorldSpaceAR(wren::Vec2()), 0.0f);
            }
            // Enough troops are queued at this point, so the train button is turned off to keep
            // the player from adding more.
            if (wren::ui::Widget* train = screen::child(child("InfoPanel"), "btn_xunlian")) train->setTouchEnabled(false);
        }
    }
    // The slot is drawn whether or not the guide was involved.
    showQueueSlot(slot, target, count);
}

bool TrainTroopsWindow::showQueueSlot(int32_t slot, uint32_t type, int32_t count) {
    return queue_.showSlot(slot, type, count);
}

void TrainTroopsWindow::notifyTasktime(uint32_t total, uint32_t current, float progress) {
    // Time reports can arrive while the window is hidden; they are dropped then.
    if (panel() && panel()->isVisible()) queue_.showTimes(total, current, progress);
}

void TrainTroopsWindow::notifyTaskstatus(int32_t status) {
    queue_.showStatus(status);
    // A status other than 0 changes only the queue display. At 0 nothing is queued, so the guide's
    // count starts again: a target of 10 with an army of 4 is reported as 0 of 6.
    if (status != 0) return;
    guideTrained_ = 0;
    if (guideUnitId_ == 0) return;
    const int32_t army = troopScriptInt("TroopMgr.numArmy");
    if (army < guideTarget_) {
        FirstGuide::instance()->notifyTrainTroopNum(0, guideTarget_ - army);
    } else {
        FirstGuide::instance()->notifyTroopArmysComplate();
    }
}

// Writes the heading for both kinds, then the army figures for troops. With nothing queued it
// stops after the heading and leaves the finish button and its tag unchanged.
void TrainTroopsWindow::notifyTargetStored(int32_t capacity, int32_t queued, int32_t armyCapacity, int32_t army) {
    std::string line = screen::format(isTroopKind() ? "TID_PRACTICE_NUM" : "TID_MAGIC_NUM", {queued, capacity});
    if (queued == capacity) line += screen::text("TID_TRANIN_FULL");
    screen::setText(child("name"), line);
    if (!isTroopKind() || queued <= 0) return;
    screen::setText(screen::child(queue_.panel(), "train_num"), troopPrinted("%d", army) + troopPrinted("/%d", armyCapacity));
    // The free space is worked out from the army size the scripts give now, not from the army
    // argument, which is used for display. With a capacity of 50 and an army of 45, 5 queued
    // troops still fit, but 6 do not.
    const int64_t room = int64_t(armyCapacity) - troopScriptInt("TroopMgr.numArmy");
    wren::ui::Widget* finish = queue_.fastDone();
    if (!finish) return;
    if (room < queued) {
        BaseAppState::grayWidget(finish);
        // The greyed button keeps answering touches; the tag turns a tap into the explanation in
        // onCloseTouched.
        finish->setTag(kCampsFullTag);
    } else {
        BaseAppState::normalWidget(finish);
        finish->setTouchEnabled(true);
        finish->setTag(kFinishTag);
    }
}

void TrainTroopsWindow::notifyNewTaskResult(int32_t result) {
    // A result of 0 is the signal to attach to the building's task; other results leave the
    // attachment as it was.
    if (result == 0 && building()) taskAttached_ = BuildingTaskCenter::attachListener(taskKind_, building(), this);
}

void TrainTroopsWindow::notifyNewTaskOk(int32_t kind, uint32_t target) {
    GameObject* object = building();
    // Reports for another kind of task or another building are ignored, since the centre's
    // listener is not tied to one building.
    if (kind != taskKind_ || !object || object->ID() != target) return;
    if (!taskAttached_) {
        // The first task of an idle building finds the window unattached, because open had nothing
        // to attach to. Later tasks skip this and go straight to redrawing the slots.
        taskAttached_ = BuildingTaskCenter::attachListener(taskKind_, object, this);
        if (!taskAttached_) return;
    }
    startUpdateTargetInfo();
}
