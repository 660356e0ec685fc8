/*
 * Turns SDL events into touches, text, keyboard events and life-cycle notices. Events drained by
 * pump() go through dispatch(), which picks a handler by type; the mouse, finger and wheel
 * handlers end in sendTouches(), which looks up the render view afresh for each call. Window
 * events instead drive a small state machine over active_, background_ and terminated_, whose
 * transitions change their flag first and then report through emit(). Once terminated_ is set, no
 * further life-cycle event goes out.
 */
#include "wren/platform/linux/EventPump.h"

#include <SDL.h>

#include <algorithm>

#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventKeyboard.h"
#include "wren/platform/GLView.h"
#include "wren/platform/linux/NoticeBoard.h"
#include "wren/platform/linux/RenderView.h"

namespace wren::platform {

namespace {

// The mouse as a finger: an identity no SDL finger id takes (those count up from 0).
constexpr intptr_t kMouseTouchId = -1;
// The two fingers of a wheel step's pinch.
constexpr intptr_t kPinchTouchIds[2] = {-2, -3};
// Each finger of a wheel step's pinch starts this far from the pointer and moves this
// far, in pixels: one step is a 50-point pinch.
constexpr float kPinchStart = 40.0f;
constexpr float kPinchStep = 25.0f;
// A flick of the wheel counts at most this many steps.
constexpr int kMaxWheelSteps = 10;

enum class Phase { Began, Moved, Ended, Cancelled };

// Null when the director has no GL view; the callers then drop their event rather than queue it.
RenderView* touchTarget() {
    GLView* glView = Director::getInstance()->getOpenGLView();
    return glView ? glView->getRenderView() : nullptr;
}

// A batch reaches the view in one call, so the two fingers of a pinch begin, move and end
// together.
void sendTouches(Phase phase, const RenderView::TouchPoint* touches, size_t count) {
    RenderView* view = touchTarget();
    if (!view) return;
    switch (phase) {
    case Phase::Began: view->touchesBegan(touches, count); break;
    case Phase::Moved: view->touchesMoved(touches, count); break;
    case Phase::Ended: view->touchesEnded(touches, count); break;
    case Phase::Cancelled: view->touchesCancelled(touches, count); break;
    }
}

void sendTouch(Phase phase, intptr_t id, float x, float y) {
    const RenderView::TouchPoint touch{id, x, y};
    sendTouches(phase, &touch, 1);
}

// One step of the wheel as two fingers about the point: apart for a step up (zooming
// in), together for a step down, as a pinch on a phone.
void pinchStep(float x, float y, bool apart) {
    // For a step up about x = 100 the fingers start at 60 and 140 and end at 35 and 165, so their
    // distance grows from 80 to 130; a step down runs the same way backwards.
    const float from = apart ? kPinchStart : kPinchStart + kPinchStep;
    const float to = apart ? kPinchStart + kPinchStep : kPinchStart;
    const RenderView::TouchPoint start[2] = {{kPinchTouchIds[0], x - from, y}, {kPinchTouchIds[1], x + from, y}};
    const RenderView::TouchPoint end[2] = {{kPinchTouchIds[0], x - to, y}, {kPinchTouchIds[1], x + to, y}};
    // Each step is a whole gesture, so no pinch finger stays down between wheel events and the
    // next step can use the same two ids.
    sendTouches(Phase::Began, start, 2);
    sendTouches(Phase::Moved, end, 2);
    sendTouches(Phase::Ended, end, 2);
}

EventKeyboard::KeyCode keyCodeOf(SDL_Keycode key) {
    using KeyCode = EventKeyboard::KeyCode;
    // SDL's letter and digit keycodes are consecutive ASCII values, so the offset carries over:
    // SDLK_c is 2 past SDLK_a and gives KEY_A + 2. This relies on the engine's letters, and
    // likewise its digits, being consecutive too.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::KEY_A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::KEY_0) + (key - SDLK_0));
    }
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::KEY_BACK;
    case SDLK_MENU:
    case SDLK_APPLICATION: return KeyCode::KEY_MENU;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::KEY_ENTER;
    case SDLK_SPACE: return KeyCode::KEY_SPACE;
    case SDLK_BACKSPACE: return KeyCode::KEY_BACKSPACE;
    case SDLK_TAB: return KeyCode::KEY_TAB;
    case SDLK_DELETE: return KeyCode::KEY_DELETE;
    case SDLK_LEFT: return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP: return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN: return KeyCode::KEY_DOWN_ARROW;
    // KEY_NONE makes handleKey() drop the key, so a key without a case here never reaches the
    // keyboard listeners.
    default: return KeyCode::KEY_NONE;
    }
}

}  // namespace

void EventPump::pump() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) dispatch(event);
}

void EventPump::dispatch(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit();
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
        handleMouse(event);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        handleFinger(event);
        break;
    case SDL_MOUSEWHEEL:
        handleWheel(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(event);
        break;
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        handleText(event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        handleController(event);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: resignActive(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: becomeActive(); break;
        case SDL_WINDOWEVENT_MINIMIZED: enterBackground(); break;
        case SDL_WINDOWEVENT_RESTORED: enterForeground(); break;
        case SDL_WINDOWEVENT_CLOSE: quit(); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

void EventPump::handleMouse(const SDL_Event& event) {
    // SDL also reports each finger as a mouse; the finger events carry it already.
    if (event.type == SDL_MOUSEMOTION) {
        // With no button held there is no finger on the screen, so a hovering pointer sends
        // nothing.
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
        sendTouch(Phase::Moved, kMouseTouchId, static_cast<float>(event.motion.x),
                  static_cast<float>(event.motion.y));
        return;
    }
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
    const auto x = static_cast<float>(event.button.x);
    const auto y = static_cast<float>(event.button.y);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        // A second press without a release between would begin the same touch id twice.
        if (mouseDown_) return;
        mouseDown_ = true;
        sendTouch(Phase::Began, kMouseTouchId, x, y);
    } else {
        // A release whose press was not taken here has no touch to end.
        if (!mouseDown_) return;
        mouseDown_ = false;
        sendTouch(Phase::Ended, kMouseTouchId, x, y);
    }
}

void EventPump::handleWheel(const SDL_Event& event) {
    // A purely sideways scroll has a y of 0 and makes no pinch.
    if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0) return;
    const int x = event.wheel.mouseX;
    const int y = event.wheel.mouseY;
    int steps = event.wheel.y;
    // SDL marks the direction as flipped when the signs are reversed; negating makes positive mean
    // up again.
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
    const bool apart = steps > 0;
    // The direction is already held in apart, so only the count matters now: a y of -3 gives three
    // pinches, and 25 is cut to 10.
    steps = std::min(steps < 0 ? -steps : steps, kMaxWheelSteps);
    for (int i = 0; i < steps; ++i) pinchStep(static_cast<float>(x), static_cast<float>(y), apart);
}

void EventPump::handleFinger(const SDL_Event& event) {
    RenderView* view = touchTarget();
    if (!view) return;
    // Finger positions are fractions of the window.
    const Rect& frame = view->getFrame();
    // A finger at 0.5, 0.25 on a frame of 800 by 600 lands at 400, 150.
    const float x = event.tfinger.x * frame.size.width;
    const float y = event.tfinger.y * frame.size.height;
    const auto id = static_cast<intptr_t>(event.tfinger.fingerId);
    switch (event.type) {
    case SDL_FINGERDOWN: sendTouch(Phase::Began, id, x, y); break;
    case SDL_FINGERMOTION: sendTouch(Phase::Moved, id, x, y); break;
    // dispatch() passes on three finger types, so what is left here is SDL_FINGERUP.
    default: sendTouch(Phase::Ended, id, x, y); break;
    }
}

void EventPump::handleText(const SDL_Event& event) {
    RenderView* view = touchTarget();
    if (!view || !view->isFirstResponder()) return;
    if (event.type == SDL_TEXTINPUT) {
        view->insertText(event.text.text);
    } else {
        // SDL_TEXTEDITING carries a composition that is not committed yet, so it is handed over as
        // marked text instead of being inserted.
        view->setMarkedText(event.edit.text);
    }
}

void EventPump::handleTextKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return;
    RenderView* view = touchTarget();
    // While an input method composes, these keys are its own.
    if (!view || !view->isFirstResponder() || view->hasMarkedText()) return;
    // SDL sends no SDL_TEXTINPUT for Backspace or Return, so their effect on the text has to come
    // from the key event.
    switch (event.key.keysym.sym) {
    case SDLK_BACKSPACE: view->deleteBackward(); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // Return counts on its first key-down only; a held key would otherwise add a line feed
        // with each repeat.
        if (event.key.repeat == 0) view->insertText("\n");
        break;
    default: break;
    }
}

void EventPump::handleKey(const SDL_Event& event) {
    // A held backspace keeps deleting, as on a phone's keyboard.
    handleTextKey(event);
    // A held key repeats its key-down; a phone's back key does not.
    if (event.key.repeat != 0) return;
    // A key that has just edited text goes on to the listeners as well: Backspace deletes in the
    // render view and still raises KEY_BACKSPACE.
    const EventKeyboard::KeyCode code = keyCodeOf(event.key.keysym.sym);
    if (code == EventKeyboard::KeyCode::KEY_NONE) return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher) return;
    // The event lives on the stack, so a listener must not keep a pointer to it after the
    // dispatch.
    EventKeyboard keyEvent(code, event.type == SDL_KEYDOWN);
    dispatcher->dispatchEvent(&keyEvent);
}

void EventPump::handleController(const SDL_Event& event) {
    // Observers get a pointer to this local, so they must copy whatever they want to keep beyond
    // the notice.
    GameController controller;
    controller.which = event.cdevice.which;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // The lookup takes a device index, which a removal does not carry, so it is made for an
        // added device only. A null from SDL leaves the name empty.
        if (const char* name = SDL_GameControllerNameForIndex(controller.which)) controller.name = name;
        NoticeBoard::getInstance()->post(kControllerDidConnectNotice, &controller);
    } else {
        NoticeBoard::getInstance()->post(kControllerDidDisconnectNotice, &controller);
    }
}

void EventPump::emit(LifecycleEvent event) {
    // The callback runs before the notice is posted, so the application has handled the change by
    // the time observers hear of it.
    if (onLifecycle) onLifecycle(event);
    // A new LifecycleEvent needs its own case below, or a null name would be posted.
    const char* notice = nullptr;
    switch (event) {
    case LifecycleEvent::WillResignActive: notice = kApplicationWillResignActiveNotice; break;
    case LifecycleEvent::DidBecomeActive: notice = kApplicationDidBecomeActiveNotice; break;
    case LifecycleEvent::DidEnterBackground: notice = kApplicationDidEnterBackgroundNotice; break;
    case LifecycleEvent::WillEnterForeground: notice = kApplicationWillEnterForegroundNotice; break;
    case LifecycleEvent::WillTerminate: notice = kApplicationWillTerminateNotice; break;
    }
    NoticeBoard::getInstance()->post(notice);
}

void EventPump::resignActive() {
    if (terminated_ || !active_) return;
    // Set before emit(), so a callback that asks isActive() sees the new state, and a nested
    // report of the same state stops at the guard.
    active_ = false;
    emit(LifecycleEvent::WillResignActive);
}

void EventPump::becomeActive() {
    if (terminated_) return;
    // Focus may come back before the restore is reported. Leaving the background here gives
    // WillEnterForeground, then DidBecomeActive, and the late restore finds background_ false and
    // does nothing.
    enterForeground();
    if (active_) return;
    active_ = true;
    emit(LifecycleEvent::DidBecomeActive);
}

void EventPump::enterBackground() {
    if (terminated_) return;
    // If the minimise arrives before the focus loss, this still puts WillResignActive ahead of
    // DidEnterBackground; the late focus loss then finds active_ false and is dropped.
    resignActive();
    if (background_) return;
    background_ = true;
    emit(LifecycleEvent::DidEnterBackground);
}

void EventPump::enterForeground() {
    // A restore alone does not make the application active; that waits for the focus report.
    if (terminated_ || !background_) return;
    background_ = false;
    emit(LifecycleEvent::WillEnterForeground);
}

void EventPump::quit() {
    // A closed window reports both its close and SDL_QUIT; the application ends once.
    if (terminated_) return;
    // Set before the callbacks run, so nothing they trigger here can emit another life-cycle event
    // or quit twice.
    terminated_ = true;
    emit(LifecycleEvent::WillTerminate);
    if (onQuit) onQuit();
}

}  // namespace wren::platform
