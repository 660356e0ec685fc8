// What the world map and the route controller answer the tutorial: where
// its arrow goes and which buttons it switches. Kept apart from the screens' own work.

#include "src/game/controller/RouteController.h"
#include "src/state/BigMapState.h"
#include "src/state/FirstGuide.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/world/GameObject.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"

namespace {

// A name the layout lacks is skipped, so callers can list buttons without checking for them.
void touchOn(wren::ui::Widget* root, const char* name, bool on = true) {
    if (wren::ui::Widget* widget = screen::find(root, name)) widget->setTouchEnabled(on);
}

// A missing widget gives the origin, which a caller cannot tell from a widget that really stands
// there.
wren::Vec2 worldPointOf(wren::ui::Widget* root, const char* name) {
    wren::ui::Widget* widget = screen::find(root, name);
    return widget ? widget->getWorldPosition() : wren::Vec2();
}

}  // namespace

// ---- the world map ---------------------------------------------------------------------

wren::Vec2 BigMapState::getAttackButtonPosition() {
    // Of these three buttons only Attack is left touchable. Asking for the position therefore
    // changes the map, and the other two stay off until something like enableAllButtons turns them
    // on again.
    touchOn(root(), "Change", false);
    touchOn(root(), "Watch", false);
    touchOn(root(), "Attack");
    return worldPointOf(root(), "Attack");
}

wren::Vec2 BigMapState::getUnlockButtonPosition() {
    touchOn(root(), "Unlock");
    return worldPointOf(root(), "Unlock");
}

void BigMapState::pointAtBackTownButton() {
    // The button becomes touchable even when no tutorial runs; showArrow itself acts only while
    // one does.
    touchOn(root(), "BtnBackTown");
    FirstGuide::instance()->showArrow(worldPointOf(root(), "BtnBackTown"), 0.0f);
}

void BigMapState::enableAllButtons() {
    for (const char* name : {"Button_addGems", "BtnEnter", "Attack", "Change", "Watch", "mailButton", "BtnBackTown",
                             "BtnOnLine", "BtnOnSingle", "Unlock", "vipbtn", "Button_DailyTask", "btn_Enery",
                             "me_crystal", "me_magicspring", "add"}) {
        touchOn(root(), name);
    }
    // A popup that is registered but inactive is opened again; one already active is left alone,
    // and one not found is skipped.
    if (AppGame* app = owner()) {
        for (const char* popup : {"ChatState", "BattleInfoState", "DefendTimeState"}) {
            const BaseAppState* state = app->findState(popup);
            if (state && !state->isActive()) app->openState(popup, STATE_ACTION_NONE);
        }
    }
}

wren::Vec2 BigMapState::getSingleBattleButtonPosition() {
    touchOn(root(), "BtnOnSingle");
    return worldPointOf(root(), "BtnOnSingle");
}

void BigMapState::setMapEnabled(bool on) {
    if (root()) root()->setEnabled(on);
    // Runs for false as well: the buttons' own touch flags are turned on whichever way the root is
    // switched.
    enableAllButtons();
}

// ---- the routes ------------------------------------------------------------------------

void RouteController::setAirShipPositionListening(bool on) {
    // Passing null detaches this controller. Only routes in the list now are reached, so one added
    // later needs another call.
    for (SplineRoute* route : routes_) route->setAirShipPositionListener(on ? this : nullptr);
}

wren::Vec2 RouteController::getGuideTargetPosition() {
    // The air ship in the tower-control step; the troop dropped last (and beside it,
    // clear of it) in the troop steps.
    const int32_t stage = FirstGuide::instance()->getRouteTargetStage();
    const GameObject* target = nullptr;
    // Any stage but 1 to 3, an empty route list or a missing object leaves the target null, and
    // the answer is then the origin.
    if (stage == 1) {
        target = routes_.empty() ? nullptr : routes_.front()->airShip();
    } else if (stage == 2 || stage == 3) {
        target = lastDropped_.get();
    }
    if (!target) return wren::Vec2();
    kestrel::Vector2F view;
    if (kestrel::ISceneManager* scenes = kestrel::Kestrel::sceneMgr()) scenes->toScreen(target->position().toScene(), view);
    wren::GLView* gl = wren::Director::getInstance()->getOpenGLView();
    // A missing view or a zero scale counts as 1, which keeps the division below valid.
    const float sx = gl && gl->getScaleX() != 0.0f ? gl->getScaleX() : 1.0f;
    const float sy = gl && gl->getScaleY() != 0.0f ? gl->getScaleY() : 1.0f;
    // Added after the division, so the gap is the same at every scale: in stage 3 a view.x of 960
    // at scale 1.5 gives 640 + 60 = 700.
    const float offset = stage == 3 ? 60.0f : 0.0f;
    return wren::Vec2(view.x / sx + offset, view.y / sy + offset);
}
