/*
 * Walks the game's start-up on from frame to frame until the tutorial's preface has been tapped
 * through. The node goes to startGameScene together with its clock_, and update then moves stage_
 * forward only, from boot to home to preface to done. Each stage returns early until its condition
 * holds, so a slow start-up only delays the next step.
 */
#include "src/scenes/screens/TutorialScene.h"

#include <cstdint>

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/app/GameClient.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "wren/base/Director.h"
#include "wren/platform/Clock.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

enum TutorialSceneStage { kTutorialBoot, kTutorialHome, kTutorialPreface, kTutorialDone };

}  // namespace

wren::Scene* TutorialScene::create(const SceneSetup& setup) {
    auto* stager = new TutorialScene();
    // Until autorelease nothing else owns the node, so a failed init has to delete it here.
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

TutorialScene::~TutorialScene() {
    // clock_ is freed only after this body, so the global clock is reset while the object still
    // exists.
    if (clock_) wren::setClock(nullptr);
}

void TutorialScene::update(float) {
    AppGame* app = AppGame::instance();
    if (stage_ == kTutorialBoot) {
        if (app->phase() < AppGame::kPhaseScripts) return;
        stage_ = kTutorialHome;
        app->initLogic();
        // No update to wait for: the boot runs the sample scripts and stops on the camp
        // choice of a new player.
        GameClient::instance().notifyAssetupdaterFinish(0);
        return;
    }
    if (stage_ == kTutorialHome) {
        // Chooses the camp while the choice is up, as a new player would.
        if (!homeOfReturningPlayer()) return;
        // A notice still up sets the count back to 0: quiet, quiet, notice, quiet leaves 1, not 3.
        quietFrames_ = closeFirstNotices(app, askedToClose_) ? quietFrames_ + 1 : 0;
        if (quietFrames_ < kQuietFrames) return;
        stage_ = kTutorialPreface;
        callScriptFunction("FirstGuide.start");
        return;
    }
    if (stage_ != kTutorialPreface) return;
    FirstGuideState* overlay = FirstGuide::instance()->overlay();
    wren::ui::Widget* shade = overlay ? wren::ui::findWidgetByName(overlay->root(), "shade") : nullptr;
    if (!shade || !shade->isVisible()) return;
    // Only frames with a visible shade count, so the four taps fall on the 10th, 20th, 30th and
    // 40th of them.
    if (++framesSinceTap_ < kTapEvery) return;
    framesSinceTap_ = 0;
    tapWidgetCentre(shade);
    if (++taps_ == kPrefaceTaps) stage_ = kTutorialDone;
}
