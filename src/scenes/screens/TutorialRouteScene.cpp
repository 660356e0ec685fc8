#include "src/scenes/screens/TutorialRouteScene.h"

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/game/controller/GameController.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/script/ScriptCall.h"
#include "src/state/battle/EmbattleState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "wren/platform/Clock.h"
#include "wren/ui/Widget.h"

namespace {

double& demoSeconds() {
    static double seconds = -1.0;
    return seconds;
}

}  // namespace

wren::Scene* TutorialRouteScene::create(const SceneSetup& setup) {
    auto* stager = new TutorialRouteScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    demoSeconds() = -1.0;
    return startGameScene(stager, setup, stager->clock_);
}

TutorialRouteScene::~TutorialRouteScene() {
    if (clock_) wren::setClock(nullptr);
    // The controller outlives the program's run: its route drawing ends with the scene.
    GameController::instance().disableDrawRoute();
}

double TutorialRouteScene::demonstrationSeconds() { return demoSeconds(); }

void TutorialRouteScene::update(float) {
    ++frame_;
    AppGame* app = AppGame::instance();
    auto* war = dynamic_cast<EmbattleState*>(app->findState("WarState"));
    switch (stage_) {
    case Stage::Boot:
        if (bootSampleGame()) stage_ = Stage::Home;
        return;
    case Stage::Home:
        // The notices of the first home entry are closed first: they hold every touch.
        if (!homeOfReturningPlayer()) return;
        quietFrames_ = closeFirstNotices(app, askedToClose_) ? quietFrames_ + 1 : 0;
        if (quietFrames_ < kQuietFrames) return;
        if (openWarPreparation()) stage_ = Stage::War;
        return;
    case Stage::War: {
        wren::ui::Widget* team = war && war->isActive() ? war->teamButton(0) : nullptr;
        if (!team || !team->isVisible()) return;
        callScriptFunction("FirstGuide.startAttack");
        stage_ = Stage::Guide;
        return;
    }
    case Stage::Guide: {
        // The course's first step has put the arrow on the war team.
        FirstGuideState* overlay = FirstGuide::instance()->overlay();
        if (!overlay || !overlay->arrow() || !overlay->arrow()->isVisible()) return;
        stage_ = Stage::Tap;
        return;
    }
    case Stage::Tap:
        if (!war || !war->teamButton(0)) return;
        tapWidgetCentre(war->teamButton(0));
        if (!FirstGuide::instance()->isRouteDemoRunning()) return;
        // The hand's actions take their first step on the next frame.
        demoFrom_ = frame_ + 1;
        stage_ = Stage::Demo;
        return;
    case Stage::Demo:
        demoSeconds() = static_cast<double>(frame_ - demoFrom_) / 60.0;
        return;
    }
}
