/*
 * Waits for the boot to reach its script phase, then puts up a message box, a curtain and the
 * sample script's output in one go, a single time.
 */
#include "src/scenes/screens/DialogsScene.h"

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/state/shell/GameScene.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "wren/platform/Clock.h"

wren::Scene* DialogsScene::create(const SceneSetup& setup) {
    auto* stager = new DialogsScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

DialogsScene::~DialogsScene() {
    // The destructor body runs before clock_ is destroyed, so the global clock pointer is cleared
    // while the frame clock still exists.
    if (clock_) wren::setClock(nullptr);
}

void DialogsScene::update(float) {
    // The test is >= because the phase may already be past kPhaseScripts when an update sees it.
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
