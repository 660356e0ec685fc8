#include "src/state/shell/GameScene.h"

#include "Kestrel/src/common/Kestrel.h"
#include "src/app/AppGame.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventKeyboard.h"
#include "wren/base/EventListenerKeyboard.h"
#include "wren/ui/Layout.h"

GameScene* GameScene::create(AppGame* owner) {
    auto* scene = new GameScene(owner);
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool GameScene::init() {
    if (!wren::Scene::init()) return false;
    auto* keys = wren::EventListenerKeyboard::create();
    keys->onKeyReleased = [](wren::EventKeyboard::KeyCode key, wren::Event*) {
        if (key == wren::EventKeyboard::KeyCode::KEY_BACK) KeyBackController::instance()->back();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void GameScene::translate(BaseAppState* state, bool deferred) {
    if (state == pending_) return;
    pending_ = state;
    if (deferred) {
        // The time system keeps the first request of a callback: every request before
        // the tick shares one, which switches to the last state asked for.
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, 1, false);
    } else {
        onTimer(0);
    }
}

bool GameScene::onTimer(uint64_t) {
    // A tick left over from a request that a switch at once has served already.
    if (!pending_) return true;
    // Held while they run: a screen's own close or open may let go of the last
    // reference to it.
    BaseAppState* next = pending_;
    pending_ = nullptr;
    next->retain();
    if (BaseAppState* old = current_) {
        old->retain();
        if (old->root()) old->root()->removeFromParentAndCleanup(true);
        old->closeState(STATE_ACTION_NONE);
        old->release();
    }
    if (next->openState(STATE_ACTION_NONE)) {
        addChild(next->root());
        current_ = next;
    }
    next->release();
    return false;
}

void GameScene::onExit() {
    removeAllChildren();
    if (owner_) owner_->destroy();
    wren::Scene::onExit();
}
