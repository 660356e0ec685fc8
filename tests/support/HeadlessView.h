#pragma once

#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/math/Mat4.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/GLStateCache.h"

namespace wren::test {

// The director's view over the headless context: the pbuffer's size, nothing shown.
class HeadlessView : public wren::GLView {
public:
    static HeadlessView* create() { return create(HeadlessGL::kWidth, HeadlessGL::kHeight); }
    // A device's frame of another size: drawing stays on the context's surface.
    static HeadlessView* create(float width, float height) {
        auto* view = new HeadlessView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    void swapBuffers() override {}
    void end() override {}
};

// After GL was used behind the engine's back: the engine's state cache forgotten, which
// also resets the director's matrices, and the pixel projection loaded again.
inline void resetEngineGLState() {
    wren::GL::invalidateStateCache();
    wren::Mat4 ortho;
    wren::Mat4::createOrthographicOffCenter(0, HeadlessGL::kWidth, 0, HeadlessGL::kHeight, -1024, 1024, &ortho);
    wren::Director::getInstance()->loadMatrix(wren::MatrixStackType::PROJECTION, ortho);
}

// The director on a fresh headless view, drawing one unit per pixel.
inline wren::Director* directorOnHeadlessView() {
    wren::Director* director = wren::Director::getInstance();
    director->setOpenGLView(HeadlessView::create());
    resetEngineGLState();
    return director;
}

}  // namespace wren::test
