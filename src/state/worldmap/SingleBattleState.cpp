/*
 * Runs a campaign screen of two lists whose contents come from scripts. The visit calls hand this
 * object to the scripts, and the onReceive methods turn the answers into rows and labels. A level
 * row's tag is its key times ten, plus 1 while its details are open; expandedRow_ and
 * expandedIndex_ remember which row that is. The index must be set before a level is visited,
 * because the details row is inserted right after it. A script call may close the screen, so
 * root() is tested again after the visits before widgets are used.
 */
#include "src/state/worldmap/SingleBattleState.h"

#include <cstdio>

#include "src/app/AppGame.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/RefHold.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

constexpr const char* kDoneChapter = "bg_single_level.png";
constexpr const char* kSelectedChapter = "bg_single_level_selected.png";
constexpr const char* kLockedChapter = "bg_single_level_locked.png";
constexpr const char* kLockedRow = "bg_cell_9Grids.png";
constexpr const char* kDetailsName = "lv_info_cell";

// Swaps the picture for one from the loaded sprite sheets. A null widget, or one that is not an
// ImageView, is left as it is.
void frame(wren::ui::Widget* widget, const char* name) {
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(widget)) {
        image->loadTexture(name, wren::ui::Widget::TextureResType::PLIST);
    }
}

void setIdText(wren::ui::Widget* widget, uint32_t id) { setWidgetText(widget, kestrel::Kestrel::text(id)); }

}  // namespace

SingleBattleState::SingleBattleState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {
    setUserEventEnabled(true);
}

SingleBattleState::~SingleBattleState() {
    // A listener left registered would point at a destroyed object. The call is made only while
    // Kestrel exists.
    if (kestrel::Kestrel::isCreated()) kestrel::Kestrel::removeUserEventListener(this);
}

// Null when no layout is loaded or nothing in it has the name, so callers have to allow for null.
wren::ui::Widget* SingleBattleState::widget(const char* name) const {
    return root() ? wren::ui::findWidgetByName(root(), name) : nullptr;
}

const char* SingleBattleState::starText(int32_t stars) {
    // Any count outside 1 to 3, 0 included, takes the default text.
    switch (stars) {
    case 1: return "523";
    case 2: return "543";
    case 3: return "545";
    default: return "323";
    }
}

bool SingleBattleState::openState(State_Action action) {
    // Keeps this object alive until the method returns, even if a script called on the way closes
    // the state.
    RefHold hold(this);
    if (!BaseAppState::openState(action)) return false;
    // Row and cell pointers of an earlier opening mean nothing in the new layout.
    expandedRow_ = selectedChapter_ = nullptr;
    expandedIndex_ = -1;
    if (wren::ui::Widget* close = widget("btn_close")) {
        close->addTouchEventListener([this](wren::Ref*, TouchType type) {
            if (type == TouchType::ENDED) onKeyBack();
        });
    }
    if (wren::ui::Widget* attack = widget("btn_attack")) {
        attack->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            if (type == TouchType::ENDED) onAttackTouched(dynamic_cast<wren::ui::Widget*>(sender));
        });
    }
    levelRowTemplate_ = widget("lv_cell");
    detailsRowTemplate_ = widget(kDetailsName);
    if (levelRowTemplate_) {
        // Clones carry the handler with them.
        levelRowTemplate_->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            if (type == TouchType::ENDED) onLevelTouched(dynamic_cast<wren::ui::Widget*>(sender));
        });
    }
    // The widget names run opposite to their use here: ListView_Level holds the chapters and
    // ListView_chapter the levels. A widget of another type gives null, which the later code tests
    // for.
    chapterList_ = dynamic_cast<wren::ui::ListView*>(widget("ListView_Level"));
    levelList_ = dynamic_cast<wren::ui::ListView*>(widget("ListView_chapter"));
    kestrel::Kestrel::addUserEventListener(this);
    // The templates stay hidden in the layout; their clones are made visible one by one.
    screen::setVisible(levelRowTemplate_, false);
    screen::setVisible(detailsRowTemplate_, false);
    wren::ui::Widget* top = widget("bg_top");
    setWidgetText(top ? wren::ui::findWidgetByName(top, "label_online") : widget("label_online"),
                  translatedText("TID_CAMPAIGN"));
    if (detailsRowTemplate_ && wren::ui::findWidgetByName(detailsRowTemplate_, "Panel_info")) {
        setWidgetText(wren::ui::findWidgetByName(detailsRowTemplate_, "Label_getres"),
                      translatedText("TID_CAN_PLUNDER_RESOURCE"));
        setWidgetText(wren::ui::findWidgetByName(detailsRowTemplate_, "Label_getattack"),
                      translatedText("TID_CAN_ATTACKED_TIMES"));
        setWidgetText(wren::ui::findWidgetByName(detailsRowTemplate_, "Label_limit"),
                      translatedText("TID_ATTACKED_TIMES_EVERYDY"));
        setWidgetText(wren::ui::findWidgetByName(detailsRowTemplate_, "btn_attack"),
                      translatedText("TID_ATTACK_SINGLEBATTLE"));
    }
    // No cell of the strip has the number 0, since their tags start at 1. The strip is built only
    // after this visit.
    SingleBattleVisitor::visitChapter(this, 0);
    if (!root()) return false;
    buildChapterStrip();
    // Building the strip calls scripts too, so the state may no longer be active by now.
    return isActive();
}

void SingleBattleState::closeState(State_Action action) {
    RefHold hold(this);
    // A campaign event after the close must not reach the released layout.
    kestrel::Kestrel::removeUserEventListener(this);
    if (chapterList_) chapterList_->removeAllItems();
    if (levelList_) levelList_->removeAllItems();
    // The lists have just dropped these widgets, so the pointers to them go as well.
    expandedRow_ = selectedChapter_ = nullptr;
    expandedIndex_ = -1;
    BaseAppState::closeState(action);
    // The list and template pointers belong to the layout. They are cleared only once the base has
    // let go of it.
    if (!root()) {
        chapterList_ = levelList_ = nullptr;
        levelRowTemplate_ = detailsRowTemplate_ = nullptr;
    }
}

void SingleBattleState::onKeyBack() {
    if (owner()) owner()->closeState(this);
}

// ---- the chapter strip ---------------------------------------------------------------------

void SingleBattleState::emptyLists() {
    if (levelList_) levelList_->removeAllItems();
    if (chapterList_) {
        wren::ui::Widget* head = widget("Image_head");
        // Counts down so that a removal doesn't shift the items still to be looked at. With the
        // head at 0 and three cells, i takes 3, 2 and 1, and then 0, where the head is kept.
        for (ssize_t i = static_cast<ssize_t>(chapterList_->getItems().size()); i-- > 0;) {
            if (chapterList_->getItem(i) != head) chapterList_->removeItem(i);
        }
    }
    selectedChapter_ = expandedRow_ = nullptr;
    expandedIndex_ = -1;
}

void SingleBattleState::buildChapterStrip() {
    int32_t count = 0;
    int32_t current = 0;
    callScriptForInt("BattleSingle.getAllChapterNum", count);
    callScriptForInt("BattleSingle.getChapterNum", current);
    // A count of -1 from either script call means there is nothing to build from, and the strip is
    // left as it was.
    if (count == -1 || current == -1 || !chapterList_) return;
    if (wren::ui::Widget* head = widget("Image_head")) {
        head->setVisible(true);
        // The head is moved into the list only once; after emptyLists it is still an item and is
        // not added again.
        if (chapterList_->getIndex(head) < 0) {
            // Leaving its parent drops the parent's reference, so the head is held until the list
            // has taken it.
            RefHold keep(head);
            head->removeFromParent();
            chapterList_->pushBackItem(head);
        }
    }
    wren::ui::Widget* cellTemplate = widget("Image_Cell");
    if (!cellTemplate) return;
    // Only the clones are shown and touchable. Each one is switched back on below, because a clone
    // starts with the template's state.
    cellTemplate->setVisible(false);
    cellTemplate->setEnabled(false);
    for (int32_t k = 1; k <= count; ++k) {
        wren::ui::Widget* cell = cellTemplate->clone();
        if (!cell) continue;
        cell->setName("cloneCell");
        cell->setVisible(true);
        cell->setEnabled(true);
        // Earlier chapters lie above later ones where cells overlap: of 5 chapters, the first gets
        // order 5 and the last 1.
        cell->setLocalZOrder(count - k + 1);
        wren::ui::Widget* name = cell->getChildWidgetByName("Label_Level_Num");
        char id[128];
        std::snprintf(id, sizeof id, "TID_PVE_CHAPTER%d", k);
        setWidgetText(name, translatedText(id));
        // With 5 chapters and 3 as the current one, cells 1 and 2 are done, 3 is selected, and 4
        // and 5 are locked and can't be touched.
        if (k < current) {
            frame(cell, kDoneChapter);
            cell->setTouchEnabled(true);
        } else if (k == current) {
            frame(cell, kSelectedChapter);
            cell->setTouchEnabled(true);
            selectedChapter_ = cell;
        } else {
            frame(cell, kLockedChapter);
            screen::setVisible(name, false);
            cell->setEnabled(false);
            cell->setTouchEnabled(false);
        }
        cell->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            if (type == TouchType::ENDED) onChapterTouched(dynamic_cast<wren::ui::Widget*>(sender));
        });
        // The tag carries the chapter number, counted from 1, to onChapterTouched.
        cell->setTag(k);
        chapterList_->pushBackItem(cell);
    }
}

void SingleBattleState::onChapterTouched(wren::ui::Widget* chapter) {
    if (!chapter || !root()) return;
    RefHold hold(this);
    frame(chapter, kSelectedChapter);
    if (!selectedChapter_) {
        selectedChapter_ = chapter;
        return;
    }
    // A touch on the chapter already shown keeps its levels and any open details row.
    if (selectedChapter_ == chapter) return;
    frame(selectedChapter_, kDoneChapter);
    selectedChapter_ = chapter;
    // Cleared together with the list below, since the open row is one of the rows being removed.
    expandedRow_ = nullptr;
    expandedIndex_ = -1;
    if (levelList_) levelList_->removeAllItems();
    // Read before the visit, after which the cell may no longer exist.
    const int32_t k = chapter->getTag();
    SingleBattleVisitor::visitChapter(this, k);
    int32_t count = 0;
    callScriptForInt("BattleSingle.getAllChapterNum", count);
    // Without chapters there is nowhere to scroll.
    if (chapterList_ && count > 0) {
        // The chapter's share of the whole strip, in percent: chapter 3 of 12 scrolls to 25.
        chapterList_->scrollToPercentHorizontal(static_cast<float>(k) / static_cast<float>(count) * 100.0f,
                                                kChapterScrollSeconds, false);
    }
}

void SingleBattleState::onReceiveChapter(int32_t, uint32_t nameId, uint32_t infoId) {
    if (!root()) return;
    setIdText(widget("Label_Level_Name"), nameId);
    setIdText(widget("Label_level_info"), infoId);
}

// ---- level rows ------------------------------------------------------------------------------

void SingleBattleState::onReceiveLevelInfo(int32_t key, uint32_t nameId, const char*, int32_t stars, bool locked,
                                           int32_t number) {
    // Rows are appended in the order in which the scripts report the levels.
    if (!root() || !levelRowTemplate_ || !levelList_) return;
    wren::ui::Widget* row = levelRowTemplate_->clone();
    if (!row) return;
    setWidgetText(row->getChildWidgetByName("label_lvNum"),
                  screen::format("TID_LEVEL", {number}));
    setIdText(row->getChildWidgetByName("label_lvName"), nameId);
    screen::setVisible(row->getChildWidgetByName("star_bg"), false);
    wren::ui::Widget* star = row->getChildWidgetByName("star");
    wren::ui::Widget* lock = row->getChildWidgetByName("img_lv_lock");
    if (locked) {
        screen::setVisible(star, false);
        screen::setVisible(lock, true);
        frame(row, kLockedRow);
    } else {
        screen::setText(star, starText(stars));
        screen::setVisible(star, true);
        screen::setVisible(lock, false);
        row->setTouchEnabled(true);
        row->setEnabled(true);
        row->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            if (type == TouchType::ENDED) onLevelTouched(dynamic_cast<wren::ui::Widget*>(sender));
        });
    }
    // The last digit marks an open row and starts at 0: key 12 gives 120, which becomes 121 while
    // its details are shown.
    row->setTag(key * 10);
    row->setVisible(true);
    levelList_->pushBackItem(row);
}

void SingleBattleState::removeDetailsAfter(wren::ui::Widget* row) {
    if (!levelList_) return;
    // A row that is no longer in the list gives a negative index, and nothing is removed.
    const ssize_t index = levelList_->getIndex(row);
    if (index < 0) return;
    wren::ui::Widget* next = levelList_->getItem(index + 1);
    // Only a details row goes: the scripts may have put level rows in between.
    if (next && next->getName() == kDetailsName) levelList_->removeItem(index + 1);
}

// Handles three cases: no row is open, another row is open, or the touched row is the open one. At
// most one details row is meant to be shown, so a row opened before is closed first.
void SingleBattleState::onLevelTouched(wren::ui::Widget* row) {
    if (!row || !levelList_ || !root()) return;
    RefHold hold(this);
    const int32_t tag = row->getTag();
    // Splits the tag again: 121 gives key 12 and open digit 1.
    const int32_t key = tag / 10;
    const int32_t open = tag - key * 10;
    // Set before any visit, since onReceiveLevelDetails inserts the details row at the place after
    // it.
    expandedIndex_ = static_cast<int32_t>(levelList_->getIndex(row));
    FirstGuide* guide = FirstGuide::instance();
    // While the tutorial runs, only the first row reacts.
    if (guide->isRunning() && expandedIndex_ != 0) return;
    if (!expandedRow_) {
        expandedRow_ = row;
        openDetails(row, key);
        return;
    }
    if (expandedRow_ != row) {
        removeDetailsAfter(expandedRow_);
        // Clears the open digit of the row being closed, 121 becoming 120.
        expandedRow_->setTag((expandedRow_->getTag() / 10) * 10);
        levelList_->refreshView();
        // Measured again, because the removal may have moved the touched row. With row 1 open and
        // its details at 2, a touched row at 4 is now at 3.
        expandedIndex_ = static_cast<int32_t>(levelList_->getIndex(row));
        SingleBattleVisitor::visitLevelAt(this, key);
        // If the visit closed the screen, the row went with the list and must not be touched any
        // more.
        if (!root()) return;
        row->setTag(key * 10 + 1);
        expandedRow_ = row;
        scrollRowToTop(row);
        return;
    }
    // A second touch on the open row folds it up. The row is forgotten, so the next touch on any
    // row starts from the case with nothing open.
    if (open != 0) {
        removeDetailsAfter(row);
        expandedIndex_ = -1;
        row->setTag(key * 10);
        expandedRow_ = nullptr;
        if (guide->isRunning()) guide->notifyEvtGuideLevel();
        return;
    }
    openDetails(row, key);
}

// Asks the scripts for the details and marks the row as open. The caller must have set
// expandedIndex_ to the row's place first.
void SingleBattleState::openDetails(wren::ui::Widget* row, int32_t key) {
    SingleBattleVisitor::visitLevelAt(this, key);
    if (!root()) return;
    row->setTag(key * 10 + 1);
    // Told only after the visit: the tutorial opens row 0, so the details row is then item 1, the
    // one getSecondLevelAttackButton searches.
    if (FirstGuide* guide = FirstGuide::instance(); guide->isRunning()) guide->pointAtSecondLevel();
    // The guide's code may close the screen as well.
    if (!root()) return;
    scrollRowToTop(row);
}

void SingleBattleState::scrollRowToTop(wren::ui::Widget* row) {
    if (!levelList_ || expandedIndex_ < 0) return;
    // Starts from the top each time, so that the shift below doesn't add to an earlier scroll
    // position.
    levelList_->jumpToTop();
    wren::ui::Layout* inner = levelList_->getInnerContainer();
    if (!inner) return;
    const float margin = levelList_->getItemsMargin();
    const wren::Vec2 at = inner->getPosition();
    // Raises the content by the rows above this one, taking them to be as high as this row. With a
    // height of 100, a margin of 10 and index 3 that is 110 * 3 - 10 = 320. It relies on no
    // details row lying above.
    inner->setPosition(
        wren::Vec2(at.x, at.y + (margin + row->getContentSize().height) * static_cast<float>(expandedIndex_) - margin));
}

void SingleBattleState::onReceiveLevelDetails(int32_t key, uint32_t, uint32_t infoId, bool done, uint32_t crystal,
                                              uint32_t spring, int32_t times, int32_t maxTimes, int32_t limitUsed,
                                              int32_t limitMax) {
    if (!root() || !detailsRowTemplate_ || !levelList_) return;
    wren::ui::Widget* details = detailsRowTemplate_->clone();
    if (!details) return;
    if (wren::ui::Widget* attack = wren::ui::findWidgetByName(details, "btn_attack")) {
        // Off unless the branch for an attackable level below turns it on again.
        attack->setTouchEnabled(false);
        // The tag tells onAttackTouched what to do: a key above 0 starts the attack, -1 shows a
        // refusal, and 0 does nothing.
        if (done) {
            attack->setTag(0);
            grayWidget(attack);
        } else if (times < maxTimes && limitUsed < limitMax) {
            // Both counts must still be below their maximum. A level at 2/3 is closed all the same
            // when the limit stands at 10/10.
            attack->setTag(key);
            normalWidget(attack);
            attack->setTouchEnabled(true);
        } else {
            attack->setTag(-1);
            grayWidget(attack);
        }
        attack->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            if (type == TouchType::ENDED) onAttackTouched(dynamic_cast<wren::ui::Widget*>(sender));
        });
    }
    setIdText(wren::ui::findWidgetByName(details, "Label_level_info"), infoId);
    wren::ui::Widget* info = wren::ui::findWidgetByName(details, "Panel_info");
    setWidgetText(wren::ui::findWidgetByName(info, "Label_crystal"), uintToString(crystal));
    setWidgetText(wren::ui::findWidgetByName(info, "Label_spring"), uintToString(spring));
    // Large enough for two 32-bit numbers with signs, the slash and the end: 11 + 1 + 11 + 1 = 24
    // characters. The buffer is used twice.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", times, maxTimes);
    setWidgetText(wren::ui::findWidgetByName(info, "Label_times"), text);
    std::snprintf(text, sizeof text, "%d/%d", limitUsed, limitMax);
    setWidgetText(wren::ui::findWidgetByName(info, "Label_limitnum"), text);
    details->setVisible(true);
    // Goes directly below the touched row, where removeDetailsAfter looks for it. With no row open
    // the index is -1 and the clone is not inserted.
    if (expandedIndex_ >= 0) levelList_->insertItem(details, expandedIndex_ + 1);
    // The list is laid out anew here, before the caller goes on to scroll the row to the top.
    levelList_->refreshView();
}

void SingleBattleState::onAttackTouched(wren::ui::Widget* button) {
    if (!button) return;
    RefHold hold(this);
    BattleCenter* battle = GameWorld::instance().battleCenter();
    // No attack starts while the battle center is waiting on a defense; the player gets a tip
    // instead.
    if (battle && battle->isWaitDefense()) {
        screen::refusalTip(translatedText("TID_FIGHT"));
        return;
    }
    // Read before the scripts run, since they may take the button away.
    const int32_t tag = button->getTag();
    if (tag > 0) {
        // The campaign mode is set before the script selects the level, so code run by that call
        // already finds it.
        GameController::instance().setGameMode(kCampaignMode);
        callScriptWithInt("BattleSingle.selectAttack", tag);
        callScriptFunction("BigMapMgr.removeBigMapNode");
        WaittingState::instance()->show(1);
    } else if (tag == -1) {
        screen::refusalTip(translatedText("TID_NONO_ATTACK"));
    }
}

bool SingleBattleState::onUserEvent(kestrel::XEvent* event) {
    // Events of other kinds are reported as not handled. The ready event counts as handled even
    // when the screen is closed and nothing is built.
    if (!event || event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kEventReady) return false;
    if (!root()) return true;
    RefHold hold(this);
    // A second event in one opening builds afresh rather than appending to the first.
    emptyLists();
    SingleBattleVisitor::visitChapter(this, 0);
    if (!root()) return true;
    buildChapterStrip();
    if (levelList_) {
        levelList_->refreshView();
        levelList_->jumpToTop();
    }
    FirstGuide* guide = FirstGuide::instance();
    if (guide->isRunning()) {
        // The tutorial pins the player here: the list can't be scrolled and the close button
        // doesn't react.
        if (levelList_) levelList_->setDirection(wren::ui::ScrollView::Direction::NONE);
        guide->notifyEvtGuideLevel();
        if (wren::ui::Widget* close = widget("btn_close")) close->setTouchEnabled(false);
    }
    return true;
}

wren::ui::Widget* SingleBattleState::getSecondLevelAttackButton() {
    // Item 1 is the details row once the first level is open. A null comes back when there is no
    // such item or it has no attack button.
    wren::ui::Widget* second = levelList_ ? levelList_->getItem(1) : nullptr;
    return second ? wren::ui::findWidgetByName(second, "btn_attack") : nullptr;
}

wren::Vec2 SingleBattleState::getFirstLevelPosition() {
    wren::ui::Widget* first = levelList_ ? levelList_->getItem(0) : nullptr;
    if (!first) return wren::Vec2();
    // With touch off the player can't scroll the row away from the returned point.
    levelList_->setTouchEnabled(false);
    const wren::Size list = levelList_->getContentSize();
    // List coordinates grow upwards, so the first row lies just under the full height. A list of
    // 400 by 500 with a row 100 high gives (200, 450). This fits a list standing at its top, where
    // onUserEvent leaves it.
    return levelList_->convertToWorldSpace(
        wren::Vec2(list.width * 0.5f, list.height - first->getContentSize().height * 0.5f));
}
