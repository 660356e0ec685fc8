#pragma once

// The game on the sample data (assets/), started as the program starts it over the
// headless context, for one benchmark, and shut down after it while the engine's own
// services are still there. Frames advance a fake clock by exactly 1/60 s.

#include "Kestrel/src/common/Logger.h"
#include "bench/BenchView.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace bench {

struct SampleGame {
    static constexpr int64_t kFrameMicros = 16667;

    wren::test::TempDir writable;
    wren::test::FakeClock clock;
    wren::Director* director = nullptr;
    AppGame* app = nullptr;
    // The game runs, its scripts started and its table of screens made.
    bool started = false;

    SampleGame() {
        if (!wren::test::HeadlessGL::context()) return;
        wren::FileUtilsLinux::setBundleRoot(SKYFORT_SOURCE_DIR "/assets");
        wren::FileUtilsLinux::setWritableFolder(writable.path());
        director = directorOnHeadlessView();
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
        wren::FileUtilsLinux::setBundleRoot("");
    }

    // The boot past the asset update (nothing to fetch) into the home screen: the scripts
    // build the world and the screen opens, so a benchmark's timed frames start after it.
    void bootToHome() {
        GameClient::instance().notifyAssetupdaterFinish(0);
        for (int i = 0; i < 3; ++i) frame();
    }

    // A whole frame through the director, drawing included.
    void frame() {
        clock.advanceMicros(kFrameMicros);
        director->mainLoop();
    }
};

}  // namespace bench
