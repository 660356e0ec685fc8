/*
 * Carries one run from its options to its exit status: it picks a window or headless mode, sets
 * the bundle root, builds the view and the director, turns the loop and then takes it all down.
 * The loop is stopped here by the frame counter, by the pump's quit callback or by a stop flag,
 * which the signal handler and requestStop set and the loop's pump callback reads. Failures are
 * told on the caller's error stream and give status 1.
 */
#include "src/app/Program.h"

#include <GLES2/gl2.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/DeviceNotificationCenter.h"
#include "src/app/AppController.h"
#include "src/app/AppDelegate.h"
#include "wren/audio/linux/SimpleAudioEngine.h"
#include "wren/base/Director.h"
#include "wren/base/EventCustom.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventListenerCustom.h"
#include "wren/base/Ref.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/ES2Renderer.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/platform/linux/EventPump.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/platform/linux/RenderView.h"
#include "wren/platform/linux/RunLoop.h"

namespace {

// Written from a signal handler, which may do little more than set such a flag; the actual
// stopping is left to the loop's pump callback.
volatile std::sig_atomic_t g_stopRequested = 0;

void onStopSignal(int) { g_stopRequested = 1; }

// Sets headless whenever it returns true. It fails when a window was demanded and there is no
// display, while Auto falls back to headless in that case.
bool chooseHeadless(const CommandLineOptions& options, std::ostream& errors, bool& headless) {
    switch (options.display) {
    case CommandLineOptions::Display::Headless:
        headless = true;
        return true;
    case CommandLineOptions::Display::Window:
        if (!wren::platform::GLContext::displayAvailable()) {
            errors << "no display to open a window on; run with --headless\n";
            return false;
        }
        headless = false;
        return true;
    case CommandLineOptions::Display::Auto:
        headless = !wren::platform::GLContext::displayAvailable();
        return true;
    }
    // Reached only by a value outside the three enumerators.
    return false;
}

// The colour buffer the engine draws into, read back and written as PNG.
bool writeScreenshot(wren::platform::RenderView* renderView, const std::string& path) {
    // The GL calls below act on the current context, so this has to come first.
    if (!renderView->makeContextCurrent()) return false;
    if (wren::platform::ES2Renderer* renderer = renderView->renderer()) {
        // Another framebuffer may be bound after the last draw, and the picture has to come from
        // the one the engine draws into.
        glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
    }
    return wren::platform::saveFramebufferPNG(path, renderView->getWidth(), renderView->getHeight());
}

}  // namespace

void Program::requestStop() { g_stopRequested = 1; }

void Program::setLogsOn(bool on) {
    kestrel::Logger::setEnabledByDefault(on);
    wren::setLogEnabled(on);
}

void Program::installSignalHandlers() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

int Program::run(const CommandLineOptions& options, std::ostream& errors) {
    // A stop left over from an earlier run in this process would end this one at once, so requests
    // count only from here on.
    g_stopRequested = 0;

    bool headless = true;
    if (!chooseHeadless(options, errors, headless)) return 1;

    const std::string dataDir = options.dataDir.empty() ? CommandLine::defaultDataDirectory() : options.dataDir;
    std::error_code ec;
    // Only a folder named in the options is checked, not the default one. With the error_code
    // overload a failed lookup counts as no folder instead of throwing.
    if (!options.dataDir.empty() && !std::filesystem::is_directory(dataDir, ec)) {
        errors << "data folder not found: " << dataDir << "\n";
        return 1;
    }
    // Every file the engine reads resolves against the bundle root, so it is set
    // before anything is created.
    wren::FileUtilsLinux::setBundleRoot(dataDir);

    AppDelegate app(options.scene, headless);
    app.setSceneSpeed(options.speed);
    wren::Director* director = wren::Director::getInstance();
    // The device's notification centre, registered for the whole run: the scripts find
    // it through NotificationCenter:get() from their first line on.
    kestrel::DeviceNotificationCenter notifications;

    wren::platform::RenderView::Options viewOptions;
    viewOptions.frame = wren::Rect(0, 0, static_cast<float>(options.width), static_cast<float>(options.height));
    viewOptions.pixelFormat = wren::platform::RenderView::kColorFormatRGBA8;
    viewOptions.depthFormat = wren::platform::RenderView::kDepth24Stencil8;
    viewOptions.headless = headless;
    wren::platform::RenderView* renderView = wren::platform::RenderView::create(viewOptions);
    if (!renderView) {
        errors << "cannot create an OpenGL ES 2 context\n";
        // The director exists already, so this early way out needs the same purge and loop turn as
        // the full teardown.
        director->requestPurge();
        director->mainLoop();
        return 1;
    }
    // The run's own reference, given back near the end, so that the view is still there while the
    // game and the director go.
    renderView->retain();
    wren::GLView* glView = wren::GLView::createWithRenderView(renderView);
    director->setOpenGLView(glView);

    wren::platform::RunLoop* loop = wren::platform::RunLoop::main();
    wren::EventListenerCustom* frameCounter = nullptr;
    // Zero or less sets no limit. With 3, totals of 1 and 2 let the loop go on and a total of 3 or
    // more stops it.
    if (options.frames > 0) {
        const uint32_t frames = static_cast<uint32_t>(options.frames);
        frameCounter = director->getEventDispatcher()->addCustomEventListener(
            wren::Director::EVENT_AFTER_DRAW, [director, loop, frames](wren::EventCustom*) {
                if (director->getTotalFrames() >= frames) loop->stop();
            });
    }

    AppController controller(app);
    wren::platform::EventPump pump;
    pump.onLifecycle = [&controller](wren::platform::LifecycleEvent event) {
        using wren::platform::LifecycleEvent;
        switch (event) {
        case LifecycleEvent::WillResignActive: controller.willResignActive(); break;
        case LifecycleEvent::DidBecomeActive: controller.didBecomeActive(); break;
        case LifecycleEvent::DidEnterBackground: controller.didEnterBackground(); break;
        case LifecycleEvent::WillEnterForeground: controller.willEnterForeground(); break;
        case LifecycleEvent::WillTerminate: controller.willTerminate(); break;
        }
    };
    pump.onQuit = [loop] { loop->stop(); };
    loop->reset();
    loop->setRealTime(!headless);
    // The callback refers to the pump, which in turn refers to the controller. Both are locals of
    // this function while the loop is shared by the whole process, so the callback must be taken
    // off before returning.
    loop->setEventPump([&pump, loop] {
        pump.pump();
        if (g_stopRequested) loop->stop();
    });

    controller.didFinishLaunching();
    int status = 0;
    if (app.launched()) {
        loop->run();
    } else {
        // Without a scene no frame is ever drawn, so the loop would never end.
        errors << "the first scene could not be created\n";
        status = 1;
    }

    // Taken while the view and its context still exist, hence before the teardown. A failed launch
    // skips it and keeps its own error.
    if (status == 0 && !options.screenshot.empty() && !writeScreenshot(renderView, options.screenshot)) {
        errors << "cannot write the screenshot " << options.screenshot << "\n";
        status = 1;
    }

    // Everything the run set up goes, so that the next run (in the same process)
    // starts from scratch.
    loop->setEventPump(nullptr);
    loop->setRealTime(true);
    loop->reset();
    // Null when no frame limit was given. It is removed before the purge, while the run's
    // dispatcher is still in use, so that no old limit stops a later run.
    if (frameCounter) director->getEventDispatcher()->removeEventListener(frameCounter);
    // GL objects can only be deleted with their context current, so this precedes the end of the
    // game and of the director.
    renderView->makeContextCurrent();
    app.endGame();
    director->requestPurge();
    director->mainLoop();
    // No further frame follows to drain the pool, so what was autoreleased up to here is let go
    // now.
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    renderView->release();
    // The audio device is closed too (the next sound operation opens it again).
    wren::audio::SimpleAudioEngine::end();
    return status;
}
