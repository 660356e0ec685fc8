// The defence tutorial: the steps the scripts start in a live defence and the reports of
// the battle screen, the scene's taps, the troop table and the routes that move it on.
// The course is tower control (its target tapped), a troop chosen, then the moat.

#include <cstdlib>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/objects/GameObject.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"

namespace {

// The air ships fly this long (battle time) before the tower-control step is due.
constexpr int32_t kAirShipPhaseMs = 13000;
// The arrow stands off the chosen troop so that it does not hide it.
constexpr float kTroopArrowOffset = 60.0f;
// What the route controller's guide position points at.
constexpr int32_t kStageNone = 0;
constexpr int32_t kStageChosenTroop = 3;

// The popups a guided defence may not start under, closed in this order.
constexpr const char* kPopups[] = {
    "ShopState",       "SingleBattleState",  "GameSet",           "PlayerInfoState",  "OtherPlayerInfo",
    "GameRankState",   "GameHelp",           "GuildViewState",    "AchievementState", "SendGuildMailState",
    "MailState",       "ChatState",          "DailyTaskState",    "GameActivityState", "GameActivityNoticeState",
    "BigMapMatchState", "PowState",          "BattleInfoState",   "GharryShopState",
};

}  // namespace

// ---- the scripts' defence steps ------------------------------------------------------

void FirstGuide::onReceiveGuideDefense(int32_t) {
    if (AppGame* app = AppGame::instance()) app->translateState("DefendState", false);
    if (defense_) defense_->setHudVisible(false);
}

void FirstGuide::onReceiveGuideStartDefense(bool withAirShips) {
    if (defense_) defense_->startGuidedDefense();
    if (route_) route_->setAirShipPositionListening(true);
    if (!withAirShips) return;
    if (defense_) defense_->setMoatSpellsVisible(true);
    defenseAirShipsPending_ = true;
    stepTimerElapsed_ = 0;
    stepTimerLength_ = kAirShipPhaseMs;
}

void FirstGuide::onReceiveGuideArrowCtrTower(int32_t stage) {
    routeTargetStage_ = stage;
    if (defense_) defense_->pointAtTowerControl();
}

void FirstGuide::onReceiveGuideDropDefenseArmy() {
    pauseWorld();
    if (defense_) defense_->pointAtArmyCell();
}

void FirstGuide::onReceiveGuideFireMoat() {
    pauseWorld();
    setCameraDragging(false);
    if (!defense_) return;
    defense_->setMoatSpellsVisible(true);
    defense_->pointAtBurnMoat();
}

void FirstGuide::onReceiveVisibleFireMoat(bool on) {
    if (defense_) defense_->setMoatSpellsVisible(on);
}

void FirstGuide::onReceiveGuideDefenseArmyAni() {
    if (overlay_) overlay_->notifyHanderRun();
}

// ---- what the defence tells ----------------------------------------------------------

wren::Vec2 FirstGuide::guideTarget() const { return route_ ? route_->getGuideTargetPosition() : wren::Vec2(); }

void FirstGuide::notifyTowerControlSelected() {
    if (!running || !towerRoutePending_) return;
    towerRoutePending_ = false;
    towerRouteArmed_ = true;
    hideDialog();
    showArrow(guideTarget(), 0.0f);
    if (defense_) defense_->setTowerControlTouchEnabled(false);
}

void FirstGuide::notifyDefenseTroopChosen() {
    if (!running) return;
    towerRoutePending_ = false;
    hideDialog();
    const wren::Vec2 target = guideTarget();
    showArrow(wren::Vec2(target.x + kTroopArrowOffset, target.y + kTroopArrowOffset), 0.0f);
    routeTargetStage_ = kStageChosenTroop;
    if (defense_) defense_->setTowerControlTouchEnabled(false);
}

Coord FirstGuide::cellOfScreenPoint(const wren::Vec2& point) {
    wren::GLView* gl = wren::Director::getInstance()->getOpenGLView();
    const float sx = gl && gl->getScaleX() != 0.0f ? gl->getScaleX() : 1.0f;
    const float sy = gl && gl->getScaleY() != 0.0f ? gl->getScaleY() : 1.0f;
    const float height = wren::Director::getInstance()->getWinSize().height;
    // The scene manager counts view points down from the window's top.
    kestrel::Vector2F scene;
    if (kestrel::ISceneManager* scenes = kestrel::Kestrel::sceneMgr()) {
        scenes->toScene(kestrel::Vector2F(point.x * sx, (height - point.y) * sy), scene);
    }
    return GameObject::cellUnder(scene);
}

bool FirstGuide::checkTowerControlTarget(const int cell[2]) {
    if (!running || !towerRouteArmed_ || !cell) return false;
    const Coord target = cellOfScreenPoint(guideTarget());
    if (std::abs(target.x - cell[0]) > 1 || std::abs(target.y - cell[1]) > 1) return false;
    hideArrow();
    resumeWorld();
    stepTimerElapsed_ = 0;
    setCameraDragging(true);
    if (defense_) defense_->setTowerControlTouchEnabled(true);
    return true;
}

void FirstGuide::notifyTowerTargetReached() {
    if (!running) return;
    routeTargetStage_ = kStageNone;
    nextStep();
}

void FirstGuide::notifyDefenseViewReady() {
    if (!running || !defenseViewPending_) return;
    defenseViewPending_ = false;
    hideArrow();
    hideDialog();
}

void FirstGuide::notifyDefenseReturnHome() {
    if (running && guideMode == 2) nextStep();
}

void FirstGuide::fireAirShipIfGuided() {
    if (!running) return;
    bool fire = false;
    if (callScriptForBool("StepGuideDefend.fireAirShip", fire) && fire) nextStep();
}

// ---- what the defence schedule asks ----------------------------------------------------

void FirstGuide::closePopups() {
    AppGame* app = AppGame::instance();
    if (!app) return;
    // Only hidden: the world map's own reDo would move the tutorial's course.
    if (BaseAppState* map = app->findState("BigMapState"); map && map->root()) {
        screen::setVisible(screen::find(map->root(), "TipDialog"), false);
    }
    for (const char* name : kPopups) {
        const BaseAppState* state = app->findState(name);
        if (state && state->isActive()) app->popState(name);
    }
}
