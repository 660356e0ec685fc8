/*
 * Files a callback under an event name, which serves directly as the listener id, and adapts it to
 * the base class's generic callback.
 */
#include "wren/base/EventListenerCustom.h"

#include "wren/base/EventCustom.h"

namespace wren {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new EventListenerCustom();
    if (!listener->init(eventName, callback)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::init(const ListenerID& listenerID, const std::function<void(EventCustom*)>& callback) {
    // An empty callback does not fail init; checkAvailable reports it instead, since onEvent_ is
    // set either way.
    onCustomEvent_ = callback;
    auto forward = [this](Event* event) {
        if (onCustomEvent_) onCustomEvent_(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerID, forward);
}

bool EventListenerCustom::checkAvailable() {
    return onEvent_ != nullptr && onCustomEvent_ != nullptr;
}

EventListenerCustom* EventListenerCustom::clone() {
    // listenerID_ holds the event name, so the copy listens for the same one.
    return create(listenerID_, onCustomEvent_);
}

}  // namespace wren
