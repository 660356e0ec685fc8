/*
 * Builds the research window's unit list, draws each unit's cell, and turns task reports into the
 * panel of the running research. setup must come first, since it makes the table and finds the
 * widgets; open then fills units_ once, resets the panel and registers the listeners, which close
 * takes off again. Drawing and tapping are tied by a tag: tableCellAtIndex stores the result of
 * cellState on the cell's "tip" widget, and touchCell acts on that stored number. Reports about
 * the task end in showCurrentResearch, which keeps researching_ and currentResearchId_ in step.
 * Levels of units and buildings count from zero here, so comparisons with required levels and
 * displayed numbers add one.
 */
#include "src/state/production/LaboratoryWindow.h"

#include <algorithm>
#include <string>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/UserEventCodes.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/production/TrainingQueuePanel.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "src/world/visuals/BuildingClickEffector.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/extension/TableViewCell.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"

namespace {

// Name given to the template's clone inside a table cell. tableCellAtIndex finds the clone of a
// reused cell by it and touchCell reaches the tip through it, so both depend on the same string.
constexpr const char* kLabCellName = "cloneCell";

// Without a battle centre the answer is false, so finish-now is not held back then.
bool labAwaitsDefence() {
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    return battle && battle->isWaitDefense();
}

// Clamps before the cast, because the time and price helpers are given a signed value: 3000000000
// seconds become 2147483647, where a plain cast would give a negative number.
int32_t labSeconds(uint32_t seconds) { return seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds); }

// The building type that produces units of the class; 0 for a class none produces.
uint32_t producerOf(const IDatabaseObject* unit) {
    // A record with an empty class name counts as a soldier. The 0 for an unknown class makes
    // cellState find no producing building, so such a unit with a building condition stays locked.
    const std::string& name = unit->value({DataKeys::Class, 0}).asString();
    if (name.empty() || name == "Soldier") return DataKeys::PracticeField;
    if (name == "Defenses") return DataKeys::DefenseFacility;
    if (name == "Spell") return DataKeys::MagicAssociation;
    return 0;
}

}  // namespace

// The list starts with sixteen null slots. unitCount_, not the vector's size, says how many are
// filled, so readers must stop at unitCount_.
LaboratoryWindow::LaboratoryWindow() : BuildingPopWindow(kWindowId), units_(16, nullptr) {}

// The shared listener place is emptied only if this window still holds it; another window may have
// registered there since. The release at the end pairs with the retain in setup, and the table
// leaves its parent first so that the parent keeps no reference to it.
LaboratoryWindow::~LaboratoryWindow() {
    BuildingTaskCenter* centre = GameWorld::instance().taskCenter();
    if (centre && centre->getBuildtaskListener() == this) centre->setBuildtaskListener(nullptr);
    kestrel::Kestrel::removeUserEventListener(this);
    if (unitTable_) {
        unitTable_->removeFromParent();
        unitTable_->release();
    }
}

wren::ui::Widget* LaboratoryWindow::child(const char* name) const { return screen::child(panel(), name); }

// Returns 0 with no building or with a record that has no building condition. The level counts
// from zero: a laboratory at level 2 counts as 3 and meets a condition of 3, while level 1 counts
// as 2 and gives 0. The sum is done in 64 bits so that the largest level cannot overflow.
int32_t LaboratoryWindow::researchOperation(const IDatabaseObject* record) const {
    const GameObject* lab = building();
    if (!lab || !record::has(record, DataKeys::ConditionBuildingLevel, 0)) return 0;
    return int64_t(lab->level()) + 1 >= record::toInt(record, DataKeys::ConditionBuildingLevel, 0) ? OP_UPGRADE_TROOPS
                                                                                                   : 0;
}

// ---- set-up, opening and closing ------------------------------------------------------

void LaboratoryWindow::setup(wren::ui::Widget*, const TouchCallback& callback) {
    wren::ui::Widget* layout = panel();
    if (!layout) return;
    setRestPosition(layout->getPosition());
    // The template stays hidden and untouchable; it serves as the source of the clones and as the
    // measure for cell and icon sizes.
    cellTemplate_ = seekWidget("templeteCell");
    if (cellTemplate_) {
        cellTemplate_->setVisible(false);
        cellTemplate_->setTouchEnabled(false);
    }
    wren::ui::Widget* current = child("UpgradeWindow");
    if (wren::ui::Widget* finish = screen::child(current, "fastDone")) {
        finish->setTouchEnabled(true);
        finish->addTouchEventListener(callback);
        costLabel_ = dynamic_cast<wren::ui::Text*>(screen::child(finish, "cost"));
    }
    timeLabel_ = dynamic_cast<wren::ui::Text*>(screen::child(current, "time"));
    screen::setText(timeLabel_, "");
    // The cover is a child of the layout's parent, not of the window's own panel, so setShown has
    // to look it up the same way.
    if (wren::ui::Widget* cover = screen::child(dynamic_cast<wren::ui::Widget*>(layout->getParent()), "MainCover")) {
        cover->setVisible(false);
        cover->setTouchEnabled(false);
        cover->addTouchEventListener(callback);
    }
    layout->setTouchEnabled(false);
    layout->addTouchEventListener(callback);
    if (wren::ui::Widget* close = seekWidget("close")) close->addTouchEventListener(callback);
    wren::ui::Widget* frame = child("tempTableSize");
    // The check on unitTable_ means that a second setup makes no second table, so the one retain
    // matches the one release in the destructor.
    if (!unitTable_ && frame) {
        unitTable_ = wren::extension::TableView::create(this, frame->getContentSize());
        if (unitTable_) {
            unitTable_->retain();
            unitTable_->setAnchorPoint(wren::Vec2(0.0f, 0.0f));
            unitTable_->setPosition(wren::Vec2());
            unitTable_->setDirection(wren::extension::ScrollView::Direction::HORIZONTAL);
            unitTable_->setDelegate(this);
            // The table starts hidden and without touch; setShown and setTouchEnabled switch both
            // together later.
            unitTable_->setVisible(false);
            unitTable_->setTouchEnabled(false);
            unitTable_->setHoldRepeatEnabled(false);
            frame->addChild(unitTable_, kTableZOrder);
        }
    }
    layout->setVisible(false);
}

// Writes into the next slot and grows the vector only when the slots are used up: the seventeenth
// unit finds index 16 equal to the size and is pushed. unitCount_ never exceeds the size, so a
// pushed unit lands exactly at its index.
void LaboratoryWindow::append(const IDatabaseObject* unit) {
    const auto at = static_cast<size_t>(unitCount_);
    if (at < units_.size()) {
        units_[at] = unit;
    } else {
        units_.push_back(unit);
    }
    ++unitCount_;
}

// The order of the three passes is the order of the cells: troops, spells, then towers. Ids
// without a record are left out. Resetting the count does not clear old slots, which is one more
// reason to read only below unitCount_.
void LaboratoryWindow::loadUnitRecords() {
    unitCount_ = 0;
    GameWorld& world = GameWorld::instance();
    const DataCenter* shared = world.shareDataCenter();
    const DataCenter* data = world.dateCenter();
    if (!shared || !data) return;
    for (const auto& [level, entries] : shared->troopTable()) {
        for (const ObjectStore& entry : entries) {
            if (const IDatabaseObject* unit = data->data(entry.id)) append(unit);
        }
    }
    for (const auto& [level, entries] : shared->spellTable()) {
        // Leaves the loop at the first level above 2 instead of skipping it, which relies on the
        // table giving its levels in ascending order.
        if (level > 2) break;
        for (const ObjectStore& entry : entries) {
            if (const IDatabaseObject* unit = data->data(entry.id)) append(unit);
        }
    }
    for (const auto& [level, entries] : shared->towerTable()) {
        for (const ObjectStore& entry : entries) {
            // The search ends at unitCount_ because later slots may be null or left over. The end
            // is taken anew for each entry, since append moves it and may reallocate the vector.
            // Only towers are checked for repeats, so a tower listed under several levels gets one
            // cell.
            const auto end = units_.begin() + unitCount_;
            if (std::any_of(units_.begin(), end, [&](const IDatabaseObject* u) { return u && u->id() == entry.id; })) {
                continue;
            }
            if (const IDatabaseObject* unit = data->data(entry.id)) append(unit);
        }
    }
}

// Can run again on a window that was opened before: the unit list is read on the first run only,
// while texts, panel state and listeners are set each time.
void LaboratoryWindow::open(GameObject* object, const IDatabaseObject* labRecord) {
    const screen::Held self(this);
    GameWorld& world = GameWorld::instance();
    lockHintTextId_ = world.race() == 1 ? "TID_UPGRADE_LABORATORY" : "TID_UPGRADE_EVIL_TOWER";
    BuildingPopWindow::open(object, labRecord);
    if (firstOpen_) {
        loadUnitRecords();
        firstOpen_ = false;
    }
    // A missing building counts as level 0, which the title shows as 1.
    const int32_t level = object ? object->level() : 0;
    const std::string& name = kestrel::Kestrel::text(record::id(record::cell(labRecord, DataKeys::NameTID, 0)));
    screen::setText(child("title"), screen::format("TID_OBJ_GRADE_SHOW", {name, int64_t(level) + 1}));
    wren::ui::Widget* current = child("UpgradeWindow");
    screen::setText(screen::child(current, "finishNow"), screen::text("TID_BTN_FINISHNOW"));
    wren::ui::Widget* introduction = child("Label_Loboratory_introduce");
    screen::setText(introduction, screen::text("TID_LOBORATORY_CONTRODUCE"));
    screen::setVisible(introduction, true);
    screen::setText(screen::child(current, "lableTimeTip"), screen::text("TID_UPGRADE_TIME_LABEL"));
    // Puts the panel into its idle state before the listeners are registered. Done after them,
    // this reset could wipe out a research that had just been reported.
    notifyTaskstatus(0);
    if (BuildingTaskCenter* centre = world.taskCenter()) centre->setBuildtaskListener(this);
    // The result is kept because close detaches from the task only when attaching succeeded.
    taskAttached_ = building() && BuildingTaskCenter::attachListener(kTaskKind, building(), this);
    kestrel::Kestrel::addUserEventListener(this);
}

// Does nothing when the panel is already hidden, so a second close cannot repeat the clean-up. The
// building is fetched at the start because both the detaching and the final report to the base
// class need it.
void LaboratoryWindow::close() {
    if (!panel() || !panel()->isVisible()) return;
    const screen::Held self(this);
    if (BuildingClickEffector* effector = GameController::instance().buildingPickerEffector()) {
        effector->updateHeadState();
    }
    GameObject* object = building();
    if (object && taskAttached_) BuildingTaskCenter::detachListener(kTaskKind, object);
    taskAttached_ = false;
    if (BuildingTaskCenter* centre = GameWorld::instance().taskCenter()) centre->setBuildtaskListener(nullptr);
    // Hiding comes before the building is given up. It also hands touch and movement back to the
    // game controller.
    setShown(false);
    playSlideAction(2);
    // The window keeps no building while closed: late reports find none.
    if (object) BuildingPopWindow::onGameObjectGone(object);
    KeyBackController::instance()->removeListener(this);
    kestrel::Kestrel::removeUserEventListener(this);
    // With a parent window the side panels are left as they are; they come back only when this
    // window was opened on its own.
    if (!parentWindow()) setSidePanelsHidden(false);
}

// Shows or hides without ending the session: building, task listener and event listener stay,
// which is what lets the window return after its child. Showing draws the table anew, since levels
// and lock states may have changed meanwhile.
void LaboratoryWindow::setShown(bool shown) {
    screen::setActive(panel(), shown);
    wren::ui::Widget* parent = panel() ? dynamic_cast<wren::ui::Widget*>(panel()->getParent()) : nullptr;
    screen::setActive(screen::child(parent, "MainCover"), shown);
    if (unitTable_) {
        unitTable_->setVisible(shown);
        unitTable_->setTouchEnabled(shown);
        if (shown) unitTable_->reloadData(false);
    }
    if (wren::ui::Widget* finish = screen::child(child("UpgradeWindow"), "fastDone")) finish->setTouchEnabled(shown);
    GameController& controller = GameController::instance();
    // The game controller's touch and move flags are the inverse of the window's visibility, so
    // the scene does not react under an open window.
    controller.touchEnabled = !shown;
    controller.moveEnabled = !shown;
    // Back from its child the window is open again: the back key closes it once more.
    if (shown && building()) KeyBackController::instance()->addListener(this);
}

// Besides touch this also switches the table's visibility, so the table disappears while input is
// off. Unlike setShown it neither reloads the cells nor changes the controller's flags.
void LaboratoryWindow::setTouchEnabled(bool enabled) {
    BuildingPopWindow::setTouchEnabled(enabled);
    if (unitTable_) {
        unitTable_->setVisible(enabled);
        unitTable_->setTouchEnabled(enabled);
    }
    if (wren::ui::Widget* finish = screen::child(child("UpgradeWindow"), "fastDone")) finish->setTouchEnabled(enabled);
}

// The base class gets the sender first, and when it has dealt with it nothing more happens. Of the
// rest, only a widget with the finish tag has an effect.
bool LaboratoryWindow::onCloseTouched(wren::Ref* sender) {
    const screen::Held self(this);
    if (BuildingPopWindow::onCloseTouched(sender)) return false;
    auto* widget = dynamic_cast<wren::ui::Widget*>(sender);
    if (!widget || widget->getTag() != kFinishTag) return false;
    // Finishing is refused with a tip while the battle centre waits for a defence.
    if (labAwaitsDefence()) {
        screen::refusalTip(screen::text("TID_FIGHT"));
        return false;
    }
    bool refreshSelection = false;
    GameController::instance().doOperation(OP_FINISH_NOW, building() ? building()->objInfo() : 0, &refreshSelection);
    // Redraws the cells at once, because a finished research can change a unit's level and with it
    // the state of its cell.
    if (unitTable_) unitTable_->reloadData(false);
    return false;
}

// An event counts only if the type, the refresh code and this window's id all match; others return
// false and are left alone.
bool LaboratoryWindow::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER) return false;
    const kestrel::EventUser& user = event->m_data.m_user;
    if (user.m_u0 != kRefreshEvent || user.m_u1 != kWindowId) return false;
    const screen::Held self(this);
    // The order matters: reopen first, then setShown, which puts the window on the back-key stack
    // only if it has a building, then input.
    reopen();
    setShown(true);
    setTouchEnabled(true);
    return true;
}

// ---- the table ------------------------------------------------------------------------

wren::Size LaboratoryWindow::cellSizeForTable(wren::extension::TableView* table) {
    // Cells are a tenth wider than the template, which leaves a gap between neighbours. The value
    // 100 is used when the template or the table is missing.
    const float width = cellTemplate_ ? cellTemplate_->getContentSize().width * 1.1f : 100.0f;
    return wren::Size(width, table ? table->getViewSize().height : 100.0f);
}

// Uses the count and not units_.size(), since the unused null slots would otherwise appear as
// empty cells.
ssize_t LaboratoryWindow::numberOfCellsInTableView(wren::extension::TableView*) { return unitCount_; }

// The checks run in a fixed order and the first that fails decides: producing building, maximum
// level, laboratory. For a low producer the tip text stays empty. A unit without a building
// condition skips the first check.
int32_t LaboratoryWindow::cellState(const IDatabaseObject* unit, int32_t level, std::string& tip) const {
    if (record::has(unit, DataKeys::ConditionBuildingLevel, 0)) {
        const uint32_t producer = producerOf(unit);
        const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
        const BuildingCenter::TypeList* owned = producer && buildings ? buildings->buildingsOfType(producer) : nullptr;
        // Starts at -1 so that owning no such building differs from owning one at level 0. With a
        // condition of 3, a best level of 1 gives 2 and locks the unit, while 2 gives 3 and
        // passes.
        int64_t highest = -1;
        if (owned) {
            for (const GameObject* b : *owned) highest = std::max<int64_t>(highest, b->level());
        }
        if (highest < 0 || highest + 1 < record::toInt(unit, DataKeys::ConditionBuildingLevel, 0)) {
            return kProducerTooLow;
        }
    }
    // The guard keeps the increment from overflowing at the largest integer.
    const int32_t next = level < INT32_MAX ? level + 1 : level;
    // With a maximum of 5, a unit at level 4 counts as 5 and is finished. This comes before the
    // laboratory check, so the requirement is not read for a level past the maximum.
    if (level + int64_t(1) >= record::toInt(unit, DataKeys::MaxLevel, 0)) {
        tip = screen::text("TID_LEVEL_MAX");
        return kAtMaximum;
    }
    // The requirement is read for the level to be reached, not the present one. If it is 4, a
    // laboratory at level 2 counts as 3 and locks the cell, and one at level 3 opens it.
    const int32_t need = record::toInt(unit, DataKeys::LaboratoryLevel, next);
    const GameObject* lab = building();
    if ((lab ? int64_t(lab->level()) : 0) + 1 < need) {
        tip = screen::format(lockHintTextId_, {need});
        return kLaboratoryTooLow;
    }
    return kResearchable;
}

// Cells are reused, and a reused one still carries the clone and the look of another unit. Icon,
// level, tip, tag and frame are therefore all set again on each call.
wren::extension::TableViewCell* LaboratoryWindow::tableCellAtIndex(wren::extension::TableView* table, ssize_t index) {
    wren::extension::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = wren::extension::TableViewCell::create();
    auto* content = dynamic_cast<wren::ui::Widget*>(cell->getChildByName(kLabCellName));
    if (!content && cellTemplate_) {
        content = cellTemplate_->clone();
        if (content) {
            content->setName(kLabCellName);
            content->setVisible(true);
            content->setEnabled(true);
            content->setAnchorPoint(wren::Vec2(0.5f, 0.5f));
            // The clone is centred at 0.6 of the template's width. For a template 100 wide the
            // cell is 110 wide and the clone covers 10 to 110, so the gap lies on its left.
            content->setPosition(
                wren::Vec2(cellTemplate_->getContentSize().width * 0.6f, table->getViewSize().height * 0.5f));
            cell->addChild(content);
        }
    }
    if (!content || index < 0 || index >= unitCount_) return cell;
    const IDatabaseObject* unit = units_[static_cast<size_t>(index)];
    if (!unit) return cell;
    const int32_t level = GameWorld::instance().objectLevel(unit->id());
    auto* icon = dynamic_cast<wren::ui::ImageView*>(screen::child(content, "icon_type"));
    if (icon) {
        if (const wren::ui::Widget* model = screen::child(cellTemplate_, "icon_type")) icon->setSize(model->getContentSize());
        icon->getVirtualRenderer()->setOpacity(255);
        icon->getVirtualRenderer()->removeAllChildren();
        SceneIconMan::instance()->setWidgetIcon(icon, unit->id());
    }
    wren::ui::Widget* levelText = screen::child(content, "level");
    screen::setText(levelText, std::to_string(int64_t(level) + 1));
    // Shown again on purpose: the cell may have been used for a unit whose producer was too low,
    // which hides the level and its background below.
    screen::setVisible(levelText, true);
    screen::setVisible(screen::child(content, "bg_lv"), true);
    wren::ui::Widget* tip = screen::child(content, "tip");
    std::string tipText;
    const int32_t state = cellState(unit, level, tipText);
    // touchCell reads this tag instead of working out the state again, so a tap follows what the
    // cell showed when it was last drawn.
    if (tip) tip->setTag(state);
    const bool open = state == kResearchable;
    if (open) {
        BaseAppState::normalWidget(icon);
    } else {
        BaseAppState::grayWidget(icon);
    }
    loadFrame(content, open ? "activeower.png" : "activeower_selected.png");
    screen::setText(tip, tipText);
    screen::setVisible(tip, state == kLaboratoryTooLow || state == kAtMaximum);
    if (state == kProducerTooLow) {
        screen::setVisible(levelText, false);
        screen::setVisible(screen::child(content, "bg_lv"), false);
    }
    return cell;
}

void LaboratoryWindow::tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell* cell,
                                        wren::Touch*) {
    if (cell) touchCell(cell->getIndex());
}

// A running research refuses the tap before the index is looked at. After that, an index out of
// range, a null record or a cell the table does not return ends the call silently.
void LaboratoryWindow::touchCell(ssize_t index) {
    if (researching_) {
        screen::refusalTip(screen::text("TID_WAIT_CUR_TASK_FINISH"));
        return;
    }
    if (index < 0 || index >= unitCount_ || !unitTable_) return;
    const IDatabaseObject* unit = units_[static_cast<size_t>(index)];
    wren::extension::TableViewCell* cell = unitTable_->cellAtIndex(index);
    if (!unit || !cell) return;
    wren::Node* content = cell->getChildByName(kLabCellName);
    auto* tip = content ? dynamic_cast<wren::ui::Widget*>(content->getChildByName("tip")) : nullptr;
    if (!tip) return;
    const screen::Held self(this);
    const int32_t state = tip->getTag();
    if (state == kResearchable) {
        int32_t level = 0;
        const int classIndex = currentResearchId_ ? objectClassIndex(currentResearchId_) : static_cast<int>(OBJC_UNKNOWN);
        if (classIndex == OBJC_DEFENSES || classIndex == OBJC_SOLDIER || classIndex == OBJC_SPELL) {
            level = GameWorld::instance().objectLevel(currentResearchId_);
        }
        // The remaining state, a producer that is too low, has no branch here, so tapping such a
        // cell does nothing. The two locked states repeat the cell's own tip text as a message.
        openResearchInfo(level, unit);
    } else if (state == kLaboratoryTooLow || state == kAtMaximum) {
        auto* label = dynamic_cast<wren::ui::Text*>(tip);
        screen::refusalTip(label ? label->getString() : std::string());
    }
}

// Hands over to the information window as a child. This window is hidden, not closed, so it keeps
// its building and still receives task reports. Without that other window nothing changes.
void LaboratoryWindow::openResearchInfo(int32_t level, const IDatabaseObject* unit) {
    BuildingPopWindow* info = findWindow(1);
    if (!info || info == this) return;
    const screen::Held self(this);
    const screen::Held heldInfo(info);
    info->setParentWindow(this);
    setTouchEnabled(false);
    const int32_t classIndex = DataCenter::classIndexOf(unit->value({DataKeys::Class, 0}).asString());
    // The operation follows the unit's class; for a class other than these three the child keeps
    // the operation it had.
    if (classIndex == OBJC_DEFENSES) info->setOperation(OP_UPGRADE_TOWER);
    if (classIndex == OBJC_SOLDIER) info->setOperation(OP_UPGRADE_TROOPS);
    if (classIndex == OBJC_SPELL) info->setOperation(OP_UPGRADE_SPELLS);
    info->open(GameObject::proxyFor(GameWorld::instance().race(), level, static_cast<uint32_t>(classIndex), unit), unit);
    if (wren::ui::Widget* layout = info->panel()) {
        // A movement still running on the child's panel would carry it off again, so it is stopped
        // before the panel is put at its rest position.
        layout->stopAllActions();
        layout->setPosition(info->restPosition());
    }
    // This window is hidden before the child is shown, because setShown(false) turns the
    // controller's touch and move flags back on and would otherwise undo what the child sets. It
    // does not touch the back-key stack, hence the separate removal.
    setShown(false);
    KeyBackController::instance()->removeListener(this);
    info->setShown(true);
}

// ---- the research task ----------------------------------------------------------------

void LaboratoryWindow::startUpdateTargetInfo() {
    // Asks for the task's targets with this window as the receiver; without a building there is
    // nothing to ask about.
    if (GameObject* object = building()) BuildingTaskCenter::taskTargets(kTaskKind, object, this);
}

// Count and slot are ignored because one research runs at a time. A target of 0 empties the panel.
void LaboratoryWindow::taskSingleTarget(uint32_t target, int32_t, int32_t) { showCurrentResearch(target); }

// Reports that arrive while the window is hidden are dropped, so the labels keep their old values
// until the next report after showing.
void LaboratoryWindow::notifyTasktime(uint32_t total, uint32_t current, float progress) {
    if (!panel() || !panel()->isVisible()) return;
    wren::ui::Widget* currentPanel = child("UpgradeWindow");
    screen::setText(timeLabel_, formatTimeSpan(labSeconds(current)));
    screen::setText(screen::child(currentPanel, "timelable"), formatTimeSpan(labSeconds(total)));
    wren::ui::Widget* owner = timeLabel_ ? dynamic_cast<wren::ui::Widget*>(timeLabel_->getParent()) : nullptr;
    // The scripts send the research's progress in percent: shown as it comes, held
    // inside the bar.
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(screen::child(owner, "taskProgress"))) {
        // percentOf is given a fraction, so a progress of 45 is passed as 0.45.
        bar->setPercent(TrainingQueuePanel::percentOf(progress / 100.0f));
    }
    const int32_t price = timeToGems(labSeconds(total));
    screen::setText(costLabel_, std::to_string(price));
    int32_t gems = 0;
    // The script function takes one argument and returns one number. gems starts at 0, so if no
    // number comes back a price above zero is shown in red.
    homescript::call(
        "ResouceMgr.getResouceWithId", {}, 1, 1, [](kestrel::ScriptSystem& s) { s.pushUInt(DataKeys::Diamond); },
        [&](kestrel::ScriptSystem& s) { gems = s.popInt(); });
    // Having exactly the price is enough: red appears only when the gems are fewer.
    if (costLabel_) costLabel_->setColor(gems < price ? wren::Color3B{255, 0, 0} : wren::Color3B{255, 255, 255});
}

// Result 0 attaches the listener again and records the new answer for close. Other results leave
// the attachment as it was.
void LaboratoryWindow::notifyNewTaskResult(int32_t result) {
    if (result == 0 && building()) taskAttached_ = BuildingTaskCenter::attachListener(kTaskKind, building(), this);
}

void LaboratoryWindow::notifyTaskEnd() { showCurrentResearch(0); }

// Only status 0 matters here and means idle; open also uses it to reset the panel.
void LaboratoryWindow::notifyTaskstatus(int32_t status) {
    if (status == 0) showCurrentResearch(0);
}

// The single place that switches between idle and running; the introduction text and the research
// panel take turns. Without the panel it returns before changing anything, so researching_ and
// currentResearchId_ cannot drift apart.
void LaboratoryWindow::showCurrentResearch(uint32_t type) {
    wren::ui::Widget* current = child("UpgradeWindow");
    if (!current) return;
    currentResearchId_ = type;
    wren::ui::Widget* introduction = child("Label_Loboratory_introduce");
    if (type == 0) {
        current->setVisible(false);
        researching_ = false;
        screen::setVisible(introduction, true);
        return;
    }
    screen::setVisible(introduction, false);
    screen::setActive(current, true);
    // setShown and setTouchEnabled switch this button off together with the window, so it is made
    // touchable again for the research now shown.
    if (wren::ui::Widget* finish = screen::child(current, "fastDone")) finish->setTouchEnabled(true);
    if (auto* icon = dynamic_cast<wren::ui::ImageView*>(screen::child(current, "task"))) {
        // Drops the previous unit's picture before the new icon is set.
        if (auto* sprite = dynamic_cast<wren::Sprite*>(icon->getVirtualRenderer())) sprite->setTexture(nullptr);
        icon->getVirtualRenderer()->setOpacity(255);
        SceneIconMan::instance()->setWidgetIcon(icon, type);
    }
    researching_ = true;
}
