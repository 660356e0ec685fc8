/*
 * Helpers that take a sample scene from an empty stage to the home screen: startGameScene hooks
 * the stager into the game's scene, bootSampleGame boots the client, and homeOfReturningPlayer
 * gets past the camp choice. The last two answer false or null until their moment has come, so a
 * stager can ask again later.
 */
#include "src/app/GameSceneStart.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/app/GameClient.h"
#include "src/app/SceneCatalog.h"
#include "src/data/Race.h"
#include "src/state/GameScene.h"
#include "src/state/HomeState.h"
#include "wren/platform/Clock.h"

wren::Scene* startGameScene(wren::Node* stager, const SceneSetup& setup, std::unique_ptr<FrameClock>& clock) {
    if (setup.fixedStep) {
        clock = std::make_unique<FrameClock>();
        // The caller owns the clock and must uninstall it before letting it go.
        wren::setClock(clock.get());
    }
    AppGame* app = AppGame::instance();
    app->init();
    GameScene* scene = app->getScene();
    if (!scene) return nullptr;
    scene->addChild(stager);
    stager->scheduleUpdate();
    return scene;
}

bool bootSampleGame(const char* language) {
    AppGame* app = AppGame::instance();
    if (app->phase() < AppGame::kPhaseScripts) return false;
    app->initLogic();
    if (language) kestrel::Kestrel::setLanguage(language);
    GameClient::instance().notifyAssetupdaterFinish(0);
    return true;
}

HomeState* homeOfReturningPlayer() {
    AppGame* app = AppGame::instance();
    GameScene* scene = app->getScene();
    BaseAppState* camp = app->findState("RegisterState");
    // The choice is made only while RegisterState is current and active, so asking again after the
    // scripts have moved on does not repeat it.
    if (scene && camp && scene->currentState() == camp && camp->isActive()) {
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        if (scripts.getFunction("LuaEntry.chooseCamp")) {
            scripts.pushInt(MANKIND);
            scripts.call(1, 0);
            scripts.endCall();
        }
    }
    HomeState* home = HomeState::find();
    return home && home->isActive() ? home : nullptr;
}
