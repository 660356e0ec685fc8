// Touch forwarding of the render view: window touches become the GL view's four
// touch handlers, in pixels.
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/RenderView.h"

namespace wren::platform {

namespace {

enum class ForwardedPhase { Began, Moved, Ended, Cancelled };

void forward(const RenderView& view, ForwardedPhase phase, const RenderView::TouchPoint* touches, size_t count) {
    GLView* glView = Director::getInstance()->getOpenGLView();
    if (!glView || !touches || count == 0) return;

    // Fixed arrays on the stack: no allocation per touch event.
    intptr_t ids[RenderView::kMaxTouchesPerEvent] = {};
    float xs[RenderView::kMaxTouchesPerEvent] = {};
    float ys[RenderView::kMaxTouchesPerEvent] = {};
    const float scale = view.getContentScaleFactor();
    int n = 0;
    for (size_t i = 0; i < count && i < RenderView::kMaxTouchesPerEvent; ++i, ++n) {
        ids[i] = touches[i].id;
        xs[i] = touches[i].x * scale;
        ys[i] = touches[i].y * scale;
    }

    switch (phase) {
    case ForwardedPhase::Began: glView->handleTouchesBegin(n, ids, xs, ys); break;
    case ForwardedPhase::Moved: glView->handleTouchesMove(n, ids, xs, ys); break;
    case ForwardedPhase::Ended: glView->handleTouchesEnd(n, ids, xs, ys); break;
    case ForwardedPhase::Cancelled: glView->handleTouchesCancel(n, ids, xs, ys); break;
    }
}

}  // namespace

void RenderView::touchesBegan(const TouchPoint* touches, size_t count) {
    // A touch while the system keyboard is up would first close a text field that
    // has it; no text field exists over this view, so there is nothing to close.
    forward(*this, ForwardedPhase::Began, touches, count);
}

void RenderView::touchesMoved(const TouchPoint* touches, size_t count) {
    forward(*this, ForwardedPhase::Moved, touches, count);
}

void RenderView::touchesEnded(const TouchPoint* touches, size_t count) {
    forward(*this, ForwardedPhase::Ended, touches, count);
}

void RenderView::touchesCancelled(const TouchPoint* touches, size_t count) {
    forward(*this, ForwardedPhase::Cancelled, touches, count);
}

}  // namespace wren::platform
