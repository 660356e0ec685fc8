/*
 * Puts a listener in its starting state: unregistered, paused and enabled, with fixedPriority_ and
 * node_ left untouched.
 */
#include "wren/base/EventListener.h"

namespace wren {

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback) {
    onEvent_ = callback;
    type_ = type;
    listenerID_ = listenerID;
    isRegistered_ = false;
    paused_ = true;
    isEnabled_ = true;
    return true;
}

}  // namespace wren
