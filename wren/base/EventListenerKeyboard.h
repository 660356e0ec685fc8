/*
 * Declares a key listener that is created empty and then set up through its two public callbacks.
 */
#pragma once

#include <functional>

#include "wren/base/EventKeyboard.h"
#include "wren/base/EventListener.h"

namespace wren {

// Key presses and releases.
class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // Either callback may stay empty, and its events are then ignored; checkAvailable asks for
    // just one.
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

}  // namespace wren
