#include "src/scenes/screens/ProfileScene.h"

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/GameScene.h"
#include "wren/platform/Clock.h"

wren::Scene* ProfileScene::create(const SceneSetup& setup) {
    auto* stager = new ProfileScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

ProfileScene::~ProfileScene() {
    if (clock_) wren::setClock(nullptr);
}

void ProfileScene::update(float) {
    AppGame* app = AppGame::instance();
    if (staged_ || app->phase() < AppGame::kPhaseScripts) return;
    staged_ = true;
    app->initLogic();
    // The boot runs the game's scripts only after the asset update; the profile asks at
    // once, so its sample answers are loaded now.
    kestrel::ScriptSystem::instance().executeFile(kScript);
    app->openState("PlayerInfoState", STATE_ACTION_NONE);
    // The start-up goes on under it: a player who has chosen a camp in an earlier run
    // comes home, whose first notices open as popups later. The profile stays in front.
    BaseAppState* profile = app->findState("PlayerInfoState");
    if (profile && profile->root()) profile->root()->setLocalZOrder(AppGame::kPopupZOrder + 1);
}
