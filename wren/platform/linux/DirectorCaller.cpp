/*
 * Connects the display link to the director through one lazily created shared object. Starting the
 * loop or changing its interval discards the current link and builds a new one on the main run
 * loop, so at most one link is held at a time. Each callback from that link then runs one director
 * tick.
 */
#include "wren/platform/linux/DirectorCaller.h"

#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/RenderView.h"
#include "wren/platform/linux/RunLoop.h"

namespace wren {

namespace {
DirectorCaller* g_sharedDirectorCaller = nullptr;
}

DirectorCaller* DirectorCaller::sharedDirectorCaller() {
    if (!g_sharedDirectorCaller) g_sharedDirectorCaller = new DirectorCaller();
    return g_sharedDirectorCaller;
}

void DirectorCaller::destroy() {
    if (!g_sharedDirectorCaller) return;
    g_sharedDirectorCaller->stopMainLoop();
    delete g_sharedDirectorCaller;
    g_sharedDirectorCaller = nullptr;
}

DirectorCaller::~DirectorCaller() { stopMainLoop(); }

void DirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    // With 60 periods a second, for example, 0.04 seconds would be 2.4 periods, kept as 2.
    interval_ = static_cast<int>(seconds * platform::RunLoop::kPeriodsPerSecond);
    createDisplayLink();
}

void DirectorCaller::startMainLoop() {
    // Rebuilding the link also picks up an interval stored by setInterval, which does not touch a
    // running link.
    stopMainLoop();
    createDisplayLink();
}

void DirectorCaller::createDisplayLink() {
    displayLink_ = std::make_unique<platform::DisplayLink>([this] { doCaller(); });
    displayLink_->setFrameInterval(interval_);
    displayLink_->addToRunLoop(platform::RunLoop::main());
}

void DirectorCaller::stopMainLoop() {
    if (!displayLink_) return;
    displayLink_->invalidate();
    displayLink_.reset();
}

void DirectorCaller::doCaller() {
    Director* director = Director::getInstance();
    if (GLView* view = director->getOpenGLView()) {
        // The context must be current before the tick, because the tick's GL calls act on
        // whichever context is current.
        if (platform::RenderView* renderView = view->getRenderView()) renderView->makeContextCurrent();
    }
    director->mainLoop();
}

}  // namespace wren
