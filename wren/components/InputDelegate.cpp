/*
 * Turns touch, keyboard and accelerometer events into calls of overridable handlers. The enabling
 * setters compare the wanted state with a stored flag, drop the old listener and register a new
 * one whose lambdas capture this and forward to the handlers. The touch listener is built from
 * touchMode_ and touchPriority_ at the moment touch is switched on, so changing either while touch
 * is on goes through off and on again. The destructor takes the listeners off the dispatcher,
 * since their lambdas would otherwise point at a dead object.
 */
#include "wren/components/InputDelegate.h"

#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventListenerAcceleration.h"
#include "wren/base/EventListenerKeyboard.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/platform/Device.h"

namespace wrenkit {

namespace {

wren::EventDispatcher* dispatcher() { return wren::Director::getInstance()->getEventDispatcher(); }

// Takes the pointer by reference so that the member itself becomes null: once removed, the
// listener may be gone, and a second call then does nothing.
void unregister(wren::EventListener*& listener) {
    if (listener) dispatcher()->removeEventListener(listener);
    listener = nullptr;
}

}  // namespace

InputDelegate::~InputDelegate() {
    unregister(touchListener_);
    unregister(keyboardListener_);
    unregister(accelerometerListener_);
    wren::Device::setAccelerometerEnabled(false);
}

void InputDelegate::setTouchEnabled(bool enabled) {
    // The flag, not the listener, decides whether there is work: enabling twice registers one
    // listener, and a rebuild has to pass through false first.
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!enabled) {
        unregister(touchListener_);
        return;
    }
    if (touchMode_ == wren::Touch::DispatchMode::ONE_BY_ONE) {
        auto* listener = wren::EventListenerTouchOneByOne::create();
        if (!listener) return;
        // A touch claimed by onTouchBegan goes no further to later listeners. The default handler
        // claims it, so an override returning false is what lets a touch through.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](wren::Touch* t, wren::Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](wren::Touch* t, wren::Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](wren::Touch* t, wren::Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](wren::Touch* t, wren::Event* e) { onTouchCancelled(t, e); };
        touchListener_ = listener;
    } else {
        auto* listener = wren::EventListenerTouchAllAtOnce::create();
        if (!listener) return;
        using Touches = const std::vector<wren::Touch*>&;
        listener->onTouchesBegan = [this](Touches t, wren::Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](Touches t, wren::Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](Touches t, wren::Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](Touches t, wren::Event* e) { onTouchesCancelled(t, e); };
        touchListener_ = listener;
    }
    dispatcher()->addEventListenerWithFixedPriority(touchListener_, touchPriority_);
}

void InputDelegate::setAccelerometerEnabled(bool enabled) {
    if (accelerometerEnabled_ == enabled) return;
    accelerometerEnabled_ = enabled;
    // Removed in both directions, so an old listener cannot stay registered beside the one created
    // below.
    unregister(accelerometerListener_);
    wren::Device::setAccelerometerEnabled(enabled);
    if (!enabled) return;
    accelerometerListener_ = wren::EventListenerAcceleration::create(
        [this](wren::Acceleration* a, wren::Event* e) { onAcceleration(a, e); });
    if (accelerometerListener_) dispatcher()->addEventListenerWithFixedPriority(accelerometerListener_, -1);
}

void InputDelegate::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    unregister(keyboardListener_);
    if (!enabled) return;
    auto* listener = wren::EventListenerKeyboard::create();
    if (!listener) return;
    listener->onKeyPressed = [this](wren::EventKeyboard::KeyCode k, wren::Event* e) { onKeyPressed(k, e); };
    listener->onKeyReleased = [this](wren::EventKeyboard::KeyCode k, wren::Event* e) { onKeyReleased(k, e); };
    keyboardListener_ = listener;
    dispatcher()->addEventListenerWithFixedPriority(listener, -1);
}

void InputDelegate::setTouchMode(wren::Touch::DispatchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    // The mode is read only while a listener is being built. Calling setTouchEnabled(true) alone
    // would return at once because the flag is already set, hence the step through false. With
    // touch off, the new mode just waits for the next enabling.
    if (touchEnabled_) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void InputDelegate::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    // Same rebuild as for the mode: the dispatcher was given the old priority when the listener
    // was registered.
    if (touchEnabled_) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void InputDelegate::onAcceleration(wren::Acceleration*, wren::Event*) {}
void InputDelegate::onKeyPressed(wren::EventKeyboard::KeyCode, wren::Event*) {}
void InputDelegate::onKeyReleased(wren::EventKeyboard::KeyCode, wren::Event*) {}
bool InputDelegate::onTouchBegan(wren::Touch*, wren::Event*) { return true; }
void InputDelegate::onTouchMoved(wren::Touch*, wren::Event*) {}
void InputDelegate::onTouchEnded(wren::Touch*, wren::Event*) {}
void InputDelegate::onTouchCancelled(wren::Touch*, wren::Event*) {}
void InputDelegate::onTouchesBegan(const std::vector<wren::Touch*>&, wren::Event*) {}
void InputDelegate::onTouchesMoved(const std::vector<wren::Touch*>&, wren::Event*) {}
void InputDelegate::onTouchesEnded(const std::vector<wren::Touch*>&, wren::Event*) {}
void InputDelegate::onTouchesCancelled(const std::vector<wren::Touch*>&, wren::Event*) {}

}  // namespace wrenkit
