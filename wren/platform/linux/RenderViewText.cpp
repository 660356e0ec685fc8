// The keyboard half of the render view: text from the window's text input to the IME
// dispatcher, and the keyboard's show and hide notices.
#include <SDL.h>

#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/Device.h"
#include "wren/platform/linux/RenderView.h"
#include "wren/text/IMEDispatcher.h"

namespace wren::platform {

namespace {

// Turns a frame with a top-left origin into GL-view orientation; the sideways cases also swap the
// axes. In a 320 by 480 view, portrait takes (0, 264, 320, 216) to (0, 0, 320, 216), as 480 - 264
// - 216 = 0. An orientation outside the four leaves the frame unchanged.
Rect turned(const Rect& r, int orientation, const Size& view) {
    const float x = r.origin.x;
    const float y = r.origin.y;
    const float w = r.size.width;
    const float h = r.size.height;
    switch (orientation) {
    case kOrientationPortrait: return Rect(x, view.height - y - h, w, h);
    case kOrientationPortraitUpsideDown: return Rect(view.width - x - w, y, w, h);
    case kOrientationLandscapeRight: return Rect(y, x, h, w);
    case kOrientationLandscapeLeft: return Rect(y, view.width - x - w, h, w);
    default: return r;
    }
}

// The frame the platform reports, for a wanted frame in GL-view orientation (origin
// bottom left, before scaling): the inverse of the turn. Every turn but landscape left
// is its own inverse; landscape left is undone by a transposition and a mirroring.
Rect reportedFrame(const Rect& wanted, int orientation, const Size& view) {
    if (orientation != kOrientationLandscapeLeft) return turned(wanted, orientation, view);
    // In a view 320 wide, a wanted (0, 0, 480, 162) is transposed to (0, 0, 162, 480) and mirrored
    // to (158, 0, 162, 480), which the landscape left turn takes back to (0, 0, 480, 162).
    return turned(turned(wanted, kOrientationLandscapeRight, view), kOrientationPortraitUpsideDown, view);
}

Rect scaledRect(const Rect& r, float sx, float sy) {
    return Rect(r.origin.x * sx, r.origin.y * sy, r.size.width * sx, r.size.height * sy);
}

}  // namespace

// The order of steps matters: the viewport offset is applied after the content scale and before
// the GL view's scale is divided out, so it is divided along with the frames. scaleX and scaleY
// must not be zero.
RenderView::KeyboardFrames RenderView::convertKeyboardFrames(const Rect& begin, const Rect& end, int orientation,
                                                             const Size& viewSize, float contentScaleFactor,
                                                             float viewportY, float scaleX, float scaleY) {
    KeyboardFrames frames;
    frames.begin = turned(begin, orientation, viewSize);
    frames.end = turned(end, orientation, viewSize);
    const bool sideways = orientation == kOrientationLandscapeRight || orientation == kOrientationLandscapeLeft;
    // After a sideways turn the view's width runs upwards, so it serves as the height.
    frames.reference = sideways ? viewSize.width : viewSize.height;
    if (contentScaleFactor == 2.0f) {
        frames.begin = scaledRect(frames.begin, 2.0f, 2.0f);
        frames.end = scaledRect(frames.end, 2.0f, 2.0f);
    }
    // A viewport reaching below the surface: the keyboard covers that much more.
    if (viewportY < 0) {
        // With viewportY at -40 the begin frame moves down 40 and grows by 40, so its top edge
        // stays put. The end frame keeps its origin and grows by 40, so its top edge rises.
        frames.begin.origin.y += viewportY;
        frames.begin.size.height -= viewportY;
        frames.end.size.height -= viewportY;
    }
    const float inverseX = 1.0f / scaleX;
    const float inverseY = 1.0f / scaleY;
    frames.begin = scaledRect(frames.begin, inverseX, inverseY);
    frames.end = scaledRect(frames.end, inverseX, inverseY);
    return frames;
}

void RenderView::onKeyboardNotification(KeyboardNotice notice, const Rect& begin, const Rect& end, float duration) {
    GLView* glView = Director::getInstance()->getOpenGLView();
    // Without a GL view these defaults leave the frames turned but not shifted or scaled.
    const float viewportY = glView ? glView->getViewPortRect().origin.y : 0.0f;
    const float scaleX = glView ? glView->getScaleX() : 1.0f;
    const float scaleY = glView ? glView->getScaleY() : 1.0f;
    const KeyboardFrames frames = convertKeyboardFrames(begin, end, statusBarOrientation(), frame_.size,
                                                        getContentScaleFactor(), viewportY, scaleX, scaleY);
    KeyboardNotificationInfo info{frames.begin, frames.end, duration};
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    switch (notice) {
    case KeyboardNotice::WillShow: dispatcher->dispatchKeyboardWillShow(info); break;
    case KeyboardNotice::DidShow:
        dispatcher->dispatchKeyboardDidShow(info);
        // Back to a top-left origin, one small font size above the keyboard's top edge: with a
        // reference of 640 and an end frame at y 0 with height 0, y is 640 - (0 + 0 + 12) = 628.
        caretRect_ = Rect(info.end.origin.x,
                          frames.reference - (info.end.origin.y + info.end.size.height + kSmallSystemFontSize),
                          info.end.size.width, 0);
        // Set after the dispatch, so a handler that asks isKeyboardShown() during this notice
        // still gets the earlier value. DidHide clears the flag in the same order.
        isKeyboardShown_ = true;
        break;
    case KeyboardNotice::WillHide: dispatcher->dispatchKeyboardWillHide(info); break;
    case KeyboardNotice::DidHide:
        caretRect_ = Rect::ZERO;
        dispatcher->dispatchKeyboardDidHide(info);
        isKeyboardShown_ = false;
        break;
    }
}

void RenderView::postKeyboardNotices(bool show) {
    // The keyboard has no height and sits on the view's bottom edge from the start.
    const Rect bottom(0, 0, frame_.size.width, 0);
    // onKeyboardNotification will turn the frame, so it is turned back beforehand. In portrait
    // with a height of 640, y 0 is reported as 640 and comes out as 0 again.
    const Rect reported = reportedFrame(bottom, statusBarOrientation(), frame_.size);
    onKeyboardNotification(show ? KeyboardNotice::WillShow : KeyboardNotice::WillHide, reported, reported, 0.0f);
    onKeyboardNotification(show ? KeyboardNotice::DidShow : KeyboardNotice::DidHide, reported, reported, 0.0f);
}

void RenderView::setTextInputActive(bool active) {
    textInputActive_ = active;
    // A headless view stops here with the flag already set, so isTextInputActive() still follows
    // the responder state.
    if (headless_) return;
    if (active) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

bool RenderView::becomeFirstResponder() {
    // False means the view is already first responder, so a repeated call posts no second round of
    // notices.
    if (!isUseUITextField_) return true;
    hasMarkedText_ = false;
    markedText_.clear();
    // Switched before the notices go out, so a handler that calls becomeFirstResponder again
    // returns at the check above instead of recursing.
    isUseUITextField_ = false;
    setTextInputActive(true);
    postKeyboardNotices(true);
    return true;
}

bool RenderView::resignFirstResponder() {
    if (isUseUITextField_) return true;
    isUseUITextField_ = true;
    // Composition in progress is dropped with the keyboard.
    hasMarkedText_ = false;
    markedText_.clear();
    setTextInputActive(false);
    postKeyboardNotices(false);
    return true;
}

void RenderView::insertText(const std::string& text) {
    // The incoming text takes the place of the composition. Were the provisional text kept, a
    // later unmarkText would insert it as well.
    hasMarkedText_ = false;
    markedText_.clear();
    IMEDispatcher::getInstance()->dispatchInsertText(text.c_str(), text.size());
}

void RenderView::deleteBackward() {
    hasMarkedText_ = false;
    markedText_.clear();
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
}

void RenderView::setMarkedText(const std::string& text) {
    // Provisional text is only stored here; the dispatcher gets it when unmarkText commits it.
    hasMarkedText_ = !text.empty();
    markedText_ = text;
}

void RenderView::unmarkText() {
    if (!hasMarkedText_) return;
    // Taken into a local and cleared before the dispatch, so that marked text set by a handler is
    // not wiped afterwards.
    const std::string committed = std::move(markedText_);
    hasMarkedText_ = false;
    // A moved-from string has unspecified contents, so it is emptied explicitly.
    markedText_.clear();
    IMEDispatcher::getInstance()->dispatchInsertText(committed.c_str(), committed.size());
}


}  // namespace wren::platform
