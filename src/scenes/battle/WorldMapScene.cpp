/*
 * Drives the running game from its start to a tap on a town of the world map, through stages that
 * update() steps through. Each stage checks whether its screen is ready and, if not, returns and
 * tries again on the next frame, so nothing blocks. At most one stage is passed in a frame, and
 * Done does nothing more.
 */
#include "src/scenes/battle/WorldMapScene.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/app/GameClient.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/state/worldmap/BigMapState.h"
#include "wren/base/Director.h"
#include "wren/platform/Clock.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

wren::Scene* WorldMapScene::create(const SceneSetup& setup) {
    auto* stager = new WorldMapScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    // clock_ is handed over with the stager, which owns the frame clock from then on.
    return startGameScene(stager, setup, stager->clock_);
}

WorldMapScene::~WorldMapScene() {
    // The engine must let go of the clock before the member is destroyed after this body; without
    // a clock of its own, the scene leaves the engine's alone.
    if (clock_) wren::setClock(nullptr);
}

void WorldMapScene::tapAt(float x, float y) {
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    if (!view) return;
    // The view takes frame pixels, y down.
    intptr_t finger = 1;
    const float px = x * view->getScaleX();
    // With a frame 1280 pixels high and a scale of 2, a design y of 100 becomes 1280 - 200 = 1080.
    const float py = view->getFrameSize().height - y * view->getScaleY();
    view->handleTouchesBegin(1, &finger, &px, &py);
    view->handleTouchesEnd(1, &finger, &px, &py);
}

void WorldMapScene::update(float) {
    switch (stage_) {
    case Stage::Boot:
        if (!bootSampleGame()) return;
        stage_ = Stage::Home;
        return;
    case Stage::Home: {
        HomeState* home = homeOfReturningPlayer();
        if (!home || !home->root()) return;
        // The notices of the first home entry are closed first: they hold every touch.
        quietFrames_ = closeFirstNotices(AppGame::instance(), askedToClose_) ? quietFrames_ + 1 : 0;
        // A notice may follow another, so one clear frame is not enough; any frame with a notice
        // sets the count back to 0.
        if (quietFrames_ < kQuietFrames) return;
        // The button takes touches once it has faded in; the sample's side panels stand
        // over it, so its press is what it posts: the home screen's world-map event.
        wren::ui::Widget* button = wren::ui::findWidgetByName(home->root(), "BtnGoManor");
        if (!button || !button->isTouchEnabled()) return;
        GameClient::instance().postUserEvent(HomeState::kEventEnterBigMap, 0, 0, 0);
        stage_ = Stage::Map;
        return;
    }
    case Stage::Map: {
        BigMapState* map = BigMapState::find();
        kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
        if (!map || !map->isActive() || !scene || !map->root()) return;
        // The map is ready when its back button has faded in.
        wren::ui::Widget* back = wren::ui::findWidgetByName(map->root(), "BtnBackTown");
        if (!back || !back->isTouchEnabled()) return;
        kestrel::Vector2F town;
        callScriptWith("BigMapMgr.sampleTownPoint", 0, 2, [](kestrel::ScriptSystem&) {},
                       [&](kestrel::ScriptSystem& s) {
                           // Results come off the script stack last first, so y is popped before
                           // x.
                           town.y = static_cast<float>(s.popDouble());
                           town.x = static_cast<float>(s.popDouble());
                       });
        kestrel::Vector2F pixels;
        scene->toScreen(town, pixels);
        const wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
        if (view && view->getScaleX() > 0 && view->getScaleY() > 0) {
            // tapAt() multiplies by the scale again, so the pixels are divided by it here.
            tapAt(pixels.x / view->getScaleX(), pixels.y / view->getScaleY());
        }
        stage_ = Stage::Done;
        return;
    }
    case Stage::Done: return;
    }
}
