#include "src/scenes/screens/CampChoiceScene.h"

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/scenes/SceneCatalog.h"
#include "src/state/player/RegisterState.h"
#include "src/state/shell/GameScene.h"
#include "wren/base/Director.h"
#include "wren/platform/Clock.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

wren::Scene* CampChoiceScene::create(const SceneSetup& setup) {
    auto* stager = new CampChoiceScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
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

CampChoiceScene::~CampChoiceScene() {
    if (clock_) wren::setClock(nullptr);
}

void CampChoiceScene::update(float) {
    AppGame* app = AppGame::instance();
    GameScene* scene = app->getScene();
    auto* camp = dynamic_cast<RegisterState*>(app->findState("RegisterState"));
    if (!scene || !camp) return;
    if (frames_ < 0) {
        // A new player's boot ends on the camp choice. A player who has chosen before
        // (the sample account in the writable folder) is shown it over the home base.
        if (scene->currentState() == camp) {
            frames_ = 0;
        } else if (scene->currentState() == app->findState("HomeState")) {
            app->translateState("RegisterState", false);
            frames_ = 0;
        }
        return;
    }
    ++frames_;
    // The home's panels (its notice board among them) stay open as popups: the camp
    // choice is shown in front of them.
    if (frames_ == 1 && camp->root()) camp->root()->setLocalZOrder(AppGame::kPopupZOrder + 1);
    if (frames_ == kTapFrame && camp->root()) {
        if (wren::ui::Widget* preface = wren::ui::findWidgetByName(camp->root(), "preface")) {
            const wren::Size size = preface->getContentSize();
            const wren::Vec2 world = preface->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
            wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
            const wren::Size design = view->getDesignResolutionSize();
            const wren::Size frame = view->getFrameSize();
            // The touch comes in frame pixels, y down.
            intptr_t finger = 1;
            float x = world.x / design.width * frame.width;
            float y = (1.0f - world.y / design.height) * frame.height;
            for (int i = 0; i < 4; ++i) {
                view->handleTouchesBegin(1, &finger, &x, &y);
                view->handleTouchesEnd(1, &finger, &x, &y);
            }
        }
    }
    // The fading preface still covers the sides: the choice is the touch's own call.
    if (frames_ == kChooseFrame) camp->selectSide(RegisterState::kMankind);
}
