// What the home screen is told while it is open: the scripts' user events, its 200 ms
// timer (the guild assistance), the building being placed, and battle results.
#include <algorithm>

#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/ShopState.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/RefHold.h"
#include "src/ui/TaskProgressDisplayer.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "src/world/visuals/BuildingClickEffector.h"
#include "src/world/GameWorld.h"
#include "src/world/WorldConstants.h"

namespace {

// The first guild castle of the base; null without one.
GameObject* homeGuildCastle(const GameWorld& world) {
    // The building centre can be absent, a type without buildings can have no list, and a list can
    // be empty, so all three are tested before front() is read.
    const BuildingCenter* buildings = world.buildingCenter();
    const BuildingCenter::TypeList* castles = buildings ? buildings->buildingsOfType(DataKeys::GuildCastle) : nullptr;
    return castles && !castles->empty() ? castles->front() : nullptr;
}

}  // namespace

// Each event carries up to three numbers, m_u1 to m_u3, whose meaning depends on the code in m_u0.
// The result is not a sign of whether something was done: the achievement animation and the daily
// tasks are acted on and still answer false.
bool HomeState::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER) return false;
    const kestrel::EventUser& user = event->m_data.m_user;
    // What follows opens screens and calls the scripts, which may close this one.
    RefHold hold(this);
    switch (user.m_u0) {
    case kEventWorkers: updateWorkers(); return true;
    case kEventExperience:
        updateLevel(static_cast<uint32_t>(user.m_u1), static_cast<uint32_t>(user.m_u2), user.m_u3);
        return true;
    case kEventRing: updateRing(static_cast<uint32_t>(user.m_u1)); return true;
    case kEventEnterShop:
        // Only a first number of 1 opens the gem shop; with another value the event counts as not
        // handled.
        if (user.m_u1 != 1) return false;
        openShop(kShopGems);
        return true;
    case kEventAssistStart: startAssist(user.m_u1); return true;
    case kEventAssistEnd: endAssist(); return true;
    case kEventCampRank: fetchCampRings(); return true;
    case kEventCornerMarks:
        // The knapsack badge also keeps the count in its tag, unlike the other two. The tag holds
        // the number as it came, even when applyBadge hides the badge because the count is below
        // 1.
        if (wren::ui::Widget* knapsackBadge = knapsackWidget("bg_new_knapsack")) {
            knapsackBadge->setTag(user.m_u1);
            applyBadge(knapsackBadge, user.m_u1);
        }
        applyBadge(knapsackWidget("bg_new_building"), user.m_u2);
        applyBadge(knapsackWidget("bg_new_achievement"), user.m_u3);
        updateDailyTaskBadge();
        return true;
    case kEventNewMail: applyBadge(widget("bg_new_mail"), user.m_u1); return true;
    case kEventAchievementAnimation: callScriptFunction("Achievement.tryCheckAchievement"); return false;
    case kEventDailyTasks: updateDailyTaskBadge(); return false;
    case kEventEnterBigMap: enterBigMap(); return true;
    case kEventMerchant: openPopup("GharryShopState", STATE_ACTION_NONE); return true;
    default: return false;
    }
}

void HomeState::enterBigMap() {
    // The home buttons and, while the guide runs, its arrow and dialog are put away before the
    // controller leaves for the big map, since they belong to the home view.
    gameController_->operationBar().hideButtons();
    FirstGuide* guide = FirstGuide::instance();
    if (guide->isRunning()) {
        guide->hideArrow();
        guide->hideDialog();
    }
    gameController_->enterBigMap();
}

// ---- the guild assistance ---------------------------------------------------------------

void HomeState::startAssist(int32_t milliseconds) {
    // A bar still shown from an earlier assistance goes back to the pool first: the new
    // one takes its place over the castle.
    giveAssistBarBack();
    // The time is kept even when it is below 1 or the base has no castle. No bar is fetched then,
    // but assistActive_ is still set below, so onTimer goes on asking the scripts for fresh
    // assistance.
    assistRemainingMs_ = milliseconds;
    GameObject* castle = homeGuildCastle(*gameWorld_);
    if (milliseconds >= 1 && castle) {
        // Without a task centre assistBar_ stays null; the castle is marked as working all the
        // same and the countdown runs without a bar.
        if (BuildingTaskCenter* tasks = gameWorld_->taskCenter()) assistBar_ = tasks->taskDisplayer(castle);
        castle->setStatus(STATUS_WORKING);
        if (BuildingClickEffector* labels = gameController_->buildingPickerEffector()) labels->updateText();
    }
    assistActive_ = true;
}

void HomeState::endAssist() {
    // The countdown is set to 0, not below it, and the bar is left alone here. The next onTimer
    // call still counts from 0: a tick of 200 ms makes it -200, and that step gives the bar back.
    if (assistRemainingMs_ >= 1) {
        assistRemainingMs_ = 0;
        if (GameObject* castle = homeGuildCastle(*gameWorld_)) castle->setStatus(STATUS_IDLE);
    }
    assistActive_ = false;
}

void HomeState::giveAssistBarBack() {
    if (!assistBar_) return;
    // The local reference keeps the bar alive while the member is cleared and the centre takes it
    // back. As the member is null by then, a second call finds nothing to give.
    const kestrel::ref_ptr<TaskProgressDisplayer> bar = assistBar_;
    assistBar_ = nullptr;
    // Given back, it leaves the castle; a centre that has let go of its bars already
    // (a reconnect's clean-up) has nothing to take.
    if (BuildingTaskCenter* tasks = gameWorld_->taskCenter()) tasks->backTaskDisplayer(bar.get());
}

bool HomeState::onTimer(uint64_t milliseconds) {
    // The script call at the end may close this screen, so it is held until the function returns,
    // as in onUserEvent.
    RefHold hold(this);
    const double now = GameClient::instance().getTime();
    // A countdown of 0 still takes one more tick; that tick makes it negative, returns the bar and
    // ends the counting, because a negative value skips this block from then on.
    if (assistRemainingMs_ >= 0) {
        // The tick is capped at INT32_MAX and subtracted in 64 bits. From a countdown of 0 or more
        // the lowest result is -2147483647, so a long pause between ticks cannot wrap it round.
        const int64_t left = int64_t(assistRemainingMs_) - int64_t(std::min<uint64_t>(milliseconds, INT32_MAX));
        assistRemainingMs_ = static_cast<int32_t>(std::max<int64_t>(left, INT32_MIN));
        if (assistBar_) {
            if (assistRemainingMs_ < 0) {
                giveAssistBarBack();
            } else {
                // The bar gets whole seconds, cut down, and the share already done. With 1999 ms
                // left it is told 1 second; with half of kAssistLengthMs left the share is 0.5.
                assistBar_->notifyTaskRunning(
                    static_cast<uint32_t>(assistRemainingMs_ / 1000),
                    1.0f - static_cast<float>(assistRemainingMs_) / static_cast<float>(kAssistLengthMs));
            }
        }
    }
    // This depends on assistActive_ alone, not on the countdown, so the refresh goes on after the
    // time has run out until endAssist is called. The time is noted before the script runs, so the
    // next interval counts from here.
    if (assistActive_ && now - lastAssistRefresh_ > kAssistRefreshMs) {
        lastAssistRefresh_ = now;
        callScriptFunction("GuildManage.refreshAssistance");
    }
    return true;
}

// ---- the placement window ----------------------------------------------------------------

void HomeState::onTryBuildingMoved(float x, float y, float) {
    // Only the horizontal position is shifted by the offset; the height is taken as given.
    if (placeWindow_) placeWindow_->setPosition(wren::Vec2(x - placeWindowOffsetX_, y));
}

void HomeState::onTryBuildingBegin() {
    if (!placeWindow_) return;
    placeWindow_->setVisible(true);
    // The buttons are looked up by name each time, and one that the layout lacks is skipped. The
    // listener captures the bare screen pointer, so the buttons must not deliver touches once the
    // screen is gone.
    for (const char* name : {"cancel", "sure"}) {
        if (wren::ui::Widget* button = placeWindow_->getChildWidgetByName(name)) {
            button->setTouchEnabled(true);
            button->addTouchEventListener(
                [this](wren::Ref* sender, wren::ui::Widget::TouchEventType type) { onPlacementTouched(sender, type); });
        }
    }
}

void HomeState::onTryBuildingEnd() {
    if (!placeWindow_) return;
    // Hiding comes with turning off the touches of both buttons; their listeners stay set, and
    // onTryBuildingBegin turns the touches on again.
    placeWindow_->setVisible(false);
    for (const char* name : {"cancel", "sure"}) {
        if (wren::ui::Widget* button = placeWindow_->getChildWidgetByName(name)) button->setTouchEnabled(false);
    }
}

void HomeState::onTryBuildingPlaceable(bool placeable) {
    wren::ui::Widget* sure = placeWindow_ ? placeWindow_->getChildWidgetByName("sure") : nullptr;
    // Only drawn grey: the controller decides whether a tap builds.
    if (placeable) {
        normalWidget(sure);
    } else {
        grayWidget(sure);
    }
}

// ---- battle results -----------------------------------------------------------------------

void HomeState::onReceiveBattleResult(int32_t kind, const char* name, int32_t stars, int32_t, int32_t,
                                      const char* town) {
    const std::string townName = town ? std::string(town) : translatedText("TID_TWON_NAME");
    std::string title;
    std::string format;
    // Kind 1 is an attack and 0 a defence. For an attack 3 stars have their own text, 1 or 2 share
    // another, and below 1 is a failure; a defence knows only below 1 or not. Another kind leaves
    // title and content empty, and the box is still shown.
    if (kind == 1) {
        title = translatedText("TID_ATTACK_RESULT_2");
        format = translatedText(stars == 3 ? "TID_ATTACK_SUCCESS_1"
                              : stars < 1 ? "TID_ATTACK_FAILURE"
                                          : "TID_ATTACK_SUCCESS_2");
    } else if (kind == 0) {
        title = translatedText("TID_DEFEND_RESULT_2");
        format = translatedText(stars < 1 ? "TID_DEFEND_FAILURE" : "TID_DEFEND_SUCCESS_2");
    }
    // Translations are downloaded: they fill only where they ask for two texts.
    const std::string content = format.empty() ? std::string() : formatChecked(format, {name, townName});
    if (XMessageBox* box = XMessageBox::instance()) {
        box->show(kResultBoxKind, title, content, this, &HomeState::onResultAnswered);
    }
}

// The scripts are told only once the player has answered the box, and whatever the answer was.
void HomeState::onResultAnswered(int32_t) { callScriptFunction("BattleDeployedUpdater.sureUpdateBattleResult"); }
