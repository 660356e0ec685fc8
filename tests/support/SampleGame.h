#pragma once

// The game on the sample data (assets/), started as the program starts it over the
// headless context, for one benchmark or test, and shut down after it while the
// engine's own services are still there. Frames advance a fake clock by exactly 1/60 s
// and are drawn blindfolded unless the test watches them (see watch()).

#include <string>

#include "Kestrel/src/common/Logger.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/game/controller/GameController.h"
#include "src/scenes/GameSceneStart.h"
#include "src/state/home/HomeState.h"
#include "src/state/shell/GameScene.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/world/sound/SoundController.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/HeadlessView.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventKeyboard.h"
#include "wren/platform/GLView.h"
#include "wren/text/IMEDispatcher.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace skyfort::test {

struct SampleGame {
    static constexpr int64_t kFrameMicros = 16667;

    wren::test::TempDir writable;
    wren::test::FakeClock clock;
    wren::Director* director = nullptr;
    AppGame* app = nullptr;
    // The game runs, its scripts started and its table of screens made.
    bool started = false;

    // The writable folder is a fresh one of its own unless one is named: a test program
    // keeps the one its layer first saw (see tests/Kestrel/src/os/TestFolders.h). The
    // device's frame is the headless surface's unless a size is given; the game picks
    // the design resolution nearest its shape.
    explicit SampleGame(const std::string& writableFolder = "", wren::Size frameSize = wren::Size::ZERO) {
        if (!wren::test::HeadlessGL::context()) return;
        loggerWasEnabled_ = kestrel::Logger::instance()->isEnabled();
        wren::FileUtilsLinux::setBundleRoot(SKYFORT_SOURCE_DIR "/assets");
        wren::FileUtilsLinux::setWritableFolder(writableFolder.empty() ? writable.path() : writableFolder);
        director = wren::test::directorOnHeadlessView();
        if (frameSize.width > 0 && frameSize.height > 0) {
            director->setOpenGLView(wren::test::HeadlessView::create(frameSize.width, frameSize.height));
        }
        app = AppGame::instance();
        app->init();
        if (!app->getScene()) return;
        // The scene's entry, then the first tick with the scripts.
        for (int i = 0; i < 3; ++i) frame();
        app->initLogic();
        kestrel::Logger::instance()->setEnabled(false);
        started = true;
    }

    ~SampleGame() {
        if (!director) return;
        director->requestPurge();
        director->mainLoop();
        // The tutorial's state outlives the engine in this process; a new process starts
        // without it.
        FirstGuide::instance()->reset();
        // So does the home controls' switch for drawing a route, on while a war team's
        // route waits to be drawn: the next game's first taps are no route.
        GameController::instance().disableDrawRoute();
        // So do the player's sound switches, which a new process finds both on.
        SoundController* sound = SoundController::instance();
        sound->clear();
        sound->setPlayMusic(true);
        sound->setPlayAudio(true);
        // What runs next finds the context on its whole surface, as a test's set-up does.
        wren::test::HeadlessGL::context();
        wren::FileUtilsLinux::setBundleRoot("");
        kestrel::Logger::instance()->setEnabled(loggerWasEnabled_);
    }

    SampleGame(const SampleGame&) = delete;
    SampleGame& operator=(const SampleGame&) = delete;

    // From now on every frame is drawn on the whole surface, for a test that reads the
    // game's pixels; until then (and after watch(false)) frames are drawn blindfolded
    // (see HeadlessGL::blindfold).
    void watch(bool on = true) {
        watched_ = on;
        if (on) wren::test::HeadlessGL::context();
    }

    // A whole frame through the director, drawing included.
    void frame() {
        if (!watched_) wren::test::HeadlessGL::blindfold();
        clock.advanceMicros(kFrameMicros);
        director->mainLoop();
    }

    // A finger down and up at a point of the design (y up), a frame each, through the
    // view as the platform hands touches over: frame pixels, origin top left.
    void tap(wren::Vec2 design) {
        wren::GLView* view = director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        const float x = design.x * view->getScaleX() + port.origin.x;
        const float y = view->getFrameSize().height - (design.y * view->getScaleY() + port.origin.y);
        const intptr_t finger = 1;
        view->handleTouchesBegin(1, &finger, &x, &y);
        frame();
        view->handleTouchesEnd(1, &finger, &x, &y);
        frame();
    }

    // The view's frame pixels (origin top left) of a design point (y up).
    wren::Vec2 framePoint(wren::Vec2 design) const {
        wren::GLView* view = director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        return {design.x * view->getScaleX() + port.origin.x,
                view->getFrameSize().height - (design.y * view->getScaleY() + port.origin.y)};
    }

    // A finger pressed at one design point, moved to the other in `steps` moves (a
    // frame each) and lifted, through the view.
    void drag(wren::Vec2 from, wren::Vec2 to, int steps = 8) {
        wren::GLView* view = director->getOpenGLView();
        const intptr_t finger = 1;
        wren::Vec2 at = framePoint(from);
        view->handleTouchesBegin(1, &finger, &at.x, &at.y);
        frame();
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            at = framePoint(from + (to - from) * t);
            view->handleTouchesMove(1, &finger, &at.x, &at.y);
            frame();
        }
        view->handleTouchesEnd(1, &finger, &at.x, &at.y);
        frame();
    }

    // Two fingers about a design point, `spread` points apart at the start, moving
    // apart (zoom in) or together by `by` points in `steps` moves, as a pinch on a
    // phone or a turn of the mouse wheel on this desktop.
    void pinch(wren::Vec2 centre, bool apart, float spread = 80.0f, float by = 60.0f, int steps = 6) {
        wren::GLView* view = director->getOpenGLView();
        const intptr_t fingers[2] = {2, 3};
        const auto place = [&](float half, float xs[2], float ys[2]) {
            const wren::Vec2 a = framePoint({centre.x - half, centre.y});
            const wren::Vec2 b = framePoint({centre.x + half, centre.y});
            xs[0] = a.x, ys[0] = a.y, xs[1] = b.x, ys[1] = b.y;
        };
        float xs[2], ys[2];
        place(spread / 2, xs, ys);
        view->handleTouchesBegin(2, fingers, xs, ys);
        frame();
        for (int i = 1; i <= steps; ++i) {
            const float d = by * float(i) / float(steps) / 2;
            place(spread / 2 + (apart ? d : -d), xs, ys);
            view->handleTouchesMove(2, fingers, xs, ys);
            frame();
        }
        view->handleTouchesEnd(2, fingers, xs, ys);
        frame();
    }

    // Text typed on the keyboard, as the window's text input hands it to the attached
    // field, then the frame that reports it.
    void type(const std::string& text) {
        wren::IMEDispatcher::getInstance()->dispatchInsertText(text.c_str(), text.size());
        frame();
    }

    // The back key (Escape on this desktop) pressed and released, a frame each.
    void pressBack() {
        for (bool down : {true, false}) {
            wren::EventKeyboard key(wren::EventKeyboard::KeyCode::KEY_BACK, down);
            director->getEventDispatcher()->dispatchEvent(&key);
            frame();
        }
    }

    static wren::Vec2 centreOf(const wren::Node* widget) {
        const wren::Size size = widget->getContentSize();
        return widget->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
    }

    void tapWidget(const wren::Node* widget) { tap(centreOf(widget)); }

    // No update: the boot runs the sample scripts and asks for the home screen, which
    // is up three frames later. A new player (a writable folder without the sample
    // account) is asked for a camp first: the player chooses mankind, as the camp
    // choice's OK would, past the tutorial's first course, and comes back with it from
    // then on. The home screen; null when it did not open.
    HomeState* reachHome() {
        if (!reachBoot()) return nullptr;
        if (isCurrent("RegisterState")) {
            homeOfReturningPlayer();
            for (int i = 0; i < 3; ++i) frame();
        }
        HomeState* home = HomeState::find();
        return home && home->isActive() ? home : nullptr;
    }

    // The boot's first screen after the loading screen; false when the game did not start.
    bool reachBoot() {
        if (!started) return false;
        GameClient::instance().notifyAssetupdaterFinish(0);
        for (int i = 0; i < 3; ++i) frame();
        return true;
    }

    bool isCurrent(const char* state) const {
        const GameScene* scene = app ? app->getScene() : nullptr;
        return scene && scene->currentState() && scene->currentState() == app->findState(state);
    }

private:
    bool watched_ = false;
    bool loggerWasEnabled_ = true;
};

}  // namespace skyfort::test
