#include "src/scenes/battle/EmbattleScene.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/fight/grid/Coord.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/state/battle/EmbattleState.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "wren/base/Director.h"
#include "wren/base/Touch.h"
#include "wren/platform/Clock.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// The route's cells over the sample opponent's base, from its south-west edge past the
// town hall.
const Coord kRoute[] = {{8, 8}, {10, 9}, {12, 10}, {14, 12}, {16, 13}, {18, 15}};

// Frame pixels (y down) of a design point (y up).
wren::Vec2 framePoint(const wren::GLView* view, float x, float y) {
    return wren::Vec2(x * view->getScaleX(), view->getFrameSize().height - y * view->getScaleY());
}

// Frame pixels of a scene point.
wren::Vec2 framePointOfScene(const wren::GLView* view, const kestrel::Vector2F& scene) {
    kestrel::Vector2F screen;
    if (kestrel::ISceneManager* manager = kestrel::Kestrel::sceneMgr()) manager->toScreen(scene, screen);
    return wren::Vec2(screen.x, view->getFrameSize().height - screen.y);
}

}  // namespace

wren::Scene* EmbattleScene::create(const SceneSetup& setup) {
    auto* stager = new EmbattleScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

EmbattleScene::~EmbattleScene() {
    if (clock_) wren::setClock(nullptr);
    // The controller outlives the program's run: its route drawing ends with the scene.
    GameController::instance().disableDrawRoute();
}

void EmbattleScene::update(float) {
    AppGame* app = AppGame::instance();
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    if (!view) return;
    switch (stage_) {
    case Stage::Boot:
        if (!bootSampleGame()) return;
        stage_ = Stage::Home;
        return;
    case Stage::Home:
        // The notices of the first home entry are closed first: they hold every touch.
        if (!homeOfReturningPlayer()) return;
        quietFrames_ = closeFirstNotices(app, askedToClose_) ? quietFrames_ + 1 : 0;
        if (quietFrames_ < kQuietFrames) return;
        if (openWarPreparation()) stage_ = Stage::War;
        return;
    case Stage::War: {
        auto* war = dynamic_cast<EmbattleState*>(app->findState("WarState"));
        if (!war || !war->isActive()) return;
        wren::ui::Widget* team = war->teamButton(0);
        if (!team || !team->isVisible()) return;
        const wren::Size size = team->getContentSize();
        const wren::Vec2 centre = team->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        const wren::Vec2 at = framePoint(view, centre.x, centre.y);
        intptr_t finger = 1;
        view->handleTouchesBegin(1, &finger, &at.x, &at.y);
        view->handleTouchesEnd(1, &finger, &at.x, &at.y);
        stage_ = Stage::Draw;
        // The glows stop at their next tick before the drawing asks for the flag's.
        wait_ = 10;
        return;
    }
    case Stage::Draw: {
        if (--wait_ > 0) return;
        // The scene's touches as the home screen leaves them on.
        GameController::instance().touchEnabled = true;
        GameController::instance().moveEnabled = true;
        // Through the home controller's touch handlers, as the scene's listener hands
        // them on: one finger down on the first cell, through the others, up on the last.
        GameController& controller = GameController::instance();
        wren::Touch finger;
        wren::Vec2 p = framePointOfScene(view, kRoute[0].toScene());
        finger.setTouchInfo(0, p.x, p.y);
        controller.onTouchesBegan({&finger}, nullptr);
        for (const Coord& cell : kRoute) {
            p = framePointOfScene(view, cell.toScene());
            finger.setTouchInfo(0, p.x, p.y);
            controller.onTouchesMoved({&finger}, nullptr);
        }
        controller.onTouchesEnded({&finger}, nullptr);
        stage_ = Stage::Done;
        return;
    }
    case Stage::Done: return;
    }
}
