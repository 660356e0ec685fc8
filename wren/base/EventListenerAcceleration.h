#pragma once

#include <functional>

#include "wren/base/EventListener.h"

namespace wren {

class Acceleration;

// Accelerometer samples.
class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Null when `callback` is empty: such a listener could never be called.
    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    bool checkAvailable() override { return true; }
    EventListenerAcceleration* clone() override;

protected:
    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

    std::function<void(Acceleration*, Event*)> onAccelerationEvent_;
};

}  // namespace wren
