/*
 * Splits one kind of event into a press and a release callback. Both are read when an event
 * arrives, so they can be assigned after create and changed later.
 */
#include "wren/base/EventListenerKeyboard.h"

namespace wren {

const std::string EventListenerKeyboard::LISTENER_ID = "__wr_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    if (!listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerKeyboard::init() {
    auto listener = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) onKeyPressed(keyboardEvent->getKeyCode(), event);
        } else {
            if (onKeyReleased) onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, listener);
}

// False for a newly created listener, until at least one callback is assigned.
bool EventListenerKeyboard::checkAvailable() { return onKeyPressed != nullptr || onKeyReleased != nullptr; }

EventListenerKeyboard* EventListenerKeyboard::clone() {
    // The copy gets its own wrapper from create; copying onEvent_ would send its events to this
    // listener's callbacks.
    EventListenerKeyboard* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

}  // namespace wren
