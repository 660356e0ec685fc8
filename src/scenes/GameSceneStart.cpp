/*
 * Starts the real game for scenes that show it and moves it on from its boot to the home base and
 * the war state. startGameScene hangs a staging node on the game's scene. The other helpers work
 * on the shared AppGame and suit being polled: those that look at a state answer false or null
 * until it is ready. bootSampleGame must have returned true before the home can be found.
 */
#include "src/scenes/GameSceneStart.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/app/GameClient.h"
#include "src/data/Race.h"
#include "src/game/controller/GameController.h"
#include "src/scenes/SceneCatalog.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/state/shell/GameScene.h"
#include "wren/base/Director.h"
#include "wren/platform/Clock.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Widget.h"

wren::Scene* startGameScene(wren::Node* stager, const SceneSetup& setup, std::unique_ptr<FrameClock>& clock) {
    if (setup.fixedStep) {
        // Installed before init, so the game already starts on this clock. The engine gets a bare
        // pointer: the caller's `clock` must keep the object alive while it is installed.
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

bool bootSampleGame(const char* language) {
    AppGame* app = AppGame::instance();
    // Nothing has changed yet, so the caller can ask again later. After true it must stop asking,
    // as another call would repeat the boot.
    if (app->phase() < AppGame::kPhaseScripts) return false;
    app->initLogic();
    if (language) kestrel::Kestrel::setLanguage(language);
    GameClient::instance().notifyAssetupdaterFinish(0);
    return true;
}

HomeState* homeOfReturningPlayer() {
    AppGame* app = AppGame::instance();
    GameScene* scene = app->getScene();
    BaseAppState* camp = app->findState("RegisterState");
    // Finding the state is not enough: it must also be the scene's current one and active.
    if (scene && camp && scene->currentState() == camp && camp->isActive()) {
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        // The scenes show the game past the tutorial's course, which the tutorial's own
        // scene starts when it wants it.
        callScriptFunction("FirstGuide.skipCourse");
        if (scripts.getFunction("LuaEntry.chooseCamp")) {
            scripts.pushInt(MANKIND);
            scripts.call(1, 0);
            scripts.endCall();
        }
    }
    HomeState* home = HomeState::find();
    return home && home->isActive() ? home : nullptr;
}

bool openWarPreparation() {
    HomeState* home = homeOfReturningPlayer();
    // Checked before any step, so a false answer leaves the home untouched.
    if (!home || !home->root()) return false;
    GameController::instance().leaveScene();
    callScriptFunction("LuaEntry.loadHomeBuilding");
    AppGame::instance()->translateState("WarState", false);
    return true;
}

bool closeFirstNotices(AppGame* app, int& asked) {
    static const char* const kNotices[] = {"GameActivityNoticeState", "GameActivityState"};
    bool none = true;
    for (int i = 0; i < 2; ++i) {
        BaseAppState* screen = app->findState(kNotices[i]);
        if (!screen || !screen->isActive()) continue;
        none = false;
        // Bit 0 is the first name, bit 1 the second. With both up, `asked` goes from 0 to 3 and
        // the answer is false; later calls only wait. Screens that have not opened yet also count
        // as gone.
        if (asked & (1 << i)) continue;
        asked |= 1 << i;
        app->closeState(screen);
    }
    return none;
}

void tapWidgetCentre(const wren::ui::Widget* widget) {
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    if (!view || !widget) return;
    const wren::Size size = widget->getContentSize();
    const wren::Vec2 world = widget->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
    const wren::Rect& port = view->getViewPortRect();
    float x = world.x * view->getScaleX() + port.origin.x;
    // World y grows upwards, touch y downwards from the frame's top: at scale 1 and no offset,
    // world y 100 in a 640 high frame becomes 540.
    float y = view->getFrameSize().height - (world.y * view->getScaleY() + port.origin.y);
    intptr_t finger = 1;
    view->handleTouchesBegin(1, &finger, &x, &y);
    view->handleTouchesEnd(1, &finger, &x, &y);
}
