/*
 * Keeps the list of announced attacks and mirrors it into two widgets: a summary panel that slides
 * in and out, and a details list with a cell per attack. Notices land in entries_, onTick works
 * out the seconds left from the server time, and refreshPanel draws the result and, while the
 * panel counts as in, calls refreshDetails. The panel's tag holds that state, 0 for out and 1 for
 * in. Code that drops an entry also empties the cells, which are built anew on a later refresh.
 */
#include "src/state/battle/DefendTimeState.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/script/ScriptCall.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/shell/WaittingState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"

namespace {

const wren::Color3B kUrgentColour{255, 0, 0};
const wren::Color3B kCountdownColour{255, 255, 255};
// Indexed by the digit itself, so the order must stay 0 to 9. setCellCountdown loads them as
// PLIST, so these are sprite frame names, not files.
constexpr const char* const kDigitFrames[10] = {
    "countdown_time_0.png", "countdown_time_1.png", "countdown_time_2.png", "countdown_time_3.png",
    "countdown_time_4.png", "countdown_time_5.png", "countdown_time_6.png", "countdown_time_7.png",
    "countdown_time_8.png", "countdown_time_9.png",
};
// 2^63: the first double past the 64-bit range.
constexpr double kIdLimit = 9223372036854775808.0;

// The tag a widget of the attack's carries: the id's low 32 bits, as the layouts'
// users have always read it.
int32_t idTag(int64_t id) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(id))); }

// The scripts' yes or no; no without the function.
bool scheduleScriptBool(const char* function) {
    bool value = false;
    callScriptForBool(function, value);
    return value;
}

double serverTime() { return GameClient::instance().getTime(); }

// The panel moves to x at its height, easing out.
void slidePanelTo(wren::ui::Widget* panel, float x) {
    // A slide still under way would go on pulling the panel towards its old target.
    panel->stopAllActions();
    panel->runAction(wren::EaseExponentialOut::create(
        wren::MoveTo::create(DefendTimeState::kSlideSeconds, wren::Vec2(x, panel->getPositionY()))));
}

using TouchHandler = void (DefendTimeState::*)(wren::Ref*, wren::ui::Widget::TouchEventType);

}  // namespace

// Stamps the notice with the server time. onTick counts from receivedAt and initialRemaining, so
// remaining is just the latest result. A null name becomes an empty one.
DefendTimeState::DefenseUserData::DefenseUserData(const char* attacker, int64_t noticeId, int32_t seconds,
                                                  int32_t locked, int32_t p1, int32_t p2, int32_t p3)
    : name(attacker ? attacker : ""),
      remaining(seconds),
      id(noticeId),
      delayLocked(locked),
      receivedAt(serverTime()),
      initialRemaining(seconds),
      param1(p1),
      param2(p2),
      param3(p3) {}

// closeState takes off two of these registrations as well; they are repeated for a state destroyed
// without being closed.
DefendTimeState::~DefendTimeState() {
    KeyBackController::instance()->removeListener(this);
    kestrel::Kestrel::removeUserEventListener(this);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->removeDefenseStateListener(this);
}

bool DefendTimeState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    entries_.clear();
    cells_.clear();
    wren::ui::Widget* top = root();
    const auto bind = [this](wren::ui::Widget* widget, TouchHandler handler) {
        if (!widget) return;
        widget->addTouchEventListener(
            [this, handler](wren::Ref* sender, wren::ui::Widget::TouchEventType type) { (this->*handler)(sender, type); });
    };
    bind(screen::find(top, "defense_time"), &DefendTimeState::onPanelTouched);
    bind(screen::find(top, "defense_count_time"), &DefendTimeState::onPanelTouched);
    panel_ = screen::find(top, "defense_time");
    if (panel_) {
        // Tag 0 means out: the first refreshPanel that finds an attack then slides the panel in.
        panel_->setTag(0);
        panel_->setVisible(false);
    }
    detailsPanel_ = screen::find(top, "defense_time_details");
    bind(detailsPanel_, &DefendTimeState::onCloseDetails);
    screen::setVisible(detailsPanel_, false);
    bind(screen::child(detailsPanel_, "btn_close"), &DefendTimeState::onCloseDetails);
    // A pattern for makeCell to clone. It stays hidden itself, and makeCell makes the clone
    // visible.
    cellTemplate_ = screen::child(detailsPanel_, "cell");
    screen::setVisible(cellTemplate_, false);

    // Needs the widgets found above, and has to come before the first cell is made, since clones
    // copy the template's labels.
    refreshTexts();

    KeyBackController::instance()->addListener(this);
    kestrel::Kestrel::addUserEventListener(this);
    scheduleScriptBool("BattleSearch.checkLockBattleMode");
    // Added once the widgets are ready, since notices and ticks can arrive from here on.
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->addDefenseStateListener(this);
    return true;
}

void DefendTimeState::refreshTexts() {
    if (!root()) return;
    screen::setText(screen::find(panel_, "tip"), screen::text("TID_DEFEND_ATTACK"));
    screen::setText(screen::find(detailsPanel_, "title"), screen::text("TID_DEFEND_ATTACK"));
    screen::setText(screen::find(detailsPanel_, "btn_now_defense"), screen::text("TID_HOME_BTN_DEFENSE_NOW"));
    screen::setText(screen::find(detailsPanel_, "btn_delay_defense"), screen::text("TID_HOME_BTN_DEFENSE_LATER"));
    screen::setText(screen::child(cellTemplate_, "label_player"), screen::text("TID_DEFENSE_PALYER"));
    screen::setText(screen::child(cellTemplate_, "label_say_war"), screen::text("TID_DEFENSE_TO_ME"));
}

void DefendTimeState::closeState(State_Action action) {
    kestrel::Kestrel::removeUserEventListener(this);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->removeDefenseStateListener(this);
    BaseAppState::closeState(action);
    // The widgets go with the layout.
    if (!root()) {
        // With these null, a late refreshPanel or openDetails returns at once. entries_ is kept
        // until the next openState clears it.
        panel_ = detailsPanel_ = cellTemplate_ = nullptr;
        cells_.clear();
    }
}

bool DefendTimeState::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kDefendDataEvent) return false;
    WaittingState::instance()->show(2);
    return true;
}

wren::ui::Widget* DefendTimeState::getDefenseTimeWidget() { return screen::find(root(), "defense_time"); }

wren::Vec2 DefendTimeState::getDefendNowButtonPosition() {
    // Measured on the hidden template, so there is a point to give even while no attack is listed.
    wren::ui::Widget* button = screen::find(cellTemplate_, "btn_now_defense");
    return button ? button->convertToWorldSpaceAR(wren::Vec2::ZERO) : wren::Vec2::ZERO;
}

// Adds an attack or, when its id is already listed, renews it in place: the name and the cell stay
// and the countdown restarts. A notice with less than 2 seconds left is ignored, for a known id
// too.
void DefendTimeState::onReceivedDeployedState(const char* name, uint32_t, double id, uint32_t remaining,
                                              int32_t delayLocked, int32_t param1, int32_t param2, int32_t param3) {
    if (remaining < 2) return;
    // An id that names no 64-bit number names no attack.
    if (!std::isfinite(id) || id < -kIdLimit || id >= kIdLimit) return;
    // The range test makes this cast defined: 2^63 is one past the largest value, while -2^63
    // still fits. A fraction is cut off, so 7.9 becomes 7.
    const auto noticeId = static_cast<int64_t>(id);
    // Capped at 2147483647; a larger value would turn negative in the cast and onTick would drop
    // the attack.
    const auto seconds = static_cast<int32_t>(std::min<uint32_t>(remaining, INT32_MAX));
    for (DefenseUserData& entry : entries_) {
        if (entry.id != noticeId) continue;
        entry.delayLocked = delayLocked;
        // The seconds and receivedAt must change together, or the time already passed would be
        // taken off the new figure.
        entry.remaining = entry.initialRemaining = seconds;
        entry.receivedAt = serverTime();
        entry.param1 = param1;
        entry.param2 = param2;
        entry.param3 = param3;
        return;
    }
    entries_.emplace_back(name, noticeId, seconds, delayLocked, param1, param2, param3);
    if (entries_.size() >= 2) std::sort(entries_.begin(), entries_.end(), DefenseUserDataSort);
}

// Entries go before refreshPanel runs, so that it counts none and slides the panel out. Less than
// 1 second is no shield and changes nothing.
void DefendTimeState::onShieldTime(int32_t seconds) {
    if (seconds < 1 || entries_.empty()) return;
    entries_.clear();
    clearCells();
    screen::setVisible(detailsPanel_, false);
    refreshPanel();
}

void DefendTimeState::onTick(uint64_t) {
    if (entries_.empty()) return;
    const double now = serverTime();
    // The first run finds lastRun_ empty and goes straight through.
    if (lastRun_ && now - *lastRun_ < double(kTickMs)) return;
    lastRun_ = now;
    for (size_t i = 0; i < entries_.size(); ++i) {
        DefenseUserData& entry = entries_[i];
        // Worked out afresh from the notice, so late ticks add no drift. With 90 seconds announced
        // at 10000 and now at 12500 it is 90 - 2.5 = 87.5, cut to 87.
        const double left = std::trunc(double(entry.initialRemaining) + (now - entry.receivedAt) / -1000.0);
        // Truncation goes towards zero, so -0.4 still counts as 0. The attack leaves at -1, a full
        // second after its end.
        if (left < 0.0) {
            if (FirstGuide::instance()->isRunning()) GameClient::instance().postUserEvent(kGuideEndEvent, 0, 0, 0);
            entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
            // refreshDetails does not take out single cells, so the list is emptied here and
            // rebuilt from the entries that remain.
            clearCells();
            // The others keep their value until the next run.
            break;
        }
        entry.remaining = static_cast<int32_t>(std::min(left, double(INT32_MAX)));
    }
    refreshPanel();
}

// Slides only when the tag and the number of entries disagree, so calling it each second does not
// restart a slide.
void DefendTimeState::refreshPanel() {
    if (!panel_) return;
    const int32_t shown = panel_->getTag();
    const size_t count = entries_.size();
    const float width = panel_->getContentSize().width;
    // Goes by the tag as it was on entry: on the pass that slides the panel in, the details are
    // not filled yet.
    if (shown == 1) refreshDetails();
    if (shown == 0 && count > 0) {
        panel_->setVisible(true);
        panel_->setEnabled(true);
        // A panel 200 wide starts at -200 and ends at 0.6 of its width, 120.
        panel_->setPositionX(-width);
        slidePanelTo(panel_, width * 0.5f * 1.2f);
        panel_->setTag(1);
        if (scheduleScriptBool("StepGuideDefend.checkIsGuide")) FirstGuide::instance()->closePopups();
    }
    if (count == 0 && shown != 0) {
        slidePanelTo(panel_, -width);
        panel_->setTag(0);
    }
    if (count == 0) return;
    if (wren::ui::Widget* countdown = screen::child(panel_, "countdown")) {
        const int32_t left = entries_.front().remaining;
        screen::setText(countdown, formatClock(left));
        // Red from 300 seconds down; 301 is still white.
        countdown->setColor(left < kUrgentSeconds ? kUrgentColour : kCountdownColour);
    }
    screen::setText(screen::child(panel_, "num"), uintToString(static_cast<unsigned>(count)));
}

wren::ui::Widget* DefendTimeState::list() const { return screen::child(detailsPanel_, "list"); }

// Both lists empty together, or cells_ would keep pointers to widgets the view has let go.
void DefendTimeState::clearCells() {
    cells_.clear();
    if (auto* view = dynamic_cast<wren::ui::ListView*>(list())) view->removeAllItems();
}

// Known attacks get new digits, new ones a cell. Matching is by id, not position, because a later
// notice may be sorted in further up while its cell goes to the end.
void DefendTimeState::refreshDetails() {
    auto* view = dynamic_cast<wren::ui::ListView*>(list());
    if (!view) return;
    if (entries_.empty()) {
        clearCells();
        return;
    }
    for (const DefenseUserData& entry : entries_) {
        const auto found = std::find_if(cells_.begin(), cells_.end(), [&](const Cell& c) { return c.id == entry.id; });
        if (found != cells_.end()) {
            setCellCountdown(found->widget, entry.remaining);
        } else if (wren::ui::Widget* cell = makeCell(entry)) {
            setCellCountdown(cell, entry.remaining);
            view->pushBackItem(cell);
            cells_.push_back({cell, entry.id});
        }
    }
}

// Returns null without a template or when cloning fails; refreshDetails then tries again on its
// next pass.
wren::ui::Widget* DefendTimeState::makeCell(const DefenseUserData& entry) {
    wren::ui::Widget* cell = cellTemplate_ ? cellTemplate_->clone() : nullptr;
    if (!cell) return nullptr;
    // Two ids can share a tag: 5 and 4294967301 both give 5. So onDefendNow finds its attack
    // through the cell, not the tag.
    const int32_t tag = idTag(entry.id);
    cell->setName(kCellName);
    cell->setVisible(true);
    cell->setEnabled(true);
    cell->setTag(tag);
    screen::setText(screen::child(cell, "label_effective_time"), screen::text("TID_TIME_LOST"));
    if (wren::ui::Widget* name = screen::child(cell, "name")) {
        screen::setText(name, entry.name);
        if (wren::ui::Widget* player = screen::child(cell, "label_player")) {
            // The name moves before the next label, which is measured from it. A player label at
            // 20 and 100 wide puts the name at 130; a name 80 wide puts the next label at 218.
            name->setPositionX(player->getPositionX() + 1.1f * player->getContentSize().width);
        }
        if (wren::ui::Widget* say = screen::child(cell, "label_say_war")) {
            say->setPositionX(name->getPositionX() + 1.1f * name->getContentSize().width);
        }
    }
    if (wren::ui::Widget* now = screen::child(cell, "btn_now_defense")) {
        now->setTag(tag);
        now->addTouchEventListener(
            [this](wren::Ref* sender, wren::ui::Widget::TouchEventType type) { onDefendNow(sender, type); });
    }
    const bool inserted = scheduleScriptBool("BattleMgr.isInsertFlag");
    if (wren::ui::Widget* later = screen::child(cell, "btn_delay_defense")) {
        // The notice's own lock or the script's flag is enough to take the delay away.
        if (entry.delayLocked != 0 || inserted) {
            later->setVisible(false);
            later->setEnabled(false);
        } else {
            later->setTag(tag);
            later->addTouchEventListener(
                [this](wren::Ref* sender, wren::ui::Widget::TouchEventType type) { onDefendLater(sender, type); });
        }
    }
    return cell;
}

// Splits the seconds into six digits, an image for each: 3725 is 1 hour, 2 minutes and 5 seconds,
// shown as 01 02 05.
void DefendTimeState::setCellCountdown(wren::ui::Widget* cell, int32_t seconds) {
    wren::ui::Widget* digits = screen::child(cell, "coutdown");
    if (!digits) return;
    // Keeps the digits inside kDigitFrames: a negative value, or 100 hours with a first digit of
    // 10, would index outside it.
    const int32_t s = std::clamp(seconds, 0, kLongestCountdown);
    const int32_t hours = s / 3600;
    const int32_t minutes = (s % 3600) / 60;
    const int32_t rest = s % 60;
    const std::pair<const char*, int32_t> shown[] = {{"H1", hours / 10}, {"H2", hours % 10},  {"M1", minutes / 10},
                                                     {"M2", minutes % 10}, {"S1", rest / 10}, {"S2", rest % 10}};
    for (const auto& [name, digit] : shown) {
        if (auto* image = dynamic_cast<wren::ui::ImageView*>(screen::child(digits, name))) {
            image->loadTexture(kDigitFrames[digit], wren::ui::Widget::TextureResType::PLIST);
        }
    }
}

void DefendTimeState::onPanelTouched(wren::Ref*, wren::ui::Widget::TouchEventType type) {
    if (type == wren::ui::Widget::TouchEventType::ENDED) openDetails();
}

void DefendTimeState::openDetails() {
    if (!detailsPanel_) return;
    const screen::Held self(this);
    detailsPanel_->setVisible(true);
    detailsPanel_->setEnabled(true);
    // With the tag at 1, refreshPanel goes on refreshing the details and does not slide the panel
    // in again.
    if (panel_) panel_->setTag(1);
    // The battle log's panel, opened or not, makes way for the details.
    setBattleLogHidden(true);
    // Fills the list now instead of waiting for the next tick.
    refreshDetails();
    if (FirstGuide::instance()->isRunning()) FirstGuide::instance()->showArrow(getDefendNowButtonPosition(), 0.5f);
}

void DefendTimeState::closeDetails() {
    if (FirstGuide::instance()->isRunning() || !detailsPanel_) return;
    // Read before hiding: closing details that are already closed must not bring the battle log
    // back.
    const bool shown = detailsPanel_->isVisible();
    detailsPanel_->setVisible(false);
    detailsPanel_->setEnabled(false);
    if (shown) setBattleLogHidden(false);
}

void DefendTimeState::setBattleLogHidden(bool hidden) {
    // No owner, no such state or one of another type gives null, and nothing happens.
    auto* log = dynamic_cast<BattleInfoState*>(owner() ? owner()->findState("BattleInfoState") : nullptr);
    if (log) log->setPanelHidden(hidden);
}

void DefendTimeState::onCloseDetails(wren::Ref*, wren::ui::Widget::TouchEventType type) {
    if (type == wren::ui::Widget::TouchEventType::ENDED) closeDetails();
}

// Closes the details and no more: the attack stays listed and its countdown runs on.
void DefendTimeState::onDefendLater(wren::Ref*, wren::ui::Widget::TouchEventType type) {
    if (type == wren::ui::Widget::TouchEventType::ENDED) closeDetails();
}

void DefendTimeState::onDefendNow(wren::Ref* sender, wren::ui::Widget::TouchEventType type) {
    if (type != wren::ui::Widget::TouchEventType::ENDED) return;
    // The scripts told below may close the schedule: it is held for the call.
    const screen::Held self(this);
    if (FirstGuide::instance()->isRunning()) FirstGuide::instance()->hideArrow();
    auto* button = dynamic_cast<wren::ui::Widget*>(sender);
    const auto cell = std::find_if(cells_.begin(), cells_.end(), [&](const Cell& c) {
        return button && button->getParent() == c.widget;
    });
    if (cell == cells_.end()) return;
    const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const DefenseUserData& e) { return e.id == cell->id; });
    // Ids below 1 can be listed but are not answered.
    if (entry == entries_.end() || entry->id < 1) return;
    // A copy, because the script call may change entries_ and invalidate the iterator.
    const DefenseUserData chosen = *entry;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (scripts.getFunction("BattleDeployedUpdater.deployedRespond")) {
        // Five values, matching the 5 in call. The id arrived as a double, so turning it back
        // loses no digits.
        scripts.pushDouble(static_cast<double>(chosen.id));
        scripts.pushInt(2);
        scripts.pushInt(chosen.param1);
        scripts.pushInt(chosen.param2);
        scripts.pushInt(chosen.param3);
        scripts.call(5, 0);
        scripts.endCall();
    }
    // One answer empties the whole list, not just the chosen attack, with or without the script
    // function.
    entries_.clear();
    // Answered attacks leave the details too.
    clearCells();
    for (wren::ui::Widget* widget : {panel_, detailsPanel_}) {
        if (!widget) continue;
        widget->setVisible(false);
        widget->setEnabled(false);
    }
    if (panel_) panel_->setTag(0);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->setDeployedState(false);
}

// Hiding leaves the tag as it is, so ticks in between do not slide the panel back in.
void DefendTimeState::setPanelHidden(bool hidden) {
    if (!panel_ || !isActive() || !owner() || owner()->findState("DefendTimeState") != this) return;
    panel_->stopAllActions();
    if (!hidden) {
        // Marked as out, the panel is slid in again by refreshPanel; with no attacks it stays
        // where it is.
        panel_->setTag(0);
        refreshPanel();
        return;
    }
    slidePanelTo(panel_, -0.6f * panel_->getContentSize().width);
}
