/*
 * Lets the player make spells: one table offers them, a second shows those already made, and a
 * hint leads to a VIP question. It builds on TrainTroopsWindow: setup creates the tables once, and
 * each open refills the made spells through a visitor that calls onReceiveSpell. Offered cells are
 * recycled, so fillSpellCell has to redo a cell's look for each spell. A touch goes from the table
 * to touchCell, which opens the info, starts the operation or explains the lock.
 */
#include "src/state/production/CreateSpellWindow.h"

#include <string>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/production/ReadyUnitCells.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/base/Touch.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/ImageView.h"

namespace {

using SpellTouch = wren::ui::Widget::TouchEventType;
// Marks the content inside a table cell, so a recycled cell's content is found again instead of
// cloned twice.
constexpr int32_t kSpellContentTag = -2;
constexpr const char* kOpenFrame = "activeower.png";
constexpr const char* kPlaceholderFrame = "activeower_selected.png";

// Stays 0 if the script call brings no value.
int32_t spellVipLevel() {
    int32_t value = 0;
    homescript::call(
        "UserManage.getMeVipLv", {}, 0, 1, [](kestrel::ScriptSystem&) {},
        [&](kestrel::ScriptSystem& s) { value = s.popInt(); });
    return value;
}

// Shows the widget as well as filling it, because an earlier use of the cell may have hidden it.
void showSpellText(wren::ui::Widget* widget, const std::string& text) {
    screen::setText(widget, text);
    screen::setVisible(widget, true);
}

// Returns a table with one extra reference that the window owns and its destructor releases. It
// starts deaf to touches; open or setShown enables it.
wren::extension::TableView* spellTableFor(wren::extension::TableViewDataSource* source, wren::ui::Widget* frame,
                                          wren::extension::TableViewDelegate* delegate) {
    wren::extension::TableView* table = wren::extension::TableView::create(source, frame->getContentSize());
    if (!table) return nullptr;
    table->retain();
    table->setAnchorPoint(wren::Vec2(0.0f, 0.0f));
    table->setDirection(wren::extension::ScrollView::Direction::HORIZONTAL);
    table->setDelegate(delegate);
    table->setTouchEnabled(false);
    table->setTouchMoveEnabled(false);
    table->setHoldRepeatEnabled(false);
    return table;
}

}  // namespace

CreateSpellWindow::CreateSpellWindow() : TrainTroopsWindow(kWindowId) {
    classIndex_ = kSpellClass;
    taskKind_ = kSpellTask;
    readySpells_.reserve(3);
}

// The release matches the retain in spellTableFor. The tables go before readySource_, which is the
// second one's data source and delegate.
CreateSpellWindow::~CreateSpellWindow() {
    for (wren::extension::TableView* table : {unitTable_, readyTable_}) {
        if (!table) continue;
        table->removeFromParent();
        table->release();
    }
    delete readySource_;
}

// 0 stands for no operation, and touchCell reads it as a spell that cannot be made yet.
int32_t CreateSpellWindow::trainOperation(const IDatabaseObject* record) const {
    return unlocked(record) ? OP_CREATE_SPELLS : 0;
}

// ---- set-up, opening and closing ------------------------------------------------------

void CreateSpellWindow::setup(wren::ui::Widget* barLayout, const TouchCallback& callback) {
    TrainTroopsWindow::setup(barLayout, callback);
    wren::ui::Widget* layout = panel();
    if (!layout) return;
    wren::ui::Widget* frame = screen::child(layout, "tempTableSize");
    screen::setVisible(frame, true);
    cellTemplate_ = seekWidget("templeteSolider");
    if (cellTemplate_) {
        cellTemplate_->setVisible(false);
        cellTemplate_->setTouchEnabled(false);
    }
    // The table is built once, however often setup runs. It becomes a sibling of the frame, whose
    // size and position it copies; the ready table below is instead a child of its frame, at the
    // origin.
    if (!unitTable_ && frame && frame->getParent()) {
        unitTable_ = spellTableFor(this, frame, this);
        if (unitTable_) {
            unitTable_->setVisible(false);
            unitTable_->setPosition(frame->getPosition());
            frame->getParent()->addChild(unitTable_, kTableZOrder);
        }
    }
    readyTemplate_ = screen::child(layout, "templeteReadyItem");
    if (readyTemplate_) {
        readyTemplate_->setVisible(false);
        readyTemplate_->setTouchEnabled(false);
    }
    if (!readySource_) {
        // Both functions read the members at the time of the call, so the source is created once
        // and still sees later changes to the spells and the template.
        readySource_ = new ReadyUnitCells([this]() -> const std::vector<ObjectStore>& { return readySpells_; },
                                          [this] { return readyTemplate_; });
    }
    wren::ui::Widget* readyFrame = screen::child(layout, "tempReadyTableSize");
    if (!readyTable_ && readyFrame) {
        readyTable_ = spellTableFor(readySource_, readyFrame, readySource_);
        if (readyTable_) {
            readyTable_->setPosition(wren::Vec2());
            readyFrame->addChild(readyTable_);
        }
    }
    if (wren::ui::Widget* hint = screen::child(layout, "hint")) {
        hint->setTouchEnabled(true);
        hint->addTouchEventListener([this](wren::Ref* sender, SpellTouch type) { hintTouchEvent(sender, type); });
    }
}

void CreateSpellWindow::open(GameObject* object, const IDatabaseObject* buildingRecord) {
    const screen::Held self(this);
    TrainTroopsWindow::open(object, buildingRecord);
    wren::ui::Widget* layout = panel();
    wren::ui::Widget* queuePanel = queue_.panel();
    screen::setText(screen::child(queuePanel, "timelable"), screen::text("TID_TOTALTIME"));
    screen::setText(screen::child(queuePanel, "train_fastDone"), screen::text("TID_FINISHNOW_TRAIN"));
    screen::setText(screen::child(layout, "prepared_spell"), screen::text("TID_PREPAREED_SPELL"));
    // The text's two numbers depend on the VIP level: level 2 still gives 4 and 2, level 3 gives 5
    // and 4.
    const bool more = spellVipLevel() > 2;
    screen::setText(screen::child(screen::child(layout, "hint"), "hinttext"),
                    screen::format("TID_SPELL_PRODUCTION", {more ? 5 : 4, more ? 4 : 2}));
    // Emptied first because the visitor only appends; the table is reloaded after the visit, when
    // the list is complete.
    readySpells_.clear();
    TroopVisitor::visitSpell(this);
    if (readyTable_) {
        readyTable_->reloadData(false);
        readyTable_->setTouchEnabled(true);
    }
}

void CreateSpellWindow::close() {
    // A window not on show is left alone, so closing twice does the work once.
    if (!panel() || !panel()->isVisible()) return;
    const screen::Held self(this);
    TrainTroopsWindow::close();
    readySpells_.clear();
    if (readyTable_) readyTable_->setTouchEnabled(false);
}

// Both tables follow the window explicitly, in visibility and in touch.
void CreateSpellWindow::setShown(bool shown) {
    TrainTroopsWindow::setShown(shown);
    for (wren::extension::TableView* table : {unitTable_, readyTable_}) {
        if (!table) continue;
        table->setVisible(shown);
        table->setTouchEnabled(shown);
    }
}

// ---- the spells made -------------------------------------------------------------------

void CreateSpellWindow::onReceiveSpell(uint32_t type, int32_t level, int32_t count) {
    // The store's order differs from the parameters': level 2 and count 5 arrive as (type, 2, 5)
    // and are stored as {type, 5, 2}.
    readySpells_.push_back({type, count, level});
}

// ---- the spell table -------------------------------------------------------------------

wren::Size CreateSpellWindow::cellSizeForTable(wren::extension::TableView*) {
    // Without a template the table still needs some size. Otherwise a cell is a tenth wider than
    // the template, which leaves a gap: 120 becomes 132.
    if (!cellTemplate_) return wren::Size(100.0f, 100.0f);
    return wren::Size(cellTemplate_->getContentSize().width * 1.1f, cellTemplate_->getContentSize().height);
}

ssize_t CreateSpellWindow::numberOfCellsInTableView(wren::extension::TableView*) { return unitCount_; }

// Null while the table has no cell at that index, so callers must allow for it.
wren::ui::Widget* CreateSpellWindow::cellContent(ssize_t index) const {
    wren::extension::TableViewCell* cell = unitTable_ ? unitTable_->cellAtIndex(index) : nullptr;
    return cell ? dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(kSpellContentTag)) : nullptr;
}

// A recycled cell brings its old content along, still showing another spell; a new one gets a
// clone of the template. The index test keeps fillSpellCell from reading beyond units_.
wren::extension::TableViewCell* CreateSpellWindow::tableCellAtIndex(wren::extension::TableView* table,
                                                                    ssize_t index) {
    wren::extension::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = wren::extension::TableViewCell::create();
    auto* content = dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(kSpellContentTag));
    if (!content && cellTemplate_) {
        content = cellTemplate_->clone();
        if (content) {
            content->setTag(kSpellContentTag);
            content->setVisible(true);
            content->setEnabled(true);
            content->setPosition(
                wren::Vec2(cellTemplate_->getContentSize().width * 0.6f, table->getViewSize().height * 0.5f));
            cell->addChild(content);
        }
    }
    if (content && index >= 0 && index < unitCount_) fillSpellCell(content, static_cast<int32_t>(index));
    return cell;
}

// Positions from kPlaceholderFrom on get a general text, the others the building level they
// require.
std::string CreateSpellWindow::lockText(const IDatabaseObject* spell, int32_t index) const {
    if (index >= kPlaceholderFrom) return screen::text("TID_PLEASE_HOPE");
    return screen::format(lockHintTextId_, {record::toInt(spell, DataKeys::ConditionBuildingLevel, 0)});
}

// Goes from the general look to the particular: icon, then the placeholder's grey, then either the
// unlocked look, which undoes that grey, or the lock text. Without a building or a spell the cell
// stays as it is.
void CreateSpellWindow::fillSpellCell(wren::ui::Widget* content, int32_t index) {
    if (!building()) return;
    const IDatabaseObject* spell = units_[static_cast<size_t>(index)];
    if (!spell) return;
    auto* icon = dynamic_cast<wren::ui::ImageView*>(screen::child(content, "Spell_type"));
    wren::ui::Widget* info = screen::child(content, "infoCheck");
    const bool placeholder = index >= kPlaceholderFrom;
    if (icon) {
        // Clears what an earlier filling may have left on the recycled icon.
        icon->getVirtualRenderer()->setOpacity(255);
        icon->getVirtualRenderer()->removeAllChildren();
        const IDatabaseObject* first = units_[0];
        // A placeholder borrows the first spell's icon, or uses its own if the first entry is
        // null.
        SceneIconMan::instance()->setWidgetIcon(icon, placeholder && first ? first->id() : spell->id());
    }
    if (placeholder) {
        BaseAppState::grayWidget(icon);
        loadFrame(content, kPlaceholderFrame);
        screen::setActive(info, false);
    }
    // A spell without a building condition gets neither lock text nor level and cost.
    if (!record::has(spell, DataKeys::ConditionBuildingLevel, 0)) return;
    wren::ui::Widget* tip = screen::child(content, "tip");
    const int32_t level = GameWorld::instance().objectLevel(spell->id());
    wren::ui::Widget* cost = screen::child(content, "resNum");
    if (unlocked(spell)) {
        screen::setVisible(tip, false);
        BaseAppState::normalWidget(icon);
        BaseAppState::normalWidget(info);
        loadFrame(content, kOpenFrame);
        // Levels count from 0 but are shown from 1: level 0 reads "1" while its cost comes from
        // entry 0. The wider type keeps the addition from overflowing.
        showSpellText(screen::child(content, "level"), std::to_string(int64_t(level) + 1));
        showSpellText(cost, std::to_string(record::toInt(spell, DataKeys::BuildingCost, level)));
        if (cost) cost->setColor(wren::Color3B{255, 255, 255});
        screen::setVisible(screen::child(content, "resIcon"), true);
        return;
    }
    showSpellText(tip, lockText(spell, index));
    // A locked placeholder shows no level or cost; another locked spell still shows what it will
    // cost.
    if (placeholder) {
        BaseAppState::grayWidget(info);
        for (const char* name : {"level", "bg_lv", "resNum", "resIcon"}) {
            screen::setVisible(screen::child(content, name), false);
        }
        return;
    }
    screen::setText(cost, std::to_string(record::toInt(spell, DataKeys::BuildingCost, level)));
}

void CreateSpellWindow::tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                                         wren::Touch* touch) {
    // Only touches on the offered spells count.
    if (table == unitTable_ && cell && touch) touchCell(cell->getIndex(), touch->getLocation());
}

// The info button is tested first, because it lies within the cell and would otherwise start
// production. Then comes the operation if the spell is unlocked, and last the reason why it is
// locked.
void CreateSpellWindow::touchCell(ssize_t index, const wren::Vec2& point) {
    if (index < 0 || index >= unitCount_) return;
    const IDatabaseObject* spell = units_[static_cast<size_t>(index)];
    if (!spell) return;
    const screen::Held self(this);
    // Placeholders have no details to open, so their whole cell counts as the spell.
    wren::ui::Widget* info = index < kPlaceholderFrom ? screen::child(cellContent(index), "infoCheck") : nullptr;
    if (info) {
        const wren::Size size = info->getContentSize();
        // The world position is taken as the button's centre: at (200, 100) with a size of 40 by
        // 40, the rectangle starts at (180, 80) and ends at (220, 120).
        const wren::Vec2 corner = info->getWorldPosition() - wren::Vec2(size.width / 2, size.height / 2);
        if (wren::Rect(corner.x, corner.y, size.width, size.height).containsPoint(point)) {
            openUnitInfo(spell->id(), spell);
            // Keeps the press that opened the info from going on to repeat on the cell.
            if (unitTable_) unitTable_->stopHoldRepeat();
            return;
        }
    }
    const int32_t code = trainOperation(spell);
    if (code != 0) {
        const BattleCenter* battle = GameWorld::instance().battleCenter();
        // No spell is started while the battle center waits for a defense; the player gets a tip
        // instead.
        if (battle && battle->isWaitDefense()) {
            screen::refusalTip(screen::text("TID_FIGHT"));
            return;
        }
        GameController::instance().doOperation(code, spell->id(), this);
        // The operation may change what the cells show, so they are filled again.
        if (unitTable_) unitTable_->reloadData(false);
    } else if (record::has(spell, DataKeys::ConditionBuildingLevel, 0)) {
        screen::refusalTip(lockText(spell, static_cast<int32_t>(index)));
    }
}

// ---- the VIP question ------------------------------------------------------------------

void CreateSpellWindow::hintTouchEvent(wren::Ref*, SpellTouch type) {
    if (type != SpellTouch::ENDED) return;
    XMessageBox* box = XMessageBox::instance();
    if (!box) return;
    // Asks about the level after the present one: at level 0 the question names 1.
    const int32_t next = spellVipLevel() + 1;
    box->show(XMessageBox::kOkCancel, "", screen::format("TID_IS_VIP_UPGRADE", {next}), this,
              &CreateSpellWindow::onVipQuestionAnswered);
}

void CreateSpellWindow::onVipQuestionAnswered(int32_t result) {
    // Any answer but OK leaves things as they are.
    if (result == XMessageBox::kResultOk) PlayerInfoState::openVipView();
}
