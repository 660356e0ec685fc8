#pragma once

// The game on the sample data (assets/), started as the program starts it over the
// headless context, for one benchmark or test, and shut down after it while the
// engine's own services are still there. Frames advance a fake clock by exactly 1/60 s.

#include <string>

#include "Kestrel/src/common/Logger.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/scenes/GameSceneStart.h"
#include "src/state/home/HomeState.h"
#include "src/state/shell/GameScene.h"
#include "src/state/tutorial/FirstGuide.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/HeadlessView.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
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
        wren::FileUtilsLinux::setBundleRoot("");
        kestrel::Logger::instance()->setEnabled(loggerWasEnabled_);
    }

    SampleGame(const SampleGame&) = delete;
    SampleGame& operator=(const SampleGame&) = delete;

    // A whole frame through the director, drawing included.
    void frame() {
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
    bool loggerWasEnabled_ = true;
};

}  // namespace skyfort::test
