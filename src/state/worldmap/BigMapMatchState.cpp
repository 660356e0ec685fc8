/*
 * Lets the player choose between two kinds of battle search and shows what each costs. openState()
 * finds the two panels, ties their buttons to trySearch() with mode 0 or 1, registers for user
 * events and then fills texts and buttons, partly from script values. closeState() withdraws the
 * registration and switches the background back on. Events reach onUserEvent(), which either flips
 * the fight mode or shows the waiting state. fightMode_ and flameOverlay_ are changed together
 * when the mode is toggled or reset.
 */
#include "src/state/worldmap/BigMapMatchState.h"

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/WaittingState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/Layout.h"

// Covers destruction without a preceding closeState(); a listener left registered would be called
// after its death.
BigMapMatchState::~BigMapMatchState() { kestrel::Kestrel::removeUserEventListener(this); }

// Gives null when no state of that name is found or it has another type.
BigMapMatchState* BigMapMatchState::find() {
    return dynamic_cast<BigMapMatchState*>(AppGame::instance()->findState("BigMapMatchState"));
}

// A missing panel widens the search to the whole layout, so its widgets can still be found.
wren::ui::Widget* BigMapMatchState::findIn(wren::ui::Widget* panel, const char* name) const {
    return screen::find(panel ? panel : root(), name);
}

bool BigMapMatchState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    topPanel_ = screen::find(root(), "bg_top");
    bottomPanel_ = screen::find(root(), "bg_down");
    if (wren::ui::Widget* close = screen::find(root(), "btn_close")) {
        close->addTouchEventListener([this](wren::Ref*, wren::ui::Widget::TouchEventType type) {
            if (type == wren::ui::Widget::TouchEventType::ENDED && owner()) owner()->closeState(this);
        });
    }
    const auto bindSearch = [this](wren::ui::Widget* button, int32_t mode) {
        if (!button) return;
        button->addTouchEventListener([this, mode](wren::Ref*, wren::ui::Widget::TouchEventType type) {
            if (type == wren::ui::Widget::TouchEventType::ENDED) trySearch(mode);
        });
    };
    bindSearch(findIn(bottomPanel_, "btn_search_normal"), 1);
    bindSearch(findIn(topPanel_, "btn_search_sizhan"), 0);
    kestrel::Kestrel::addUserEventListener(this);
    BigMapMatchVisitor::visit(this);
    fillTexts();
    fillButtons();
    // Has to be matched by the call in closeState(), or the background would stay off.
    if (owner()) owner()->setBackgroundActive(false);
    return true;
}

void BigMapMatchState::closeState(State_Action action) {
    conditions_.clear();
    if (owner()) owner()->setBackgroundActive(true);
    kestrel::Kestrel::removeUserEventListener(this);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->clearBloodbars();
    BaseAppState::closeState(action);
    // The panels belong to the layout, so their pointers are dropped only when the base class has
    // let the root go.
    if (!root()) topPanel_ = bottomPanel_ = nullptr;
}

void BigMapMatchState::trySearch(int32_t mode) {
    // The scripts may close the screen from the search: it is held for the call.
    const screen::Held self(this);
    // The 2 matches the two values pushed, true and then the mode. The result is not read.
    homescript::call(
        "BattleSearch.trySearch", {}, 2, 1,
        [mode](kestrel::ScriptSystem& s) {
            s.pushBool(true);
            s.pushInt(mode);
        },
        [](kestrel::ScriptSystem&) {});
}

void BigMapMatchState::fillTexts() {
    screen::setText(findIn(topPanel_, "top_title"), screen::text("TID_FIGHT_MODE"));
    screen::setText(findIn(bottomPanel_, "down_title"), screen::text("TID_COMMON_MODE"));
    const struct {
        wren::ui::Widget* panel;
        const char* notice;
        const char* lines[3];
    } notices[] = {
        {topPanel_, "bg_search_notice", {"TID_CONDITION_INFO_1", "TID_CONDITION_INFO_2", "TID_CONDITION_INFO_3"}},
        {bottomPanel_, "bg_down_search_notice", {"TID_ORDINARY_INFO_1", "TID_ORDINARY_INFO_2", "TID_ORDINARY_INFO_3"}},
    };
    for (const auto& n : notices) {
        wren::ui::Widget* notice = findIn(n.panel, n.notice);
        if (!notice) continue;
        // Both notices use the same child names, so the search starts at the notice; from the root
        // it could hit the other panel's texts.
        screen::setText(screen::find(notice, "notice_title"), screen::text("TID_PROMPT"));
        const char* const names[] = {"notice1", "notice2", "notice3"};
        for (int i = 0; i < 3; ++i) screen::setText(screen::find(notice, names[i]), screen::text(n.lines[i]));
    }
}

void BigMapMatchState::fillButtons() {
    // Stays 0 if the scripts give no answer; both search buttons show this one cost.
    int32_t cost = 0;
    homescript::call(
        "Energy.getEveryCost", {}, 1, 1, [](kestrel::ScriptSystem& s) { s.pushInt(1); },
        [&](kestrel::ScriptSystem& s) { cost = s.popInt(); });
    wren::ui::Widget* fight = findIn(topPanel_, "btn_search_sizhan");
    screen::setText(screen::find(fight, "label_btn_search"), screen::text("TID_CONDITION_SEARCH"));
    screen::setText(screen::find(fight, "label_costNum"), intToString(cost));
    int32_t hallLevel = 0;
    // The level must lie above the limit: a hall exactly at kFightModeHallLevel is still locked,
    // one level more unlocks. A failed script call also counts as locked.
    const bool unlocked = callScriptForInt("BigMapMgr.getTownHallLevel", hallLevel) && hallLevel > kFightModeHallLevel;
    wren::ui::Widget* notice = findIn(topPanel_, "label_unlock_notice");
    screen::setVisible(findIn(topPanel_, "bg_unlock_notice"), !unlocked);
    screen::setVisible(notice, !unlocked);
    screen::setVisible(screen::find(fight, "tili_icon"), unlocked);
    screen::setVisible(screen::find(fight, "Image_lock"), !unlocked);
    if (fight) {
        fight->setBright(unlocked);
        fight->setTouchEnabled(unlocked);
    }
    if (!unlocked) {
        const char* hall = GameWorld::instance().race() == 2 ? "TID_DARK_TEMPLE_NAME" : "TID_TOWN_HALL_NAME";
        screen::setText(notice, screen::format("TID_DEBLOCKING_PROMPT", {screen::text(hall)}));
    }
    // The ordinary search has no level condition, so its button is never dimmed or locked here.
    if (wren::ui::Widget* common = findIn(bottomPanel_, "btn_search_normal")) {
        screen::setText(screen::find(common, "label_btn_search"), screen::text("TID_ORDINARY_SEARCH"));
        screen::setText(screen::find(common, "label_costNum"), intToString(cost));
        screen::setVisible(screen::find(common, "tili_icon"), true);
    }
}

void BigMapMatchState::onReceiveCondition(int32_t a, uint32_t b, int32_t c, int32_t d, bool e, int32_t f) {
    // The newest condition stands first; closeState() empties the list.
    conditions_.push_front({a, b, c, d, e, f});
}

bool BigMapMatchState::onUserEvent(kestrel::XEvent* event) {
    // False leaves foreign events to other listeners. Within kSearchEvent, each second value other
    // than kToggleFightMode shows the waiting state.
    if (!event || event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kSearchEvent) return false;
    if (event->m_data.m_user.m_u1 == kToggleFightMode) {
        toggleFightMode();
    } else {
        WaittingState::instance()->show(1);
    }
    return true;
}

void BigMapMatchState::toggleFightMode() {
    if (fightMode_) {
        flameOverlay_.reset();
    } else {
        flameOverlay_ = std::make_unique<FlameFrameOverlay>();
    }
    fightMode_ = !fightMode_;
    wren::ui::Widget* knob = screen::find(root(), "img_active");
    // fightMode_ already holds the new value here: switching on slides the knob to the x of
    // label_close, switching off to that of label_open. Its height stays as it is.
    wren::ui::Widget* mark = screen::find(root(), fightMode_ ? "label_close" : "label_open");
    if (knob && mark) {
        knob->runAction(wren::MoveTo::create(kKnobSeconds, wren::Vec2(mark->getPositionX(), knob->getPositionY())));
    }
    if (fightMode_) {
        if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->stopShiled();
    }
}

// The overlay serves as the sign that the mode is on: the first call drops it and returns true, a
// second one finds nothing and returns false.
bool BigMapMatchState::resetFightMode() {
    if (!flameOverlay_) return false;
    flameOverlay_.reset();
    fightMode_ = false;
    return true;
}
