#pragma once

#include <cstdint>
#include <vector>

#include "wren/base/EventKeyboard.h"
#include "wren/base/Touch.h"

namespace wren {
class Acceleration;
class Event;
class EventListener;
}  // namespace wren

namespace wrenkit {

// Touch, keyboard and accelerometer input for an object that is not a node (a scene
// component): the listeners are registered with fixed priorities on the director's
// dispatcher and call this object's overridable handlers.
class InputDelegate {
public:
    virtual ~InputDelegate();

    virtual bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setTouchEnabled(bool enabled);
    virtual bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    // Also switches the device's accelerometer.
    virtual void setAccelerometerEnabled(bool enabled);
    virtual bool isKeypadEnabled() const { return keypadEnabled_; }
    virtual void setKeypadEnabled(bool enabled);
    // A change rebuilds the touch listener when touch is on.
    virtual void setTouchMode(wren::Touch::DispatchMode mode);
    virtual wren::Touch::DispatchMode getTouchMode() const { return touchMode_; }
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return touchPriority_; }

    virtual void onAcceleration(wren::Acceleration* acceleration, wren::Event* event);
    virtual void onKeyPressed(wren::EventKeyboard::KeyCode keyCode, wren::Event* event);
    virtual void onKeyReleased(wren::EventKeyboard::KeyCode keyCode, wren::Event* event);
    // Claims every touch.
    virtual bool onTouchBegan(wren::Touch* touch, wren::Event* event);
    virtual void onTouchMoved(wren::Touch* touch, wren::Event* event);
    virtual void onTouchEnded(wren::Touch* touch, wren::Event* event);
    virtual void onTouchCancelled(wren::Touch* touch, wren::Event* event);
    virtual void onTouchesBegan(const std::vector<wren::Touch*>& touches, wren::Event* event);
    virtual void onTouchesMoved(const std::vector<wren::Touch*>& touches, wren::Event* event);
    virtual void onTouchesEnded(const std::vector<wren::Touch*>& touches, wren::Event* event);
    virtual void onTouchesCancelled(const std::vector<wren::Touch*>& touches, wren::Event* event);

    // The registered listeners (held by the dispatcher), null when off.
    wren::EventListener* getTouchListener() const { return touchListener_; }
    wren::EventListener* getAccelerometerListener() const { return accelerometerListener_; }
    wren::EventListener* getKeyboardListener() const { return keyboardListener_; }

protected:
    InputDelegate() = default;

private:
    bool touchEnabled_ = false;
    wren::EventListener* touchListener_ = nullptr;
    bool accelerometerEnabled_ = false;
    wren::EventListener* accelerometerListener_ = nullptr;
    bool keypadEnabled_ = false;
    wren::EventListener* keyboardListener_ = nullptr;
    int touchPriority_ = -1;
    wren::Touch::DispatchMode touchMode_ = wren::Touch::DispatchMode::ALL_AT_ONCE;
};

}  // namespace wrenkit
