/*
 * Creates and copies the two kinds of touch listener. Both leave the base onEvent_ empty and
 * expose public callbacks for the touch phases instead. A listener comes out of create without
 * callbacks, so checkAvailable is false until the caller assigns what its kind needs.
 */
#include "wren/base/EventListenerTouch.h"

namespace wren {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__wr_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__wr_touch_all_at_once";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    if (!listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::init() {
    // The dispatcher calls the touch callbacks itself; there is no event callback.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

// Only this callback is required: its return value claims a touch, and without a claim the later
// phases would not come here.
bool EventListenerTouchOneByOne::checkAvailable() { return onTouchBegan != nullptr; }

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    EventListenerTouchOneByOne* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // Copies the pointers to the touches claimed so far, without retaining them.
    copy->claimedTouches_ = claimedTouches_;
    copy->needSwallow_ = needSwallow_;
    return copy;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    if (!listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    // One phase is enough here, whichever it is, because this kind has no claiming step that the
    // later phases depend on.
    return onTouchesBegan != nullptr || onTouchesMoved != nullptr || onTouchesEnded != nullptr ||
           onTouchesCancelled != nullptr;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    // Registration, pause and enabled state, priority and node are not carried over; the copy has
    // the defaults.
    EventListenerTouchAllAtOnce* copy = create();
    if (!copy) return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

}  // namespace wren
