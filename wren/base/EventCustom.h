#pragma once

#include <string>

#include "wren/base/Event.h"

namespace wren {

// A named notification; its name is also the listener id it is delivered under.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), eventName_(eventName) {}

    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    const std::string& getEventName() const { return eventName_; }

protected:
    void* userData_ = nullptr;
    std::string eventName_;
};

}  // namespace wren
