#pragma once

// For targets whose input ends on screen: one headless OpenGL ES 2 context for the
// process, current on the fuzzing thread, with the director's view and renderer on it,
// so that what an input builds is drawn, shaders, textures and draw calls included.
// Without a context every GL call of the engine fails quietly (a shader that does not
// compile is only logged) and a target reaches a fraction of what it seems to; so a
// machine where no context comes up stops the target instead.

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "wren/base/Director.h"
#include "wren/math/Mat4.h"
#include "wren/nodes/Node.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/renderer/Renderer.h"

namespace skyfort::fuzz {

class FuzzGLView : public wren::GLView {
public:
    static FuzzGLView* create(int width, int height) {
        auto* view = new FuzzGLView();
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        view->autorelease();
        return view;
    }
    void swapBuffers() override {}
    void end() override {}
};

// The director on the headless view, made on first use; it must come before anything
// that builds GL objects (programs are compiled when first asked for).
inline wren::Director* headlessDirector() {
    // Kept for the life of the process (reachable, so no leak): tearing a context down
    // during static destruction races the driver's own exit handlers.
    static wren::platform::GLContext* const context = [] {
        wren::platform::GLContextOptions options;
        options.headless = true;
        return wren::platform::GLContext::create(options).release();
    }();
    static wren::Director* const director = [] {
        if (!context || !context->makeCurrent()) {
            std::fprintf(stderr, "fuzz: no headless OpenGL ES 2 context; this target must draw\n");
            std::abort();
        }
        wren::Director* made = wren::Director::getInstance();
        made->setOpenGLView(FuzzGLView::create(context->width(), context->height()));
        return made;
    }();
    return director;
}

// Draws `node` and everything below it once onto a cleared surface, as the director's
// frame draws its scene, and reads a pixel back so that the driver carries out every
// command. The number of GL errors the frame raised.
inline int drawOnce(wren::Node* node) {
    wren::Director* director = headlessDirector();
    while (glGetError() != GL_NO_ERROR) {
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    director->pushMatrix(wren::MatrixStackType::MODELVIEW);
    node->visit(director->getRenderer(), wren::Mat4::IDENTITY, 0);
    director->getRenderer()->render();
    director->popMatrix(wren::MatrixStackType::MODELVIEW);
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    int errors = 0;
    while (glGetError() != GL_NO_ERROR) ++errors;
    return errors;
}

}  // namespace skyfort::fuzz
