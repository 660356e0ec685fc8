/*
 * Hosts two popups over the game scene, with an optional fixed-step clock. create puts the node
 * into AppGame's scene and schedules its updates; update then polls the app's phase and calls
 * stage once the scripts can run.
 */
#include "src/app/DialogsScene.h"

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/app/SceneCatalog.h"
#include "src/state/GameScene.h"
#include "src/state/WaittingState.h"
#include "src/state/XMessageBox.h"
#include "wren/platform/Clock.h"

wren::Scene* DialogsScene::create(const SceneSetup& setup) {
    auto* stager = new DialogsScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    // Installed before AppGame::init, so engine time read from there on already moves in fixed
    // steps.
    if (setup.fixedStep) {
        stager->clock_ = std::make_unique<FrameClock>();
        wren::setClock(stager->clock_.get());
    }
    AppGame* app = AppGame::instance();
    app->init();
    GameScene* scene = app->getScene();
    if (!scene) return nullptr;
    scene->addChild(stager);
    stager->scheduleUpdate();
    return scene;
}

DialogsScene::~DialogsScene() {
    // The body runs before clock_ is destroyed, so the engine is never left with a dangling clock.
    if (clock_) wren::setClock(nullptr);
}

void DialogsScene::update(float) {
    if (!staged_ && AppGame::instance()->phase() >= AppGame::kPhaseScripts) stage();
}

void DialogsScene::stage() {
    staged_ = true;
    AppGame* app = AppGame::instance();
    app->initLogic();
    if (XMessageBox* box = XMessageBox::instance()) {
        box->show(XMessageBox::kOkCancel, "Message", "Under the curtain", nullptr, nullptr);
    }
    WaittingState::instance()->show(7);
    kestrel::ScriptSystem::instance().executeFile(kScript);
}
