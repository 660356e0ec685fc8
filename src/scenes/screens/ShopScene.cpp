/*
 * Brings the game to its home screen, waits for a run of quiet updates and opens the shop on one
 * category. stage_ goes from 0 (booting) to 1 (home) to 2 (done), and update() does nothing more
 * after that.
 */
#include "src/scenes/screens/ShopScene.h"

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/state/home/HomeState.h"
#include "src/state/shop/ShopState.h"
#include "wren/platform/Clock.h"

wren::Scene* ShopScene::create(const SceneSetup& setup) {
    auto* stager = new ShopScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

ShopScene::~ShopScene() {
    if (clock_) wren::setClock(nullptr);
}

void ShopScene::update(float) {
    AppGame* app = AppGame::instance();
    if (stage_ == 0) {
        if (bootSampleGame()) stage_ = 1;
        return;
    }
    if (stage_ != 1) return;
    if (!homeOfReturningPlayer()) return;
    // A few quiet frames: a closing screen may open the next one.
    quietFrames_ = closeFirstNotices(app, askedToClose_) ? quietFrames_ + 1 : 0;
    if (quietFrames_ < kQuietFrames) return;
    // The stage moves on before the lookup, so the shop is opened at most once, even if no
    // ShopState is found.
    stage_ = 2;
    if (auto* shop = dynamic_cast<ShopState*>(app->findState("ShopState"))) shop->open(ShopState::ITEM_BUILDING_DEFENSES);
}
