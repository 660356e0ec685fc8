/*
 * Runs the window of a building that makes defence towers: a horizontal table of tower types, a
 * table of finished towers and the queue of tasks under kTaskKind. setup() finds the widgets and
 * builds both tables hidden; open() then fills towerTypes_ and readyList_, registers the window
 * with the task centre and attaches it to the building's task. From there the notify calls of the
 * task centre refresh the queue panel and the counts. Taps leave as GameController operations to
 * create, cancel or finish, and all three are refused while the battle centre waits for a defence.
 */
#include "src/state/production/DefenseFactorWindow.h"

#include <algorithm>
#include <string>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/production/ReadyUnitCells.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XStepAction.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/base/Touch.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/LoadingBar.h"

namespace {

using FactoryTouch = wren::ui::Widget::TouchEventType;
// Marks the template's clone inside a cell, so that a reused cell is refilled instead of getting a
// second clone.
constexpr int32_t kTowerContentTag = -2;

// Without a battle centre this is false, so creating, cancelling and finishing go ahead.
bool factoryAwaitsDefence() {
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    return battle && battle->isWaitDefense();
}

// Shows the widget as well as setting its text, because a reused cell may have hidden it for the
// tower it held before.
void showFactoryText(wren::ui::Widget* widget, const std::string& text) {
    screen::setText(widget, text);
    screen::setVisible(widget, true);
}

}  // namespace

DefenseFactorWindow::DefenseFactorWindow() : BuildingPopWindow(kWindowId) {}

// The listener is cleared only while it is still this window, so another one registered since
// stays in place. The release pairs with the retain in makeTable, on top of the parent's own
// reference.
DefenseFactorWindow::~DefenseFactorWindow() {
    BuildingTaskCenter* centre = GameWorld::instance().taskCenter();
    if (centre && centre->getBuildtaskListener() == this) centre->setBuildtaskListener(nullptr);
    for (wren::extension::TableView* table : {towerTable_, readyTable_}) {
        if (!table) continue;
        table->removeFromParent();
        table->release();
    }
    // Deleted after the tables, because readyTable_ was given it as both data source and delegate.
    delete readySource_;
}

// Object levels count from 0 and the record's condition from 1: a building at level 2 meets a
// condition of 3 but not of 4. A record with no condition counts as locked.
bool DefenseFactorWindow::unlocked(const IDatabaseObject* record) const {
    const GameObject* object = building();
    if (!object || !record::has(record, DataKeys::ConditionBuildingLevel, 0)) return false;
    return int64_t(object->level()) + 1 >= record::toInt(record, DataKeys::ConditionBuildingLevel, 0);
}

// Adds up the entry counts of the first level + 1 rows of the tower table. With rows summing to 2,
// 1, 3 and 4, a building at level 2 gets 2 + 1 + 3 = 6. Rows are counted in iteration order and
// their level key is not compared; a negative level is taken as 0, and the sum is held in 64 bits
// and clamped on return.
int32_t DefenseFactorWindow::towerCapacity() const {
    const GameObject* object = building();
    const DataCenter* shared = GameWorld::instance().shareDataCenter();
    if (!object || !shared) return 0;
    const int64_t levels = int64_t(std::max(object->level(), 0)) + 1;
    int64_t total = 0;
    int64_t walked = 0;
    for (const auto& [level, entries] : shared->towerTable()) {
        if (walked++ >= levels) break;
        for (const ObjectStore& entry : entries) total += entry.count;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// ---- set-up, opening and closing ------------------------------------------------------

wren::extension::TableView* DefenseFactorWindow::makeTable(wren::extension::TableViewDataSource* source,
                                                           wren::ui::Widget* frame,
                                                           wren::extension::TableViewDelegate* delegate) {
    if (!frame) return nullptr;
    wren::extension::TableView* table = wren::extension::TableView::create(source, frame->getContentSize());
    if (!table) return nullptr;
    // Keeps the table alive independently of any parent; the destructor gives this reference back.
    table->retain();
    table->setAnchorPoint(wren::Vec2(0.0f, 0.0f));
    table->setDirection(wren::extension::ScrollView::Direction::HORIZONTAL);
    table->setDelegate(delegate);
    // Stays hidden until setShown() turns it on.
    table->setVisible(false);
    return table;
}

// Tables and readySource_ are made only while absent, whereas the listeners and tags are set on
// each call. Without a panel nothing is bound.
void DefenseFactorWindow::setup(wren::ui::Widget*, const TouchCallback& callback) {
    wren::ui::Widget* layout = panel();
    if (!layout) return;
    setRestPosition(layout->getPosition());
    queue_.bind(layout);
    // The cover is a sibling of the panel, not a child, so it is looked up through the panel's
    // parent.
    if (wren::ui::Widget* cover = screen::child(dynamic_cast<wren::ui::Widget*>(layout->getParent()), "MainCover")) {
        cover->setVisible(false);
        cover->setTouchEnabled(false);
        cover->addTouchEventListener(callback);
    }
    if (wren::ui::Widget* body = seekWidget("DefenseFactorWindow")) body->setTouchEnabled(true);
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
        // Counted before the button is looked up, so the tag matches the slot's place from 1 even
        // where a slot has no button: if slot 2 lacks one, slot 3 is still tagged 3.
        ++k;
        if (wren::ui::Widget* remove = screen::child(slot, "removeTask")) {
            remove->setTag(k);
            remove->setTouchEnabled(true);
            remove->addTouchEventListener([this](wren::Ref* sender, FactoryTouch type) { cancelTroop(sender, type); });
        }
    }
    wren::ui::Widget* frame = screen::child(layout, "tempTableSize");
    screen::setVisible(frame, true);
    towerTemplate_ = seekWidget("templeteSolider");
    if (towerTemplate_) {
        towerTemplate_->setVisible(false);
        towerTemplate_->setTouchEnabled(false);
        if (wren::ui::Widget* info = screen::child(towerTemplate_, "infoCheck")) {
            info->setTouchEnabled(true);
            // Only the template's own value; tableCellAtIndex gives the button in each filled cell
            // the index of its tower.
            info->setTag(0);
            info->addTouchEventListener([this](wren::Ref* sender, FactoryTouch type) { onInfoCheck(sender, type); });
        }
    }
    // This table is added beside its frame, at the frame's position, so that kTableZOrder ranks it
    // among the frame's siblings. The ready table goes inside its frame instead, at the origin.
    if (!towerTable_ && frame && frame->getParent()) {
        towerTable_ = makeTable(this, frame, this);
        if (towerTable_) {
            towerTable_->setPosition(frame->getPosition());
            towerTable_->setTouchEnabled(false);
            frame->getParent()->addChild(towerTable_, kTableZOrder);
        }
    }
    readyTemplate_ = child("templeteReadyItem");
    if (readyTemplate_) {
        readyTemplate_->setVisible(false);
        readyTemplate_->setTouchEnabled(false);
    }
    // Both lambdas read the members when called, so later changes to readyList_ or readyTemplate_
    // need no new source. They capture this, so the source must not outlive the window.
    if (!readySource_) readySource_ = new ReadyUnitCells([this]() -> const std::vector<ObjectStore>& { return readyList_; }, [this] { return readyTemplate_; });
    wren::ui::Widget* readyFrame = screen::child(layout, "tempReadyTableSize");
    if (!readyTable_ && readyFrame) {
        readyTable_ = makeTable(readySource_, readyFrame, readySource_);
        if (readyTable_) {
            readyTable_->setPosition(wren::Vec2());
            readyFrame->addChild(readyTable_);
        }
    }
    layout->setVisible(false);
}

wren::ui::Widget* DefenseFactorWindow::child(const char* name) const { return screen::child(panel(), name); }

void DefenseFactorWindow::open(GameObject* object, const IDatabaseObject* buildingRecord) {
    const screen::Held self(this);
    BuildingPopWindow::open(object, buildingRecord);
    // onReceiveDefenseTower only appends, so without this each reopening would list the finished
    // towers again.
    readyList_.clear();
    GameWorld& world = GameWorld::instance();
    // Both the lock tip in a cell and the refusal in touchCell are formatted with this id, so it
    // is chosen before the tables reload below.
    lockHintTextId_ = world.race() == 1 ? "TID_UPGRADE_DEFENSE_FACTORY" : "TID_UPGRADE_DEFENSE_FACTORY_ORC";
    // The tower types are gathered on the first opening only. Entries without a record are
    // skipped, and a tower found under several levels is listed once, at the place of its first
    // entry.
    if (firstOpen_) {
        const DataCenter* shared = world.shareDataCenter();
        const DataCenter* data = world.dateCenter();
        if (shared && data) {
            for (const auto& [level, entries] : shared->towerTable()) {
                for (const ObjectStore& entry : entries) {
                    const IDatabaseObject* tower = data->data(entry.id);
                    if (!tower) continue;
                    const bool listed = std::any_of(towerTypes_.begin(), towerTypes_.end(),
                                                    [&](const IDatabaseObject* r) { return r->id() == entry.id; });
                    if (!listed) towerTypes_.push_back(tower);
                }
            }
        }
        firstOpen_ = false;
    }
    // The finished towers arrive through onReceiveDefenseTower, so this has to come before the
    // reloads that draw them.
    TroopVisitor::visitDefenseTower(this);
    if (towerTable_) towerTable_->reloadData(false);
    if (readyTable_) readyTable_->reloadData(false);
    // Set before the window attaches to a task, so that it cannot overwrite a status reported by
    // the attached task.
    notifyTaskstatus(0);
    if (BuildingTaskCenter* centre = world.taskCenter()) centre->setBuildtaskListener(this);
    taskAttached_ = building() && BuildingTaskCenter::attachListener(kTaskKind, building(), this);
    // With 0 queued, updateCounts writes the capacity line only and leaves the queue's number and
    // the finish button alone.
    if (!taskAttached_) updateCounts(towerCapacity(), 0, 0, 0);
    screen::setText(child("prepared_spell"), screen::text("TID_PREPAREED_TOWER"));
    wren::ui::Widget* queuePanel = queue_.panel();
    screen::setText(screen::child(queuePanel, "train_title"), screen::text("TID_CREATED_TOWERNUM"));
    screen::setText(screen::child(queuePanel, "timelable"), screen::text("TID_TOTALTIME"));
    screen::setText(screen::child(queuePanel, "train_fastDone"), screen::text("TID_FINISHNOW_CREATE"));
    screen::setText(screen::child(child("hint"), "hinttext"), screen::text("TID_DEFENSE_FACTORY_TIPS"));
}

// A second call finds the panel hidden or gone and does nothing. The side panels come back only if
// no parent window is set.
void DefenseFactorWindow::close() {
    if (!panel() || !panel()->isVisible()) return;
    setShown(false);
    playSlideAction(2);
    KeyBackController::instance()->removeListener(this);
    if (!parentWindow()) setSidePanelsHidden(false);
}

// Window and world take turns with input: while the window is shown the cover is active and the
// controller's touch and move flags are off, and hiding reverses both. Every path that hides the
// window has to come through here, or the world stays locked.
void DefenseFactorWindow::setShown(bool shown) {
    screen::setActive(panel(), shown);
    if (towerTable_) {
        towerTable_->setVisible(shown);
        towerTable_->setTouchEnabled(shown);
    }
    if (readyTable_) readyTable_->setVisible(shown);
    // Redrawn on showing only, as what the cells depend on may have changed while the window was
    // hidden.
    if (shown) {
        if (towerTable_) towerTable_->reloadData(false);
        if (readyTable_) readyTable_->reloadData(false);
    }
    wren::ui::Widget* parent = panel() ? dynamic_cast<wren::ui::Widget*>(panel()->getParent()) : nullptr;
    screen::setActive(screen::child(parent, "MainCover"), shown);
    GameController& controller = GameController::instance();
    controller.touchEnabled = !shown;
    controller.moveEnabled = !shown;
}

// The base class gets the touch first, and a true result from it ends the handling here. Otherwise
// only the widget tagged kFinishTag is acted on.
bool DefenseFactorWindow::onCloseTouched(wren::Ref* sender) {
    const screen::Held self(this);
    if (BuildingPopWindow::onCloseTouched(sender)) return false;
    auto* widget = dynamic_cast<wren::ui::Widget*>(sender);
    if (!widget || widget->getTag() != kFinishTag) return false;
    if (factoryAwaitsDefence()) {
        screen::refusalTip(screen::text("TID_FIGHT"));
        return false;
    }
    bool refreshSelection = false;
    GameController::instance().doOperation(OP_FINISH_NOW, building() ? building()->objInfo() : 0, &refreshSelection);
    // The queue panel is cleared by hand at once, without waiting for a report from the task
    // centre.
    queue_.setShown(false);
    if (queue_.fastDone()) queue_.fastDone()->setTouchEnabled(false);
    if (queue_.progressBar()) queue_.progressBar()->setPercent(0.0f);
    const GameObject* object = building();
    updateCounts(object ? record::toInt(record(), DataKeys::ProducePerHour, object->level()) : 0, 0, 0, 0);
    // Opening again rereads the finished towers, reloads both tables and attaches to whatever task
    // the building has now.
    if (building() && record()) open(building(), record());
    return false;
}

// ---- the tower table ------------------------------------------------------------------

wren::Size DefenseFactorWindow::cellSizeForTable(wren::extension::TableView*) {
    if (!towerTemplate_) return wren::Size(100.0f, 100.0f);
    // The extra tenth of the width is the gap between towers. A template 200 wide gives cells 220
    // wide, with the content placed at 120.
    return wren::Size(towerTemplate_->getContentSize().width * 1.1f, towerTemplate_->getContentSize().height);
}

ssize_t DefenseFactorWindow::numberOfCellsInTableView(wren::extension::TableView*) {
    return static_cast<ssize_t>(towerTypes_.size());
}

// Cells are reused, so each call must overwrite what the previous tower left: the unlocked branch
// hides the tip, removes the grey and puts the normal frame back. An index out of range returns
// the cell unfilled, since the table still expects one.
wren::extension::TableViewCell* DefenseFactorWindow::tableCellAtIndex(wren::extension::TableView* table,
                                                                      ssize_t index) {
    wren::extension::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = wren::extension::TableViewCell::create();
    auto* content = dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(kTowerContentTag));
    if (!content && towerTemplate_) {
        content = towerTemplate_->clone();
        if (content) {
            content->setTag(kTowerContentTag);
            content->setVisible(true);
            content->setEnabled(true);
            content->setPosition(
                wren::Vec2(towerTemplate_->getContentSize().width * 0.6f, table->getViewSize().height * 0.5f));
            cell->addChild(content);
        }
    }
    if (!content || index < 0 || index >= static_cast<ssize_t>(towerTypes_.size())) return cell;
    const IDatabaseObject* tower = towerTypes_[static_cast<size_t>(index)];
    auto* icon = dynamic_cast<wren::ui::ImageView*>(screen::child(content, "Spell_type"));
    if (icon) {
        // A reused icon may still carry the opacity and child nodes of its last use, so both are
        // reset before the new picture is set.
        icon->getVirtualRenderer()->setOpacity(255);
        icon->getVirtualRenderer()->removeAllChildren();
        SceneIconMan::instance()->setWidgetIcon(icon, tower->id());
    }
    wren::ui::Widget* info = screen::child(content, "infoCheck");
    // onInfoCheck finds the tower by this tag, so it must be renewed whenever the cell is filled.
    if (info) info->setTag(static_cast<int32_t>(index));
    // A tower with no level condition gets its icon and tag only; lock state, level and cost are
    // left untouched.
    if (!record::has(tower, DataKeys::ConditionBuildingLevel, 0)) return cell;
    wren::ui::Widget* tip = screen::child(content, "tip");
    if (!unlocked(tower)) {
        showFactoryText(tip, screen::format(lockHintTextId_, {record::toInt(tower, DataKeys::ConditionBuildingLevel, 0)}));
        BaseAppState::grayWidget(icon);
        BaseAppState::grayWidget(info);
        loadFrame(content, "activeower_selected.png");
        for (const char* name : {"level", "resNum", "resIcon", "bg_lv"}) screen::setVisible(screen::child(content, name), false);
        return cell;
    }
    screen::setVisible(tip, false);
    BaseAppState::normalWidget(icon);
    BaseAppState::normalWidget(info);
    loadFrame(content, "activeower.png");
    const int32_t level = GameWorld::instance().objectLevel(tower->id());
    // Levels are stored from 0 and shown from 1, so a stored 0 reads "1"; the cost below is looked
    // up with the stored level.
    showFactoryText(screen::child(content, "level"), std::to_string(int64_t(level) + 1));
    wren::ui::Widget* cost = screen::child(content, "resNum");
    showFactoryText(cost, std::to_string(record::toInt(tower, DataKeys::CastleBuildingCost, level)));
    if (cost) cost->setColor(wren::Color3B{255, 255, 255});
    screen::setVisible(screen::child(content, "resIcon"), true);
    return cell;
}

void DefenseFactorWindow::tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell* cell,
                                           wren::Touch* touch) {
    if (cell && touch) touchCell(cell->getIndex(), touch->getLocation());
}

// The info button is tested first and works for locked towers too. Any other point on the cell
// orders the tower if it is unlocked, and otherwise shows the level it needs.
void DefenseFactorWindow::touchCell(ssize_t index, const wren::Vec2& point) {
    if (index < 0 || index >= static_cast<ssize_t>(towerTypes_.size())) return;
    const screen::Held self(this);
    const IDatabaseObject* tower = towerTypes_[static_cast<size_t>(index)];
    // The table may hold no cell for this index; then there is no button to test and the touch
    // counts as one on the tower.
    wren::extension::TableViewCell* cell = towerTable_ ? towerTable_->cellAtIndex(index) : nullptr;
    auto* content = cell ? dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(kTowerContentTag)) : nullptr;
    if (wren::ui::Widget* info = screen::child(content, "infoCheck")) {
        const wren::Size size = info->getContentSize();
        // The world position is taken as the button's middle: a 40 by 40 button at (300, 200)
        // covers 280 to 320 across and 180 to 220 up.
        const wren::Vec2 corner = info->getWorldPosition() - wren::Vec2(size.width / 2, size.height / 2);
        if (wren::Rect(corner.x, corner.y, size.width, size.height).containsPoint(point)) {
            openTowerInfo(tower);
            if (towerTable_) towerTable_->stopHoldRepeat();
            return;
        }
    }
    if (unlocked(tower)) {
        if (factoryAwaitsDefence()) {
            screen::refusalTip(screen::text("TID_FIGHT"));
            return;
        }
        GameController::instance().doOperation(OP_CREATE_DEFENSE, tower->id(), this);
        // Redraws the cells, so that levels and costs are read again after the order.
        if (towerTable_) towerTable_->reloadData(false);
    } else if (record::has(tower, DataKeys::ConditionBuildingLevel, 0)) {
        screen::refusalTip(
            screen::format(lockHintTextId_, {record::toInt(tower, DataKeys::ConditionBuildingLevel, 0)}));
    }
}

// Acts on the lifted finger only. The tag is checked against the list because it is used directly
// as an index.
void DefenseFactorWindow::onInfoCheck(wren::Ref* sender, FactoryTouch type) {
    auto* button = dynamic_cast<wren::ui::Widget*>(sender);
    if (type != FactoryTouch::ENDED || !button) return;
    const int32_t index = button->getTag();
    if (index >= 0 && index < static_cast<int32_t>(towerTypes_.size())) {
        openTowerInfo(towerTypes_[static_cast<size_t>(index)]);
    }
}

void DefenseFactorWindow::openTowerInfo(const IDatabaseObject* tower) {
    if (tower) openUnitInfo(tower->id(), tower);
}

void DefenseFactorWindow::onReceiveDefenseTower(uint32_t type, int32_t level, int32_t count) {
    // The braces follow the field order of ObjectStore, with count before level, which is the
    // reverse of the parameters.
    readyList_.push_back({type, count, level});
}

// ---- the queue ------------------------------------------------------------------------

void DefenseFactorWindow::cancelTroop(wren::Ref* sender, FactoryTouch type) {
    auto* button = dynamic_cast<wren::ui::Widget*>(sender);
    // Small finger movements are dropped, so they do not end a hold. Apart from BEGAN, every event
    // that gets past this line is passed on as the end of the press.
    if (!button || type == FactoryTouch::MOVED) return;
    const screen::Held self(this);
    TrainingQueuePanel::cancelWhileHeld(button, type == FactoryTouch::BEGAN, repeatFired_,
                                        [this](uint32_t tower) { cancelStep(tower); });
}

// One cancellation, run by cancelWhileHeld with the tower's type. The flag is set before the
// checks, so a refused step counts as fired too.
void DefenseFactorWindow::cancelStep(uint32_t tower) {
    repeatFired_ = true;
    // A press can outlast the window, so a step that arrives after closing cancels nothing.
    if (!panel() || !panel()->isVisible()) return;
    if (factoryAwaitsDefence()) {
        screen::refusalTip(screen::text("TID_FIGHT"));
        return;
    }
    const screen::Held self(this);
    GameController::instance().doOperation(OP_CANCEL_TOWER, tower, nullptr);
}

void DefenseFactorWindow::startUpdateTargetInfo() {
    GameObject* object = building();
    if (!object) return;
    // Only slots that still have a target are shown again, through taskSingleTarget. If the queue
    // shrank from three to two, the third slot stays hidden.
    queue_.hideSlots();
    BuildingTaskCenter::taskTargets(kTaskKind, object, this);
}

void DefenseFactorWindow::taskSingleTarget(uint32_t target, int32_t count, int32_t slot) {
    showQueueSlot(slot, target, count);
}

bool DefenseFactorWindow::showQueueSlot(int32_t slot, uint32_t type, int32_t count) {
    return queue_.showSlot(slot, type, count);
}

void DefenseFactorWindow::notifyTasktime(uint32_t total, uint32_t current, float progress) {
    // Progress reported while the window is hidden is dropped.
    if (panel() && panel()->isVisible()) queue_.showTimes(total, current, progress);
}

void DefenseFactorWindow::notifyTaskstatus(int32_t status) { queue_.showStatus(status); }

void DefenseFactorWindow::notifyTargetStored(int32_t capacity, int32_t queued, int32_t limit, int32_t stored) {
    updateCounts(capacity, queued, limit, stored);
}

// The name line is written on every call, the queue's number and the finish button only while
// something is queued. The full notice needs stored to equal capacity exactly: 6 of 6 gets it, 5
// of 6 does not.
void DefenseFactorWindow::updateCounts(int32_t capacity, int32_t queued, int32_t limit, int32_t stored) {
    std::string line = screen::format("TID_DEFENSE_NUM", {stored, capacity});
    if (stored == capacity) line += screen::text("TID_TRANIN_FULL");
    screen::setText(child("name"), line);
    if (queued <= 0) return;
    screen::setText(screen::child(queue_.panel(), "train_num"), std::to_string(stored) + "/" + std::to_string(limit));
    int32_t towers = 0;
    // Takes the script's single result; towers keeps its 0 if this reader is not run.
    homescript::call(
        "TroopMgr.numDefenseTower", {}, 0, 1, [](kestrel::ScriptSystem&) {},
        [&](kestrel::ScriptSystem& s) { towers = s.popInt(); });
    wren::ui::Widget* finish = queue_.fastDone();
    if (!finish) return;
    // Finishing is blocked when the queue exceeds the room left. With a limit of 10 and 7 towers
    // there is room for 3, so 3 queued may be finished and 4 may not. The subtraction is done in
    // 64 bits to avoid overflow.
    const bool full = int64_t(limit) - towers < queued;
    if (full) {
        BaseAppState::grayWidget(finish);
    } else {
        BaseAppState::normalWidget(finish);
    }
    // The grey and the touch state are set together, so the button's look matches whether it can
    // be pressed.
    finish->setTouchEnabled(!full);
}

void DefenseFactorWindow::notifyNewTaskResult(int32_t result) {
    // Only a result of 0 attaches the window; any other leaves taskAttached_ as it was.
    if (result == 0 && building()) taskAttached_ = BuildingTaskCenter::attachListener(kTaskKind, building(), this);
}

// Here target is the ID of the building, not a tower type, so news about other buildings or task
// kinds is ignored. If open() found no task to attach to, the window attaches now, and the slots
// are redrawn only once that has succeeded.
void DefenseFactorWindow::notifyNewTaskOk(int32_t kind, uint32_t target) {
    GameObject* object = building();
    if (kind != kTaskKind || !object || object->ID() != target) return;
    if (!taskAttached_) {
        taskAttached_ = BuildingTaskCenter::attachListener(kTaskKind, object, this);
        if (!taskAttached_) return;
    }
    startUpdateTargetInfo();
}
