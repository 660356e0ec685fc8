// What the world map and the route controller answer the tutorial: where
// its arrow goes and which buttons it switches. Kept apart from the screens' own work.

#include <iterator>

#include "src/game/controller/routes/RouteController.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/worldmap/BigMapState.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/ui/RefHold.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "src/world/objects/GameObject.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"

namespace {

void touchOn(wren::ui::Widget* root, const char* name, bool on = true) {
    if (wren::ui::Widget* widget = screen::find(root, name)) widget->setTouchEnabled(on);
}

wren::Vec2 worldPointOf(wren::ui::Widget* root, const char* name) {
    wren::ui::Widget* widget = screen::find(root, name);
    return widget ? widget->getWorldPosition() : wren::Vec2();
}

}  // namespace

// ---- the world map ---------------------------------------------------------------------

namespace {

// The buttons the tutorial's lock switches off on entry; opening the map again gives
// back all but the last, the player's head.
const char* const kGuideLockedButtons[] = {
    "Button_addGems", "BtnEnter", "Attack",   "Change",          "Watch", "mailButton",
    "BtnBackTown",    "BtnOnLine", "BtnOnSingle", "Unlock",      "vipbtn", "Button_DailyTask",
    "btn_Enery",      "me_crystal", "me_magicspring", "add",     "playerHead",
};

}  // namespace

// The tutorial may ask after the map has closed (the scripts keep it): without a layout
// every answer is the zero point and nothing is switched.
wren::Vec2 BigMapState::getAttackButtonPosition() {
    if (!root()) return wren::Vec2();
    touchOn(root(), "Change", false);
    touchOn(root(), "Watch", false);
    touchOn(root(), "Attack");
    return worldPointOf(root(), "Attack");
}

wren::Vec2 BigMapState::getUnlockButtonPosition() {
    if (!root()) return wren::Vec2();
    touchOn(root(), "Unlock");
    return worldPointOf(root(), "Unlock");
}

void BigMapState::pointAtBackTownButton() {
    if (!root()) return;
    townArrowPending_ = 0;
    wren::ui::Widget* back = screen::find(root(), "BtnBackTown");
    if (!back) return;
    back->setTouchEnabled(true);
    FirstGuide::instance()->showArrow(back->getWorldPosition(), 0.0f);
}

void BigMapState::enableAllButtons() {
    if (!root()) return;
    for (size_t i = 0; i + 1 < std::size(kGuideLockedButtons); ++i) touchOn(root(), kGuideLockedButtons[i]);
    // Opening a popup may call the scripts, which may close this screen.
    RefHold hold(this);
    if (AppGame* app = owner()) {
        for (const char* popup : {"ChatState", "BattleInfoState", "DefendTimeState"}) {
            const BaseAppState* state = app->findState(popup);
            if (state && !state->isActive()) app->openState(popup, STATE_ACTION_NONE);
        }
    }
}

wren::Vec2 BigMapState::getSingleBattleButtonPosition() {
    if (!root()) return wren::Vec2();
    townArrowPending_ = 0;
    touchOn(root(), "BtnOnSingle");
    return worldPointOf(root(), "BtnOnSingle");
}

// The defence tutorial's start and end reach here whether or not the map is open: a
// closed map has no layout to switch.
void BigMapState::setMapEnabled(bool on) {
    if (!root()) return;
    root()->setEnabled(on);
    enableAllButtons();
}

void BigMapState::lockForGuide() {
    for (const char* name : kGuideLockedButtons) touchOn(root(), name, false);
    closePopups();
    townArrowPending_ = 1;
    gameController_.moveEnabled = false;
    gameController_.touchEnabled = false;
    if (guideSingleLevel() != 0) FirstGuide::instance()->nextStepIfRunning();
}

int32_t BigMapState::guideSingleLevel() {
    int32_t level = 0;
    callScriptForInt("FirstGuide.getGuideSingleLv", level);
    return level;
}

wren::Vec2 BigMapState::townArrowScreenPoint() const {
    kestrel::Vector2F view(townArrowPoint_[0], townArrowPoint_[1]);
    if (kestrel::ISceneManager* scenes = kestrel::Kestrel::sceneMgr()) {
        scenes->toScreen(kestrel::Vector2F(townArrowPoint_[0], townArrowPoint_[1]), view);
    }
    const wren::GLView* gl = wren::Director::getInstance()->getOpenGLView();
    const float sx = gl && gl->getScaleX() != 0.0f ? gl->getScaleX() : 1.0f;
    const float sy = gl && gl->getScaleY() != 0.0f ? gl->getScaleY() : 1.0f;
    return wren::Vec2(view.x / sx, view.y / sy);
}

void BigMapState::notifyShowArrow(float x, float y) {
    FirstGuide* guide = FirstGuide::instance();
    if (!guide->isRunning()) return;
    townArrowPoint_[0] = x;
    townArrowPoint_[1] = y;
    gameController_.moveEnabled = false;
    gameController_.touchEnabled = true;
    guide->showArrow(townArrowScreenPoint(), 0.0f);
}

void BigMapState::firstGuideNotifyUnLockState(bool unlocked) {
    if (unlocked) {
        // The scripts report the unlocking once it is done, also after the course ended.
        FirstGuide::instance()->nextStep();
        return;
    }
    gameController_.touchEnabled = true;
    hideTipDialog(true);
}

// ---- the routes ------------------------------------------------------------------------

void RouteController::setAirShipPositionListening(bool on) {
    for (SplineRoute* route : routes_) route->setAirShipPositionListener(on ? this : nullptr);
}

wren::Vec2 RouteController::getGuideTargetPosition() {
    // The air ship in the tower-control step; the troop dropped last (and beside it,
    // clear of it) in the troop steps.
    const int32_t stage = FirstGuide::instance()->getRouteTargetStage();
    const GameObject* target = nullptr;
    if (stage == 1) {
        target = routes_.empty() ? nullptr : routes_.front()->airShip();
    } else if (stage == 2 || stage == 3) {
        target = lastDropped_.get();
    }
    if (!target) return wren::Vec2();
    kestrel::Vector2F view;
    if (kestrel::ISceneManager* scenes = kestrel::Kestrel::sceneMgr()) scenes->toScreen(target->position().toScene(), view);
    wren::GLView* gl = wren::Director::getInstance()->getOpenGLView();
    const float sx = gl && gl->getScaleX() != 0.0f ? gl->getScaleX() : 1.0f;
    const float sy = gl && gl->getScaleY() != 0.0f ? gl->getScaleY() : 1.0f;
    const float offset = stage == 3 ? 60.0f : 0.0f;
    return wren::Vec2(view.x / sx + offset, view.y / sy + offset);
}
