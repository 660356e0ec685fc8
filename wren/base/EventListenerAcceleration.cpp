/*
 * Wraps a typed acceleration callback in the generic event callback that the base class stores, so
 * that calling the base callback reaches the typed one.
 */
#include "wren/base/EventListenerAcceleration.h"

#include "wren/base/EventAcceleration.h"

namespace wren {

const std::string EventListenerAcceleration::LISTENER_ID = "__wr_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback) {
    auto* listener = new EventListenerAcceleration();
    if (!listener->init(callback)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    if (!callback) return false;
    // The wrapper captures the listener, not the callback, and reads onAccelerationEvent_ only
    // when called. That is why the member can be set after the base init.
    auto listener = [this](Event* event) {
        auto* accelerationEvent = static_cast<EventAcceleration*>(event);
        onAccelerationEvent_(accelerationEvent->getAcceleration(), event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, listener)) return false;
    onAccelerationEvent_ = callback;
    return true;
}

// Going through create gives the copy a wrapper bound to itself.
EventListenerAcceleration* EventListenerAcceleration::clone() { return create(onAccelerationEvent_); }

}  // namespace wren
