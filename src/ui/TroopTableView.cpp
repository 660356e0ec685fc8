/*
 * Runs a horizontal strip of troop kinds in which the player picks what to use. Loading collects
 * entries through visitor callbacks, sorts them and has the table reload; the table then asks back
 * for the number of cells and their content, both read from entries_. A cell's index is the
 * entry's position in that list, so a spent entry stays in place with a count of zero instead of
 * being erased. Touches mark the cell and go to the listener, and useTroop lowers the count and
 * updates the cell it is given.
 */
#include "src/ui/TroopTableView.h"

#include <algorithm>
#include <limits>
#include <string>

#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/ui/FormatHelpers.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

const wren::Color3B TroopTableView::kCountColour{255, 255, 255};
const wren::Color3B TroopTableView::kLevelColour{252, 122, 70};
const wren::Color3B TroopTableView::kSpentColour{166, 166, 166};
const wren::Color3B TroopTableView::kMarkColour{255, 255, 255};
const wren::Color3B TroopTableView::kSpentMarkColour{255, 0, 0};

namespace {

// Callers add up in 64 bits and narrow here, so 2147483647 plus 1 stays 2147483647 instead of
// turning negative.
int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A sprite frame of the registered sheets on the image; false, the image untouched,
// when no sheet lists it.
bool showStripFrame(wren::ui::ImageView* image, const std::string& frame) {
    if (frame.empty() || !wren::ui::loadSpriteFrameOnDemand(frame.c_str())) return false;
    image->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
    return true;
}

// The guild's flag as the guild icons number it: the flag the scripts give, reduced
// by the number of icons they have (none: the flag as it is; -1: the first icon).
int32_t guildIconIndex() {
    int32_t flag = 0;
    callScriptForInt("GuildManage.getMeGuildFlag", flag);
    int32_t icons = 0;
    if (!callScriptForInt("Texture.getNumGuildIcon", icons) || icons == 0) return flag;
    // Any flag divided by -1 leaves 0, but the smallest 32-bit flag would overflow in the
    // remainder, so the answer is given without dividing.
    if (icons == -1) return 0;
    // Flag 7 with 5 icons gives icon 2.
    return flag % icons;
}

wren::ui::Text* stripText(wren::ui::Widget* widget, const char* name) {
    // Null both when the name is missing and when it belongs to another kind of widget, so callers
    // test the result before use.
    return dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(widget, name));
}

wren::ui::Widget* stripArmyImage(wren::ui::Widget* widget) {
    return wren::ui::findWidgetByName(widget, "Image_Army_Type");
}

void setStripLook(wren::ui::Widget* widget, bool spent) {
    if (spent) {
        BaseAppState::grayWidget(widget);
    } else {
        BaseAppState::normalWidget(widget);
    }
}

}  // namespace

// The flag is shared so that a copy can outlive the strip: tableCellTouched keeps one across the
// listener's call, and the destructor writes false through it.
TroopTableView::TroopTableView() : alive_(std::make_shared<bool>(true)) {}

TroopTableView::~TroopTableView() {
    *alive_ = false;
    if (table_) {
        // A table still on a screen must not call back into a strip that went.
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
    wren::safeRelease(table_);
    wren::safeRelease(selectMark_);
    wren::safeRelease(cellTemplate_);
}

// ---- placing ----------------------------------------------------------------------------

void TroopTableView::attachTo(wren::ui::Widget* parent, const wren::Vec2& position, const wren::Size& viewSize,
                              const wren::Size& cellSize, int zOrder) {
    // The view size counts only here, when the table is made; later calls move the table and
    // change its position, order and cell size.
    if (!table_) {
        table_ = wren::extension::TableView::create(this, viewSize);
        if (!table_) return;
        // The strip's own reference keeps the table while it has no parent, as between the removal
        // and the adding below.
        table_->retain();
        table_->setDirection(wren::extension::ScrollView::Direction::HORIZONTAL);
        table_->setSwallowsTouches(true);
        table_->setDelegate(this);
    }
    // A null parent takes the table off its screen but keeps it for a later call.
    if (table_->getParent() != parent) {
        if (table_->getParent()) table_->removeFromParentAndCleanup(false);
        if (parent) parent->addChild(table_);
    }
    table_->setPosition(position);
    table_->setLocalZOrder(zOrder);
    cellSize_ = cellSize;
}

void TroopTableView::detach() {
    if (!table_) return;
    // The lists and the cell template stay, so attachTo can build a new table over them. The mark
    // is let go as well and has to be set again.
    table_->removeFromParentAndCleanup(true);
    wren::safeRelease(table_);
    wren::safeRelease(selectMark_);
}

void TroopTableView::setSelectMark(wren::ui::Widget* mark) {
    // Null keeps the mark already set.
    if (mark) wren::assignRetained(selectMark_, mark);
}

void TroopTableView::setTouchEnabled(bool enabled) {
    if (table_) table_->setTouchEnabled(enabled);
}

void TroopTableView::setVisible(bool visible) {
    if (table_) table_->setVisible(visible);
}

// ---- the lists ----------------------------------------------------------------------------

void TroopTableView::reload(int mode, wren::ui::Widget* cellTemplate) {
    // With a null template, tableCellAtIndex has nothing to clone and new cells stay empty.
    wren::assignRetained(cellTemplate_, cellTemplate);
    entries_.clear();
    guildEntries_.clear();
    loadedEntries_.clear();
    // A mode of zero or more skips the player's own soldiers and spells, leaving at most the guild
    // entry in the strip.
    if (mode < 0) {
        TroopVisitor::visitSoldier(this);
        TroopVisitor::visitSpell(this);
    }
    // The last argument is the index of the last entry, not the size; an empty list would pass -1.
    if (entries_.size() >= 2) sortTroopEntries(entries_, 0, static_cast<int>(entries_.size()) - 1);
    int32_t guildTroops = 0;
    if (callScriptForInt("TroopMgr.getGuildTroopNum", guildTroops) && guildTroops > 0) {
        // While this is set, onReceiveSoldier files into guildEntries_. The visitor therefore has
        // to deliver its troops before it returns.
        receivingGuild_ = true;
        TroopVisitor::visitGuildSoldier(this);
        receivingGuild_ = false;
        if (guildEntries_.size() >= 2) sortTroopEntries(guildEntries_, 0, static_cast<int>(guildEntries_.size()) - 1);
        // Stays unknown when the script gives no guild id or gives 1; otherwise the race picks the
        // type, and a race other than 1 or 2 gives 0.
        uint32_t type = kGuildUnknown;
        int32_t guildId = 1;
        if (callScriptForInt("GuildManage.getMeGuildId", guildId) && guildId != 1) {
            const int32_t race = GameWorld::instance().race();
            type = race == 1 ? kGuildMankind : race == 2 ? kGuildOrc : 0;
        }
        // All the guild's troops share one cell: count 1, level 0, added after the sort so that it
        // stands last. The separate troops remain in guildEntries_ for guildTroopTotal.
        entries_.push_back({type, 1, 0});
    }
    // A copy of the list as loaded; useTroop and addTroop change entries_ alone.
    loadedEntries_ = entries_;
    // A new list counts its own spent entries, not those of the list before it.
    exhausted_ = countSpent();
    // Comes after the lists are complete, because the table calls back into this strip for its
    // cells.
    if (table_) table_->reloadData(false);
}

void TroopTableView::showGuideSoldiers() {
    // Replaces the strip's list with the guide's soldiers, without the sort that reload does.
    entries_.clear();
    TroopVisitor::visitGuideSoldier(this);
    if (table_) table_->reloadData(false);
}

void TroopTableView::refresh() {
    // Needed after addTroop, which changes the list alone. If it raises a spent entry from 0 to 5,
    // the cell and exhausted_ catch up here.
    if (table_) table_->reloadData(false);
    if (selectMark_) selectMark_->setVisible(false);
    exhausted_ = countSpent();
}

int TroopTableView::countSpent() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const TroopEntry& e) { return e.count <= 0; }));
}

void TroopTableView::addTroop(uint32_t type, int32_t level, int32_t count) {
    // Type and level together make a kind, so the same type at another level gets its own entry.
    // New kinds go to the end, which keeps the indexes of the others valid.
    for (TroopEntry& entry : entries_) {
        if (entry.type == type && entry.level == level) {
            entry.count = clampToInt32(int64_t{entry.count} + count);
            return;
        }
    }
    entries_.push_back({type, count, level});
}

void TroopTableView::onReceiveSoldier(uint32_t type, int32_t level, int32_t count) {
    (receivingGuild_ ? guildEntries_ : entries_).push_back({type, count, level});
}

void TroopTableView::onReceiveSpell(uint32_t type, int32_t level, int32_t count) {
    // The entry holds count before level, the reverse of the parameters. Spells go to the strip's
    // list whatever receivingGuild_ says.
    entries_.push_back({type, count, level});
}

int32_t TroopTableView::getCountAt(int index) const {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return 0;
    return entries_[static_cast<size_t>(index)].count;
}

int32_t TroopTableView::ownTroopTotal() const {
    int64_t total = 0;
    for (const TroopEntry& entry : entries_) {
        // The guild's entry stands for a group and its count of 1 is no troop: counts of 10 and 5
        // beside it total 15.
        if (!isGuildType(entry.type)) total += entry.count;
    }
    return clampToInt32(total);
}

int32_t TroopTableView::guildTroopTotal() const {
    int64_t total = 0;
    for (const TroopEntry& entry : guildEntries_) total += entry.count;
    return clampToInt32(total);
}

// ---- cells ----------------------------------------------------------------------------

wren::Size TroopTableView::cellSizeForTable(wren::extension::TableView*) {
    return wren::Size(cellSize_.width * kCellSpacing, cellSize_.height);
}

ssize_t TroopTableView::numberOfCellsInTableView(wren::extension::TableView*) {
    return static_cast<ssize_t>(entries_.size());
}

wren::ui::Widget* TroopTableView::cellWidget(wren::extension::TableViewCell* cell) {
    // The content is the cell's first child, put there by tableCellAtIndex. The select mark is
    // added inside that content, not beside it, so the first place stays the content's.
    if (!cell || cell->getChildren().empty()) return nullptr;
    return dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0));
}

wren::extension::TableViewCell* TroopTableView::tableCellAtIndex(wren::extension::TableView* table, ssize_t index) {
    // A cell the table hands back keeps its content and is only refilled; a new one, or one left
    // empty for lack of a template, goes on to get a clone.
    wren::extension::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = wren::extension::TableViewCell::create();
    const bool known = index >= 0 && index < static_cast<ssize_t>(entries_.size());
    if (wren::ui::Widget* widget = cellWidget(cell)) {
        // The mark may stand on this cell, which now shows another kind.
        if (selectMark_) selectMark_->setVisible(false);
        if (known) fillCell(widget, entries_[static_cast<size_t>(index)]);
        return cell;
    }
    wren::ui::Widget* clone = cellTemplate_ ? cellTemplate_->clone() : nullptr;
    if (!clone) return cell;
    // The centre sits at 0.6 of the cell's width, half plus a tenth: 60 for a width of 100.
    clone->setPosition(wren::Vec2(cellSize_.width * 0.5f + cellSize_.width * 0.1f, cellSize_.height * 0.5f));
    clone->setVisible(true);
    cell->addChild(clone);
    if (known) fillCell(clone, entries_[static_cast<size_t>(index)]);
    return cell;
}

void TroopTableView::fillCell(wren::ui::Widget* widget, const TroopEntry& entry) {
    const bool guild = isGuildType(entry.type);
    const bool spent = entry.count <= 0;
    // The cell may have shown another entry before, so picture, texts, look and colours are set
    // for both cases, spent or not.
    wren::ui::Widget* image = stripArmyImage(widget);
    if (auto* picture = dynamic_cast<wren::ui::ImageView*>(image)) {
        bool shown = false;
        if (entry.type == kGuildUnknown) {
            shown = showStripFrame(picture, kUnknownGuildIcon);
        } else if (guild) {
            shown = showStripFrame(picture, TextureController::instance()->getGuildIcon(guildIconIndex()));
        } else {
            shown = SceneIconMan::instance()->setWidgetIcon(picture, entry.type);
        }
        // A kind without a picture shows none, not the one a reused cell had.
        picture->setVisible(shown);
    }
    wren::ui::Text* num = stripText(widget, "num");
    if (num) num->setString(timesText(static_cast<uint32_t>(entry.count)));
    wren::ui::Text* level = stripText(widget, "level");
    // Levels are stored from 0 and shown from 1, so a stored 0 reads as 1. The guild's entry has
    // no level to show.
    if (level) {
        // Wraps as the scripts' largest level would in 32 bits, without overflowing.
        level->setString(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(entry.level) + 1u)));
        level->setVisible(!guild);
    }
    setStripLook(widget, spent);
    setStripLook(image, spent);
    if (num) num->setColor(spent ? kSpentColour : kCountColour);
    if (level) level->setColor(spent ? kSpentColour : kLevelColour);
}

void TroopTableView::useTroop(int index, int n, wren::extension::TableViewCell* cell) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    TroopEntry& entry = entries_[static_cast<size_t>(index)];
    const bool had = entry.count > 0;
    // Taking 5 from 3 leaves 0, not -2.
    entry.count = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{entry.count} - n, 0, std::numeric_limits<int32_t>::max()));
    const bool spent = entry.count == 0;
    // Counted once, and whether or not its cell is in view: the last troops may be
    // taken from a cell scrolled out of the strip.
    if (had && spent) ++exhausted_;
    wren::ui::Widget* widget = cellWidget(cell);
    // Without a cell in view the count is already right, and fillCell shows it when the table next
    // asks for that entry.
    if (!widget) return;
    wren::ui::Text* num = stripText(widget, "num");
    if (num) num->setString(timesText(entry.count));
    // While troops remain only the number changes; the rest of the cell is touched once the kind
    // runs out.
    if (!spent) return;
    if (num) num->setColor(kSpentColour);
    FirstGuide* guide = FirstGuide::instance();
    // Only the first entry running out during the guide brings up the guide's arrow.
    if (index == 0 && guide->isRunning()) guide->showArrow(guide->guidePoint(), 0.0f);
    setStripLook(widget, true);
    setStripLook(stripArmyImage(widget), true);
    if (wren::ui::Text* level = stripText(widget, "level")) level->setColor(kSpentColour);
}

// ---- touches ----------------------------------------------------------------------------

void TroopTableView::markCell(wren::ui::Widget* content, bool spent) {
    // The caller has checked that a mark is set. There is one mark for the whole strip, so it
    // leaves the last touched cell before it joins this one.
    wren::ui::Widget* mark = selectMark_;
    mark->retain();
    mark->setColor(spent ? kSpentMarkColour : kMarkColour);
    if (mark->getParent()) mark->removeFromParentAndCleanup(false);
    const wren::Size& size = content->getContentSize();
    mark->setPosition(wren::Vec2(size.width * 0.5f, size.height * 0.5f));
    mark->setVisible(true);
    content->addChild(mark);
    // Ends a pulse still running from an earlier touch, so that two do not scale the mark at once.
    // The new one ends at a scale of 1 wherever the old one stopped.
    mark->stopAllActions();
    mark->runAction(wren::Sequence::create(wren::ScaleTo::create(kMarkPulseSeconds, kMarkPulseScale),
                                           wren::ScaleTo::create(kMarkPulseSeconds, 1.0f), nullptr));
    mark->release();
}

void TroopTableView::tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell* cell, wren::Touch*) {
    if (!cell) return;
    const ssize_t at = cell->getIndex();
    // A cell can carry an index outside the current list, which has no entry to act on.
    if (at < 0 || at >= static_cast<ssize_t>(entries_.size())) return;
    const int index = static_cast<int>(at);
    FirstGuide* guide = FirstGuide::instance();
    if (!guide->isRunning()) GameController::instance().towerControlSelected = false;
    const TroopEntry& entry = entries_[static_cast<size_t>(index)];
    const bool spent = entry.count <= 0;
    if (selectMark_) {
        // The mark comes before the test for spent entries, so a touch on a used-up kind still
        // shows, in the spent mark's colour.
        if (wren::ui::Widget* content = cellWidget(cell)) markCell(content, spent);
    }
    // A spent kind goes no further: troopChosen_ stays as it was and the listener hears nothing.
    if (spent) return;
    if (troopDisplayRank(entry.type) <= kLastSoldierRank) troopChosen_ = true;
    if (!listener_) return;
    // The screen may close, or drop this strip, from inside its answer.
    const std::shared_ptr<bool> alive = alive_;
    // The listener may reload the table or take it down, so the cell is held through the call.
    wren::keepAliveThroughCallout(cell);
    // The pointer leads into entries_ and holds only until that list changes; a listener that
    // reloads the strip must not use it afterwards. Nothing below reads the entry again.
    const bool taken = listener_->onTroopTouched(&entry, index, cell);
    // Once the strip is gone no member may be read, so this test on the local copy comes before
    // reportTaken_ and table_.
    if (!*alive) return;
    if (taken && reportTaken_) {
        guide->notifyTroopsLeft(ownTroopTotal());
        GameController::instance().routeController().nudge(kTakenNudgeMs);
    } else if (guide->isRunning()) {
        guide->notifyDefenseTroopChosen();
        // One choice is enough for the guide's step; the strip takes no more touches until
        // setTouchEnabled turns them on again.
        if (table_) table_->setTouchEnabled(false);
    }
}
