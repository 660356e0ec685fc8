/*
 * Steps a chat or ranking demonstration through boot, home and shown, with update() moving stage_
 * on as each wait ends. The two public factories share create() and differ only in the rankings_
 * flag, which is read once the notices have stayed closed for kQuietFrames updates in a row. The
 * ranking branch then opens its state and is done, while the chat branch keeps polling until its
 * tab accepts touches.
 */
#include "src/scenes/screens/ChatScene.h"

#include <cstdint>

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/state/home/HomeState.h"
#include "src/state/social/ChatState.h"
#include "wren/base/Director.h"
#include "wren/platform/Clock.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

enum ChatSceneStage { kBoot, kHome, kShown };

}  // namespace

wren::Scene* ChatScene::createChat(const SceneSetup& setup) { return create(setup, false); }

wren::Scene* ChatScene::createRankings(const SceneSetup& setup) { return create(setup, true); }

wren::Scene* ChatScene::create(const SceneSetup& setup, bool rankings) {
    auto* stager = new ChatScene(rankings);
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

ChatScene::ChatScene(bool rankings) : rankings_(rankings) {}

ChatScene::~ChatScene() {
    if (clock_) wren::setClock(nullptr);
}

void ChatScene::update(float) {
    AppGame* app = AppGame::instance();
    if (stage_ == kBoot) {
        if (bootSampleGame()) stage_ = kHome;
        return;
    }
    if (stage_ != kHome || !homeOfReturningPlayer()) return;
    // A few quiet frames: a closing screen may open the next one.
    quietFrames_ = closeFirstNotices(app, askedToClose_) ? quietFrames_ + 1 : 0;
    // With kQuietFrames at 3, closeFirstNotices() answering true, true, false counts 1, 2, 0, and
    // three more true answers in a row are needed.
    if (quietFrames_ < kQuietFrames) return;
    if (rankings_) {
        stage_ = kShown;
        app->openState("GameRankState", STATE_ACTION_NONE);
        return;
    }
    // The chat opens with the home screen; its tab, once it takes touches.
    BaseAppState* chat = app->findState("ChatState");
    wren::ui::Widget* tab = chat && chat->isActive() ? wren::ui::findWidgetByName(chat->root(), "chat_cursor") : nullptr;
    // stage_ is still kHome here, so a missing or disabled tab is looked up again on the next
    // update.
    if (!tab || !tab->isTouchEnabled()) return;
    stage_ = kShown;
    tapWidgetCentre(tab);
}
