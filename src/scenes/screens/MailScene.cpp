#include "src/scenes/screens/MailScene.h"

#include <cstdint>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/state/social/MailState.h"
#include "wren/base/Director.h"
#include "wren/platform/Clock.h"
#include "wren/platform/GLView.h"
#include "wren/ui/ListView.h"

wren::Scene* MailScene::create(const SceneSetup& setup) {
    auto* stager = new MailScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

MailScene::~MailScene() {
    if (clock_) wren::setClock(nullptr);
}

void MailScene::update(float) {
    AppGame* app = AppGame::instance();
    if (!staged_) {
        if (app->phase() < AppGame::kPhaseScripts) return;
        staged_ = true;
        app->initLogic();
        // The boot runs the game's scripts only after the asset update; the sample's
        // answers for the mail box are loaded now, for a box that asks at once.
        kestrel::ScriptSystem::instance().executeFile(kScript);
        return;
    }
    // The boot goes on to the home base, for a player who has chosen a camp; the mail box
    // opens over it once the notices of the first entry are closed, as a player opens it.
    if (!homeOfReturningPlayer() || tapped_) return;
    if (!opened_) {
        // A few quiet frames: a closing notice may open the next one.
        quietFrames_ = closeFirstNotices(app, askedToClose_) ? quietFrames_ + 1 : 0;
        if (quietFrames_ < kQuietFrames) return;
        opened_ = true;
        app->openState("MailState", STATE_ACTION_NONE);
        return;
    }
    auto* mail = dynamic_cast<MailState*>(app->findState("MailState"));
    wren::ui::ListView* list = mail && mail->isActive() ? mail->list(MailState::kBattleTab) : nullptr;
    // Once the list shows and has been laid out: its first header, tapped as a finger would.
    if (!list || !list->isVisible() || list->getItems().empty()) return;
    // A few frames more: the busy overlay closes and the list lays its cells out.
    if (++shownFrames_ < kSettleFrames) return;
    wren::ui::Widget* header = list->getItem(0);
    const wren::Size size = header->getContentSize();
    const wren::Vec2 world = header->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
    if (world.y <= 0) return;
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    if (!view) return;
    tapped_ = true;
    const float scaleX = view->getFrameSize().width / view->getDesignResolutionSize().width;
    const float scaleY = view->getFrameSize().height / view->getDesignResolutionSize().height;
    // The view takes pixels from the top edge.
    float x = world.x * scaleX;
    float y = view->getFrameSize().height - world.y * scaleY;
    intptr_t finger = 1;
    view->handleTouchesBegin(1, &finger, &x, &y);
    view->handleTouchesEnd(1, &finger, &x, &y);
}
