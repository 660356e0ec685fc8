/*
 * Runs the pop-up windows of a building: plain ones, which need little more than bound buttons and
 * a close, and an information window that doubles as the upgrade window. The operation code
 * decides which of the two roles the information window plays. Its open fills the parts in a fixed
 * order, because the description and the table both depend on the list chosen just before them. A
 * confirming touch hands the operation code and the building's type to the game controller and
 * then closes the window, which resets the code to 0. The windows, their cover and the scene's
 * touch flags are switched together by one helper.
 */
#include "src/state/home/BuildingWindows.h"

#include <algorithm>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/ScriptObjects.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/BuildingClickEffector.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/extension/TableViewCell.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

constexpr const char* kCoverName = "MainCover";
const wren::Color3B kShortCostColour{255, 0, 0};
const wren::Color3B kCostColour{255, 255, 255};

// With a code outside these five the information window opens in its plain role, without upgrade
// button, cost or time.
bool isUpgradeOperation(int32_t code) {
    return code == OP_UPGRADE_TOWNHALL || code == OP_UPGRADE_BUILDING || code == OP_UPGRADE_TROOPS ||
           code == OP_UPGRADE_SPELLS || code == OP_UPGRADE_TOWER;
}

// Troops and spells are levelled by type, not by single object, so the code below asks the world
// for their level instead of the object.
bool isUnitClass(uint32_t classIndex) { return classIndex == OBJC_SOLDIER || classIndex == OBJC_SPELL; }

// The cover behind an open window stands beside the windows' panels.
wren::ui::Widget* coverBeside(const wren::ui::Widget* panel) {
    // The parent of a null panel is never read; a null panel and a parent that is not a widget
    // both pass null on to the lookup.
    return screen::child(panel ? dynamic_cast<const wren::ui::Widget*>(panel->getParent()) : nullptr, kCoverName);
}

// A window, its cover, and the scene's touches, which the window takes while shown.
void showWindowLayers(wren::ui::Widget* panel, bool shown) {
    screen::setActive(panel, shown);
    screen::setActive(coverBeside(panel), shown);
    GameController& controller = GameController::instance();
    // The flags are set, not counted, so the last call wins. When a child window closes and its
    // parent is shown again, the parent's call has to come second, or the scene would take touches
    // behind the open parent.
    controller.touchEnabled = !shown;
    controller.moveEnabled = !shown;
}

void bindToBar(wren::ui::Widget* widget, const BuildingPopWindow::TouchCallback& callback) {
    if (widget) widget->addTouchEventListener(callback);
}

bool waitsForDefence() {
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    return battle && battle->isWaitDefense();
}

// Levels count from 0, so a hall of the first level and a missing hall both answer 0.
int32_t townHallLevel() {
    const GameObject* hall = GameWorld::instance().buildingById(DataKeys::TownHall);
    return hall ? hall->level() : 0;
}

// The scripts' integer answer; `missing` without the function.
template <typename Push>
int32_t scriptInt(const char* function, int32_t arguments, Push&& push, int32_t missing) {
    int32_t value = missing;
    // The argument count has to equal the number of values that push puts on the script stack: the
    // isTasking call below announces 2 and pushes two. The result callback is the only place that
    // overwrites the default.
    homescript::call(function, {}, arguments, 1, std::forward<Push>(push),
                     [&](kestrel::ScriptSystem& s) { value = s.popInt(); });
    return value;
}

int32_t scriptInt(const char* function, int32_t missing) {
    return scriptInt(function, 0, [](kestrel::ScriptSystem&) {}, missing);
}

// The translated text a record names in a column at level 0 ("NameTID", "InfoTID").
const std::string& recordText(const IDatabaseObject* record, uint32_t column) {
    return kestrel::Kestrel::text(record::id(record::cell(record, column, 0)));
}

// A span of hours as seconds, held inside what the time texts take.
int32_t hoursToSeconds(double hours) { return kestrel::truncToInt32(hours * 3600.0); }

// Whether any town-hall level up to `level` allows the type: the shared level table's
// counts summed level by level, as far as the table reaches.
bool allowedBefore(const DataCenter* shared, uint32_t type, int32_t level) {
    // With no shared data or a negative level nothing was allowed earlier, so the caller treats
    // the type as new.
    if (!shared || level < 0) return false;
    int64_t sum = 0;
    for (const auto& [tableLevel, entries] : shared->townHallTable()) {
        // Stopping here relies on the table being walked in ascending level order; otherwise a
        // lower level further on would be missed.
        if (tableLevel > level) break;
        if (tableLevel < 0) continue;
        for (const ObjectStore& entry : entries) {
            if (entry.id == type) sum += entry.count;
        }
        // Tested after each level, so the walk ends early: with a count of 0 at level 0 and 2 at
        // level 1, a call for level 3 answers true at level 1.
        if (sum > 0) return true;
    }
    return false;
}

}  // namespace

// ---- the plain windows ----------------------------------------------------------------

void PlainBuildingWindow::close() {
    // Closing a hidden window does nothing, so a second close cannot hand touches back to the
    // scene while another window has them.
    if (!panel() || !panel()->isVisible()) return;
    setShown(false);
    playSlideAction(2);
    KeyBackController::instance()->removeListener(this);
    // A window opened from another one leaves the side panels hidden, since its parent is still to
    // be dealt with.
    if (!parentWindow()) setSidePanelsHidden(false);
}

void PlainBuildingWindow::setShown(bool shown) { showWindowLayers(panel(), shown); }

void PlainBuildingWindow::setup(wren::ui::Widget*, const TouchCallback& callback) {
    wren::ui::Widget* layout = panel();
    if (!layout) return;
    setRestPosition(layout->getPosition());
    // Walks the layout depth first over an explicit stack, so each button reachable through
    // widgets gets the callback without being named. A child that is not a widget is skipped
    // together with everything below it.
    std::vector<wren::ui::Widget*> pending{layout};
    while (!pending.empty()) {
        wren::ui::Widget* widget = pending.back();
        pending.pop_back();
        if (dynamic_cast<wren::ui::Button*>(widget)) bindToBar(widget, callback);
        for (wren::Node* node : widget->getChildren()) {
            if (auto* next = dynamic_cast<wren::ui::Widget*>(node)) pending.push_back(next);
        }
    }
    if (wren::ui::Widget* cover = coverBeside(layout)) {
        // The cover is bound now but takes no touches yet, so it does not block the scene before a
        // window is shown.
        cover->setTouchEnabled(false);
        bindToBar(cover, callback);
    }
    layout->setVisible(false);
}

// ---- the information window -----------------------------------------------------------

InfoWindow::InfoWindow() : BuildingPopWindow(kWindowId) {}

InfoWindow::~InfoWindow() {
    stopLiveRows();
    if (tableView_) {
        // The table calls back into this window as data source and delegate, so it leaves the
        // scene before the window is gone. The release pairs with the retain in placeTable.
        tableView_->removeFromParent();
        tableView_->release();
    }
}

wren::ui::Widget* InfoWindow::child(const char* name) const { return screen::child(panel(), name); }

wren::ui::Widget* InfoWindow::cover() const { return coverBeside(panel()); }

// Looks up the widgets that the other methods use, hides the optional parts and leaves the upgrade
// button and the cover deaf to touches until the window opens. It can run again for a new layout,
// so the stored pointers are assigned afresh, to null where a widget is missing. A missing widget
// is tolerated throughout.
void InfoWindow::setup(wren::ui::Widget*, const TouchCallback& callback) {
    wren::ui::Widget* layout = panel();
    if (!layout) return;
    setRestPosition(layout->getPosition());
    itemPanel_ = child("ItemTableView");
    screen::setVisible(itemPanel_, false);
    itemTemplate_ = screen::child(itemPanel_, "templeteItem");
    if (itemTemplate_) {
        itemTemplate_->setVisible(false);
        cellSize_ = itemTemplate_->getContentSize();
    }
    upgradeInfo_ = child("upgradeInfo");
    screen::setVisible(upgradeInfo_, false);
    upgradeButton_ = child("upgrade");
    if (upgradeButton_) {
        upgradeButton_->setTouchEnabled(false);
        bindToBar(upgradeButton_, callback);
    }
    if (wren::ui::Widget* mainCover = cover()) {
        mainCover->setTouchEnabled(false);
        bindToBar(mainCover, callback);
    }
    wren::ui::Widget* frame = child("window");
    if (wren::ui::Widget* close = screen::child(frame, "close")) {
        close->setTouchEnabled(true);
        bindToBar(close, callback);
    }
    bindToBar(screen::child(frame, "back"), callback);
    defenseAttributes_ = child("defense_attributes");
    screen::setVisible(defenseAttributes_, false);
    armyAttributes_ = child("army_attributs");
    screen::setVisible(armyAttributes_, false);
    layout->setVisible(false);
    placeTable(screen::find(layout, "tempTableSize"));
}

// Keeps at most one table, put where the layout's placeholder stands. The placeholder only lends
// its size and position and stays hidden itself. With a null area an existing table is left as it
// is.
void InfoWindow::placeTable(wren::ui::Widget* area) {
    tableArea_ = area;
    if (!area) return;
    area->setVisible(false);
    wren::Node* host = area->getParent();
    // A new layout brings a new place: the table of the old one goes with it.
    if (tableView_ && tableView_->getParent() == host) return;
    if (tableView_) {
        tableView_->removeFromParent();
        tableView_->release();
        tableView_ = nullptr;
    }
    if (!host) return;
    tableView_ = wren::extension::TableView::create(this, area->getContentSize());
    if (!tableView_) return;
    // This reference is the window's own, so the pointer stays valid even if the host layout goes
    // first.
    tableView_->retain();
    tableView_->setAnchorPoint(wren::Vec2(0.0f, 0.0f));
    tableView_->setPosition(area->getPosition());
    tableView_->setDirection(wren::extension::ScrollView::Direction::HORIZONTAL);
    tableView_->setDelegate(this);
    tableView_->setVisible(false);
    tableView_->setTouchEnabled(false);
    host->addChild(tableView_, kTableZOrder);
}

// Picks the source of the level, which counts from 0. Units, tower upgrades and defences opened
// from a parent window are levelled per type, so the world is asked by type; other objects carry
// their own level. The object must not be null.
int32_t InfoWindow::shownLevel(const GameObject* object, bool towerUpgrade) const {
    const uint32_t classIndex = object->getClassType();
    if (isUnitClass(classIndex) || towerUpgrade || (parentWindow() && classIndex == OBJC_DEFENSES)) {
        return GameWorld::instance().objectLevel(object->objInfo());
    }
    return object->level();
}

void InfoWindow::open(GameObject* object, const IDatabaseObject* record) {
    BuildingPopWindow::open(object, record);
    if (!object || !record) return;
    // The scripts asked below may take the building away meanwhile.
    const kestrel::ref_ptr<GameObject> keep = script::holdFor(object);
    const int32_t code = operation();
    const bool upgradeMode = isUpgradeOperation(code);
    const int32_t level = shownLevel(object, code == OP_UPGRADE_TOWER);

    screen::setVisible(upgradeInfo_, upgradeMode);
    if (upgradeButton_) {
        upgradeButton_->setVisible(upgradeMode);
        upgradeButton_->setEnabled(upgradeMode);
        upgradeButton_->setTouchEnabled(upgradeMode);
        if (upgradeMode) fillUpgradePanel(object, record, level);
    }
    // The back button is offered only when another window opened this one.
    screen::setActive(screen::child(child("window"), "back"), parentWindow() != nullptr);
    if (record::has(record, DataKeys::NameTID, 0)) {
        // Stored levels start at 0 while shown ones start at 1. An object stored at level 3 is
        // titled as level 4, and the upgrade title names the level to come, 5.
        const std::string title =
            upgradeMode ? screen::format("TID_BUILDING_UPGRADE_SHOW", {int64_t(level) + 2})
                        : screen::format("TID_OBJ_GRADE_SHOW", {recordText(record, DataKeys::NameTID), int64_t(level) + 1});
        screen::setText(screen::child(child("window"), "name"), title);
    }
    updateAttri(object, record, upgradeMode);
    // Cleared before the refill, because fillUnitList sets it only for types that have a list, and
    // the steps after it take null to mean there is none.
    shownList_ = nullptr;
    prepareDropSet(object, upgradeMode);
    fillUnitList(object, record, upgradeMode);
    fillDescription(object, record, upgradeMode);
    if (tableView_) {
        tableView_->setVisible(shownList_ != nullptr);
        tableView_->setTouchEnabled(shownList_ != nullptr);
        // Reloading waits until the list is final; without it the table would keep the cells of
        // the building shown before.
        if (shownList_) tableView_->reloadData(false);
    }
    if (FirstGuide::instance()->isRunning()) pointGuideAtUpgrade();
}

// Sets the button's state first, from the running task, the maximum level and the town hall, then
// the time and the cost. The level is the current one counted from 0, so level + 1 is the row of
// the next level. Needs upgradeButton_ to be set, which open checks before the call.
void InfoWindow::fillUpgradePanel(GameObject* object, const IDatabaseObject* record, int32_t level) {
    const int32_t code = operation();
    const uint32_t type = object->objInfo();
    bool busy = false;
    // The button may still be gray from the building shown before, so it starts out normal and the
    // checks below gray it where needed.
    BaseAppState::normalWidget(upgradeButton_);
    if (code == OP_UPGRADE_TROOPS || code == OP_UPGRADE_SPELLS || code == OP_UPGRADE_TOWER) {
        homescript::call(
            "TaskCenter.isTasking", {}, 2, 1,
            [&](kestrel::ScriptSystem& s) {
                s.pushInt(5);
                s.pushUInt(type);
            },
            [&](kestrel::ScriptSystem& s) { busy = s.popBool(); });
        // A busy type takes no touch at all. The gray cases further down do not switch touches
        // off, because onCloseTouched answers such a press with the hint's text.
        if (busy) {
            upgradeButton_->setTouchEnabled(false);
            BaseAppState::grayWidget(upgradeButton_);
        }
    }
    // A record without this column uses the current level as its limit, and the test below then
    // reports the maximum as reached.
    const int32_t maxLevel =
        record::has(record, DataKeys::MaxLevel, 0) ? record::toInt(record, DataKeys::MaxLevel, 0) : level;
    // The requirement counts from 1. Upgrading from level 2 reads row 3; if that cell is absent, 3
    // is required, which a hall stored at level 2 meets because 2 + 1 >= 3.
    const int32_t needHall = record::has(record, DataKeys::TownHallLevel, level + 1)
                                 ? record::toInt(record, DataKeys::TownHallLevel, level + 1)
                                 : level + 1;
    const int64_t hall = townHallLevel();
    if (wren::ui::Widget* hint = screen::child(upgradeButton_, "hintTownhall")) {
        wren::ui::Widget* warn = screen::child(upgradeButton_, "label_warn");
        // The limit counts from 1 and level + 2 is the next level as shown. With a limit of 5,
        // level 3 may still rise (5 < 5 is false) and level 4 may not (5 < 6). The 64-bit sum
        // cannot overflow for a large level.
        if (int64_t(maxLevel) < int64_t(level) + 2) {
            BaseAppState::grayWidget(upgradeButton_);
            screen::setText(hint, screen::text("TID_LEVEL_MAX"));
            // The tag carries the verdict to onCloseTouched: 0 means the upgrade is refused and
            // the hint's text is the reason, 1 means it may go ahead.
            hint->setTag(0);
            hint->setVisible(true);
            screen::setText(warn, screen::text("TID_ATTENTION_PLEASE"));
            screen::setVisible(warn, true);
        } else if (hall + 1 >= needHall || record->id() == DataKeys::TownHall) {
            // The town hall gets here whatever its own level, since it cannot wait for itself. A
            // type with a running task stays gray although its level would be allowed.
            if (!busy) BaseAppState::normalWidget(upgradeButton_);
            hint->setTag(1);
            hint->setVisible(false);
            screen::setVisible(warn, false);
        } else {
            BaseAppState::grayWidget(upgradeButton_);
            const char* tips = GameWorld::instance().race() == 1 ? "TID_SHOP_BUILDING_TIPS" : "TID_SHOP_ORC_BUILDING_TIPS";
            screen::setText(hint, screen::format(tips, {hall + 2}));
            hint->setTag(0);
            hint->setVisible(true);
            screen::setText(warn, screen::text("TID_ATTENTION_PLEASE"));
            screen::setVisible(warn, true);
        }
    }
    screen::setText(screen::child(screen::child(upgradeInfo_, "upgradeTime"), "label_time"),
                    screen::text("TID_UPGRADE_TIME_LABEL"));
    bool timeShown = false;
    if (wren::ui::Widget* time = screen::child(upgradeInfo_, "time")) {
        if (code == OP_UPGRADE_TOWER) {
            // Tower times are in hours in the current level's row, building times in seconds in
            // the next level's row. A tower at level 2 with 1.5 in row 2 shows 5400 seconds; a
            // building at level 2 reads row 3.
            screen::setText(time, formatTimeSpan(hoursToSeconds(record::number(record, DataKeys::UpgradeTimeH, level))));
            timeShown = true;
        } else if (!isUnitClass(object->getClassType())) {
            screen::setText(time, formatTimeSpan(record::toInt(record, DataKeys::BuildingTime, level + 1)));
            timeShown = true;
        }
    }
    // open has already made this block visible; it is hidden again when no time was written, as
    // for troops and spells.
    screen::setVisible(upgradeInfo_, timeShown);
    // Declared outside the block below because the colour of the text is decided from it later.
    int32_t cost = 0;
    wren::ui::Widget* costText = screen::child(upgradeButton_, "resNum");
    if (costText) {
        if (code == OP_UPGRADE_TOWER) {
            // The rows follow the same split as the times: towers, troops and spells pay the
            // current level's row, buildings that of the next level.
            cost = record::toInt(record, DataKeys::UpgradeCostResource, level);
        } else if (code == OP_UPGRADE_TROOPS || code == OP_UPGRADE_SPELLS) {
            cost = record::toInt(record, DataKeys::UpgradeCost, level);
        } else {
            cost = record::toInt(record, DataKeys::BuildingCost, level + 1);
        }
        screen::setText(costText, intToString(cost));
    }
    if (auto* icon = dynamic_cast<wren::ui::ImageView*>(screen::child(upgradeButton_, "resIcon"))) {
        const uint32_t resource = record::id(
            record::cell(record, code == OP_UPGRADE_TOWER ? DataKeys::UpgradeResourceType : DataKeys::BuildingResouce, 0));
        const std::string frame = TextureController::instance()->getRes(resource);
        if (!frame.empty()) icon->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
        // Without the script function the amount is 0, so any cost above 0 is drawn as too high.
        // An amount equal to the cost keeps the normal colour. Only the colour changes here, not
        // whether the button can be pressed.
        const int32_t amount = scriptInt(
            "ResouceMgr.getResouceWithId", 1, [&](kestrel::ScriptSystem& s) { s.pushUInt(resource); }, 0);
        if (costText) costText->setColor(amount < cost ? kShortCostColour : kCostColour);
    }
}

// Offers the counter only for the ship yard, in game mode 0 and outside an upgrade. The flag
// records that it was offered, so that close knows whether there is a value to hand back to the
// scripts.
void InfoWindow::prepareDropSet(const GameObject* object, bool upgradeMode) {
    dropSetShown_ = false;
    wren::ui::Widget* dropPanel = child("DropSetPanel");
    if (!dropPanel) return;
    const bool offered =
        GameController::instance().getGameMode() == 0 && object->objInfo() == DataKeys::ShipYard && !upgradeMode;
    dropPanel->setVisible(offered);
    if (!offered) return;
    dropSetShown_ = true;
    curDropSet_ = scriptInt("TroopMgr.getCurDropSet", 1);
    maxDropSet_ = scriptInt("TroopMgr.getMaxDropSetByMap", 1);
    const auto handler = [this](wren::Ref* sender, wren::ui::Widget::TouchEventType type) {
        onDropSetTouched(sender, type);
    };
    // Both buttons share one handler, which tells them apart by the tag.
    for (const auto& [name, tag] : {std::pair{"btnSub", kDropSubTag}, std::pair{"btnAdd", kDropAddTag}}) {
        if (wren::ui::Widget* button = screen::child(dropPanel, name)) {
            button->setTouchEnabled(true);
            button->setTag(tag);
            button->addTouchEventListener(handler);
        }
    }
    screen::setText(screen::child(dropPanel, "textTitle"), screen::text("TID_FEITINGINFO1"));
    screen::setText(screen::child(dropPanel, "textInfo"), screen::text("TID_FEITINGINFO2"));
    screen::setText(screen::child(dropPanel, "textRenkou"),
                    screen::format("TID_XXRENKOU", {curDropSet_}, kShortLineBytes));
}

void InfoWindow::onDropSetTouched(wren::Ref* sender, wren::ui::Widget::TouchEventType type) {
    if (type != wren::ui::Widget::TouchEventType::ENDED) return;
    // The scripts told below may reach anything: the window is held for the call.
    const screen::Held self(this);
    wren::ui::Widget* count = screen::child(child("DropSetPanel"), "textRenkou");
    auto* button = dynamic_cast<wren::ui::Widget*>(sender);
    if (count && button) {
        const int32_t tag = button->getTag();
        // The INT32 tests keep the step itself from overflowing, and the clamp then brings the
        // value back between 1 and the maximum. With a maximum of 3, adding at 3 gives 4 and ends
        // at 3 again; a maximum below 1 counts as 1.
        if (tag == kDropSubTag && curDropSet_ > INT32_MIN) --curDropSet_;
        if (tag == kDropAddTag && curDropSet_ < INT32_MAX) ++curDropSet_;
        curDropSet_ = std::min(std::max(curDropSet_, 1), std::max(maxDropSet_, 1));
        screen::setText(count, screen::format("TID_XXRENKOU", {curDropSet_}, kShortLineBytes));
    }
    // Only this flag is sent at once; the new count waits in curDropSet_ until the window closes.
    homescript::call("TroopMgr.setIsFirstSet", {}, 1, [](kestrel::ScriptSystem& s) { s.pushBool(false); });
}

// Points shownList_ at ownList_, filled by a troop visit, or at a list that belongs to the shared
// data, and leaves it null for types without a list. The plain role shows what the player has, the
// upgrade role what the upgrade unlocks.
void InfoWindow::fillUnitList(GameObject* object, const IDatabaseObject* record, bool upgradeMode) {
    const uint32_t type = record->id();
    const char* title = nullptr;
    if (!upgradeMode) {
        void (*visit)(TroopVisitor*) = nullptr;
        if (type == DataKeys::MilitaryCamp) {
            title = "TID_ALL_TROOPS";
            visit = &TroopVisitor::visitSoldier;
        } else if (type == DataKeys::MagicAssociation) {
            title = "TID_READY_SPELL";
            visit = &TroopVisitor::visitSpell;
        } else if (type == DataKeys::GuildCastle) {
            title = "TID_GUILD_ARMY";
            visit = &TroopVisitor::visitGuildSoldier;
        }
        if (visit) {
            // The visit reports through the onReceive methods, which only append, so without this
            // a second opening would list the same entries twice.
            ownList_.clear();
            visit(this);
            if (ownList_.size() > 1) {
                // The display order of troops and spells.
                std::vector<TroopEntry> sorted;
                sorted.reserve(ownList_.size());
                for (const ObjectStore& e : ownList_) sorted.push_back({e.id, e.count, e.level});
                // The sort takes an inclusive index range: four entries are passed as 0 to 3. A
                // list of one or none skips it.
                sortTroopEntries(sorted, 0, static_cast<int>(sorted.size()) - 1);
                for (size_t i = 0; i < sorted.size(); ++i) ownList_[i] = {sorted[i].type, sorted[i].count, sorted[i].level};
            }
            shownList_ = &ownList_;
        }
    } else {
        DataCenter* shared = GameWorld::instance().shareDataCenter();
        const int32_t level = object->level();
        // At the largest level the step is left out, since adding 1 would overflow.
        const int32_t next = level < INT32_MAX ? level + 1 : level;
        if (shared && type == DataKeys::TownHall) {
            title = "TID_UNLOCK_BUILDINGS";
            shownList_ = shared->townHallUnlocks(next);
            if (shownList_) {
                // What no earlier level allowed is new; the mark stays in the shared list.
                for (ObjectStore& entry : *shownList_) {
                    // The negative level makes the cell show the TID_NEW text instead of a count.
                    // The test covers the levels up to the current one, so a type with a count of
                    // 2 at an earlier level is not marked when the next level merely allows more
                    // of it.
                    if (!allowedBefore(shared, entry.id, level)) entry.level = -1;
                }
            }
        } else if (shared && type == DataKeys::PracticeField) {
            title = "TID_UNLOCK_TROOPS";
            shownList_ = shared->troopUnlocks(level);
        } else if (shared && type == DataKeys::MagicAssociation) {
            title = "TID_UNLOCK_SPELL";
            shownList_ = shared->spellUnlocks(next);
        } else if (shared && type == DataKeys::DefenseFacility) {
            title = "TID_UNLOCK_TOWERS";
            shownList_ = shared->towerUnlocks(next);
        }
    }
    // Null, not emptiness, hides the panel: a list without entries still shows its panel and
    // title.
    screen::setVisible(itemPanel_, shownList_ != nullptr);
    if (shownList_ && title) screen::setText(screen::child(itemPanel_, "titleName"), screen::text(title));
}

// Chooses where the description goes: the list's own text field in the plain role, or the separate
// block for objects that have no list and are not defences, troops or spells. Otherwise nothing is
// written. Has to run after fillUnitList, because it decides by shownList_.
void InfoWindow::fillDescription(const GameObject* object, const IDatabaseObject* record, bool upgradeMode) {
    wren::ui::Widget* target = nullptr;
    if (shownList_) {
        wren::ui::Widget* desc = screen::child(itemPanel_, "desc");
        if (upgradeMode) {
            screen::setVisible(desc, false);
        } else {
            target = desc;
        }
    }
    wren::ui::Widget* infoDesc = child("infoDesc");
    const uint32_t classIndex = object->getClassType();
    const bool ownDescription = !shownList_ && classIndex != OBJC_DEFENSES && !isUnitClass(classIndex);
    screen::setVisible(infoDesc, ownDescription);
    if (ownDescription) target = screen::child(infoDesc, "text");
    if (!target) return;
    screen::setText(target, recordText(record, DataKeys::InfoTID));
    target->setVisible(true);
}

void InfoWindow::pointGuideAtUpgrade() {
    if (!upgradeButton_) return;
    // The arrow stands where the button stood the first time, for the rest of the run.
    if (!guidePoint_) guidePoint_ = upgradeButton_->getWorldPosition();
    FirstGuide::instance()->showArrow(*guidePoint_, 0.0f);
}

void InfoWindow::onReceiveSoldier(uint32_t type, int32_t level, int32_t count) {
    // The entry takes the count before the level, the reverse of this method's parameters.
    ownList_.push_back({type, count, level});
}

void InfoWindow::onReceiveSpell(uint32_t type, int32_t level, int32_t count) { ownList_.push_back({type, count, level}); }

// Receives the touches of the upgrade button, the cover, and the close and back buttons. The base
// gets the first look; what it does not take is treated as a press of the upgrade button. The
// refusals are tested before the operation is started, and each of them leaves the window open.
bool InfoWindow::onCloseTouched(wren::Ref* sender) {
    // Whatever runs below may reach anything: the window is held for the call.
    const screen::Held self(this);
    if (BuildingPopWindow::onCloseTouched(sender)) return true;
    if (waitsForDefence()) {
        screen::refusalTip(screen::text("TID_FIGHT"));
        return true;
    }
    // Without the hint widget there is no verdict to read, and the operation goes on to the
    // controller.
    if (wren::ui::Widget* hint = screen::child(upgradeButton_, "hintTownhall"); hint && hint->getTag() == 0) {
        auto* label = dynamic_cast<wren::ui::Text*>(hint);
        screen::refusalTip(label ? label->getString() : std::string());
        return true;
    }
    // Read before anything runs, because close resets the operation to 0 while the branches below
    // still need the code.
    const int32_t code = operation();
    GameObject* object = building();
    BuildingPopWindow* parent = parentWindow();
    // The parent is used again after the operation and the close, so it is held for the call as
    // well.
    const screen::Held heldParent(parent);
    GameController::instance().doOperation(code, object ? object->objInfo() : 0, parent);
    if (code == OP_UPGRADE_TROOPS || code == OP_UPGRADE_SPELLS || code == OP_UPGRADE_TOWER) {
        // close runs while the parent is still set, so it plays no slide and keeps the side panels
        // hidden. The parent then takes the scene's touches back and is refilled, and the link is
        // dropped last; dropping it before close would bring the side panels out behind the
        // parent.
        close();
        if (parent) {
            parent->setShown(true);
            parent->setTouchEnabled(true);
            parent->reopen();
            setParentWindow(nullptr);
        }
    } else if (code == OP_UPGRADE_TOWNHALL || code == OP_UPGRADE_BUILDING) {
        close();
        if (FirstGuide::instance()->isRunning()) FirstGuide::instance()->notifyUpgradeWindowConfirmed();
    }
    return true;
}

void InfoWindow::close() {
    // A hidden window returns at once, so the scripts, the settings and the guide are not told a
    // second time.
    if (!panel() || !panel()->isVisible()) return;
    if (BuildingClickEffector* effector = GameController::instance().buildingPickerEffector()) {
        effector->updateHeadState();
    }
    setOperation(0);
    screen::setVisible(defenseAttributes_, false);
    screen::setVisible(armyAttributes_, false);
    ownList_.clear();
    // The table may still point at the list just emptied.
    if (shownList_ == &ownList_ && tableView_) tableView_->reloadData(false);
    stopLiveRows();
    if (dropSetShown_) {
        // Cleared before the script is called, so a nested close would not send the count again.
        dropSetShown_ = false;
        homescript::call("TroopMgr.setDropSet", {}, 1, [this](kestrel::ScriptSystem& s) { s.pushInt(curDropSet_); });
    }
    AppGame::instance()->saveSettings();
    KeyBackController::instance()->removeListener(this);
    setShown(false);
    FirstGuide::instance()->reDoIfRunning();
    if (!parentWindow()) {
        playSlideAction(2);
        setSidePanelsHidden(false);
    }
}

// Shows or hides the window and picks its picture: ArmyIcon when the army block is visible,
// otherwise BuildIcon. The visibility of that block therefore has to be settled before this runs.
// The picture is filled only when showing.
void InfoWindow::setShown(bool shown) {
    showWindowLayers(panel(), shown);
    screen::setActive(screen::find(panel(), "InfoWindow"), shown);
    wren::ui::Widget* iconBack = child("BuildIcon_bg");
    screen::setVisible(iconBack, true);
    wren::ui::Widget* buildIcon = screen::child(iconBack, "BuildIcon");
    wren::ui::Widget* armyIcon = screen::child(armyAttributes_, "ArmyIcon");
    wren::ui::Widget* picture = buildIcon;
    GameObject* object = building();
    if (armyAttributes_ && armyAttributes_->isVisible() && armyIcon) {
        picture = armyIcon;
        // The layout's size is stored at the first use, because the spell branch below shrinks the
        // icon. Measuring again later would take the shrunken size for the original.
        if (!armyIconSize_) armyIconSize_ = armyIcon->getContentSize();
        if (object && object->getClassType() == OBJC_SPELL) {
            const float side = armyIconSize_->height / 3.0f;
            armyIcon->setSize(wren::Size(side, side));
        } else {
            armyIcon->setSize(*armyIconSize_);
        }
        screen::setVisible(buildIcon, false);
    } else {
        screen::setVisible(armyIcon, false);
    }
    screen::setVisible(picture, true);
    if (tableView_) {
        tableView_->setVisible(shown);
        tableView_->setTouchEnabled(shown);
    }
    if (!shown) {
        if (upgradeButton_) upgradeButton_->setTouchEnabled(false);
        GameController::instance().clearWidgetNodes();
        return;
    }
    if (!picture || !object) return;
    // The picture's own image is emptied, and a texture-less sprite draws a white square:
    // it stays clear under a scene node hung into it, and shows again for an icon. Its
    // opacity does not pass to that node.
    auto* sprite = dynamic_cast<wren::Sprite*>(picture->getVirtualRenderer());
    if (sprite) {
        sprite->setTexture(nullptr);
        sprite->setOpacity(0);
    }
    GameController& controller = GameController::instance();
    const IDatabaseObject* shownRecord = record();
    const uint32_t classIndex = object->getClassType();
    if ((classIndex == OBJC_SPELL || classIndex == OBJC_SOLDIER) && sprite) sprite->setOpacity(255);
    if (classIndex == OBJC_SPELL) {
        // For ArmyIcon this starts from the third set above: a stored height of 90 gives a side of
        // 30, doubled to 60.
        picture->setSize(picture->getContentSize() * 2.0f);
        if (auto* image = dynamic_cast<wren::ui::ImageView*>(picture); image && shownRecord) {
            SceneIconMan::instance()->setWidgetIcon(image, shownRecord->id());
        }
    } else if (classIndex == OBJC_SOLDIER) {
        GameWorld& world = GameWorld::instance();
        // A proxy stands in for the object, so the troop is drawn at the world's level for its
        // type rather than at the object's own.
        controller.showObjectInWidget(
            picture, GameObject::proxyFor(object->getRace(), world.objectLevel(object->objInfo()), OBJC_SOLDIER, shownRecord),
            kPictureScale);
    } else if ((classIndex == OBJC_DEFENSES && parentWindow()) || operation() == OP_UPGRADE_TOWER) {
        // The preview is made from the record alone. When there is none the picture stays clear,
        // since its own image was emptied above.
        if (kestrel::Node2D* preview = controller.objectPreviewNode(shownRecord)) {
            controller.addNodeToWidget(picture, preview, false, kPictureScale);
        }
    } else {
        controller.showObjectInWidget(picture, nullptr, kPictureScale);
    }
}

wren::Size InfoWindow::cellSizeForTable(wren::extension::TableView*) {
    // The extra tenth of the width leaves a gap between neighbours: a template 100 wide gives
    // cells of 110.
    return wren::Size(cellSize_.width * 1.1f, cellSize_.height);
}

ssize_t InfoWindow::numberOfCellsInTableView(wren::extension::TableView*) {
    return shownList_ ? static_cast<ssize_t>(shownList_->size()) : 0;
}

// Fills a reused or a new cell. The content is cloned from the template once per cell and found
// again by its tag, so a reused cell still carries the previous entry's look, and whatever differs
// between entries has to be set on each pass.
wren::extension::TableViewCell* InfoWindow::tableCellAtIndex(wren::extension::TableView* table, ssize_t index) {
    if (!shownList_ || index < 0 || index >= static_cast<ssize_t>(shownList_->size())) return nullptr;
    // Copied, so the values hold for the whole method even if the list changes during the calls
    // below.
    const ObjectStore entry = (*shownList_)[static_cast<size_t>(index)];
    GameWorld& world = GameWorld::instance();
    // Units show the world's level plus 1, because stored levels start at 0; other entries use 1.
    const int32_t shown = isUnitClass(objectClassIndex(entry.id)) ? world.objectLevel(entry.id) + 1 : 1;
    wren::extension::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = wren::extension::TableViewCell::create();
    auto* content = dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(kCellContentTag));
    if (!content && itemTemplate_) {
        content = itemTemplate_->clone();
        if (content) {
            content->setTag(kCellContentTag);
            content->setVisible(true);
            content->setPosition(wren::Vec2(cellSize_.width * 0.6f, table->getViewSize().height * 0.5f));
            cell->addChild(content);
        }
    }
    const DataCenter* data = world.dateCenter();
    const IDatabaseObject* unit = data ? data->data(entry.id) : nullptr;
    if (!content || !unit) return cell;
    const int32_t code = operation();
    GameController& controller = GameController::instance();
    auto* head = dynamic_cast<wren::ui::ImageView*>(screen::child(content, "Image_head"));
    const wren::ui::Widget* templateHead = screen::child(itemTemplate_, "Image_head");
    // Measured on the template and not on this cell's head, which may already be doubled from an
    // earlier use. A template head of 40 gives 80 each time instead of growing to 160.
    const wren::Size headSize = templateHead ? templateHead->getContentSize() : wren::Size();
    if (head) {
        if (code == OP_UPGRADE_TOWNHALL) {
            // A town hall upgrade lists buildings, drawn as preview nodes hung into the head, so
            // the head's own image is emptied and made clear.
            head->setSize(headSize * 2.0f);
            if (auto* sprite = dynamic_cast<wren::Sprite*>(head->getVirtualRenderer())) sprite->setTexture(nullptr);
            head->setOpacity(0);
            if (kestrel::Node2D* preview = controller.objectPreviewNode(unit)) {
                controller.addNodeToWidget(head, preview, false, kUnlockPreviewScale);
            }
        } else {
            // Size and opacity are put back first, because a reused head may come from the town
            // hall's list, where it was doubled and clear.
            head->setSize(headSize);
            head->setOpacity(255);
            SceneIconMan::instance()->setWidgetIcon(head, entry.id);
        }
    }
    const bool buildingUpgrade = code == OP_UPGRADE_TOWNHALL || code == OP_UPGRADE_BUILDING;
    wren::ui::Widget* levelText = screen::child(content, "level");
    screen::setVisible(levelText, !buildingUpgrade);
    if (buildingUpgrade) {
        screen::setVisible(screen::child(content, "bg_lv"), false);
    } else {
        screen::setText(levelText, intToString(shown));
    }
    if (wren::ui::Widget* num = screen::child(content, "num")) {
        const GameObject* object = building();
        // OP_UPGRADE_BUILDING hides the number, except for the defence facility, whose towers are
        // listed with their counts.
        const bool counted = code != OP_UPGRADE_BUILDING || (object && object->objInfo() == DataKeys::DefenseFacility);
        num->setVisible(counted);
        if (counted) {
            // Appended rather than "X" + ...: g++ 12's optimised build warns of the
            // temporary's insert (-Wrestrict) where none can overlap.
            std::string times = "X";
            times += intToString(entry.count);
            // An entry marked with level -1 reads TID_NEW; one with a count of 3 and a level of 0
            // or more reads X3.
            screen::setText(num, entry.level < 0 ? screen::text("TID_NEW") : times);
        }
    }
    return cell;
}
