/*
 * Declares a listener whose id is the event name given at creation, so different names have
 * different ids.
 */
#pragma once

#include <functional>
#include <string>

#include "wren/base/EventListener.h"

namespace wren {

class EventCustom;

// Listens for custom events of one name.
class EventListenerCustom : public EventListener {
public:
    // The result is autoreleased; retain it to keep it beyond the pool's next clear.
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom() = default;
    bool init(const ListenerID& listenerID, const std::function<void(EventCustom*)>& callback);

    // Kept in typed form so that clone can pass it to create.
    std::function<void(EventCustom*)> onCustomEvent_;
};

}  // namespace wren
