#pragma once

#include <vector>

#include "wren/base/Event.h"

namespace wren {

class Touch;

// One phase of one or more touches. The touches are not retained: the GL view's
// touch slots own them for as long as their fingers are down.
class EventTouch : public Event {
public:
    // The touch slots of the GL view hold no more fingers than this.
    static constexpr int MAX_TOUCHES = 5;

    enum class EventCode : int32_t {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch() : Event(Type::TOUCH) { touches_.reserve(MAX_TOUCHES); }

    EventCode getEventCode() const { return eventCode_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

    // For the GL view's touch handlers, which fill the event before dispatching it.
    void setEventCode(EventCode eventCode) { eventCode_ = eventCode; }
    void setTouches(const std::vector<Touch*>& touches) { touches_ = touches; }
    std::vector<Touch*>& touches() { return touches_; }

private:
    EventCode eventCode_ = EventCode::BEGAN;
    std::vector<Touch*> touches_;
};

}  // namespace wren
