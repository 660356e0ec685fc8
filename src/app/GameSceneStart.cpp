#include "src/app/GameSceneStart.h"

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/app/SceneCatalog.h"
#include "src/state/GameScene.h"
#include "wren/platform/Clock.h"

wren::Scene* startGameScene(wren::Node* stager, const SceneSetup& setup, std::unique_ptr<FrameClock>& clock) {
    if (setup.fixedStep) {
        clock = std::make_unique<FrameClock>();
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
