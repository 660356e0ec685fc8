#pragma once

#include <functional>
#include <vector>

#include "wren/base/EventListener.h"

namespace wren {

class Touch;

// Takes touches one at a time: a touch claimed by `onTouchBegan` (by returning
// true) brings its later phases here; a swallowing listener hides the touches it
// claims from every listener after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccTouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using ccTouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();

    ~EventListenerTouchOneByOne() override = default;

    void setSwallowTouches(bool needSwallow) { needSwallow_ = needSwallow; }
    bool isSwallowTouches() const { return needSwallow_; }

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    ccTouchBeganCallback onTouchBegan;
    ccTouchCallback onTouchMoved;
    ccTouchCallback onTouchEnded;
    ccTouchCallback onTouchCancelled;

    // The touches this listener claimed that have not ended yet; for the dispatcher.
    std::vector<Touch*>& claimedTouches() { return claimedTouches_; }
    const std::vector<Touch*>& claimedTouches() const { return claimedTouches_; }

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

    std::vector<Touch*> claimedTouches_;
    bool needSwallow_ = false;
};

// Takes all the touches of an event that no one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccTouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();

    ~EventListenerTouchAllAtOnce() override = default;

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    ccTouchesCallback onTouchesBegan;
    ccTouchesCallback onTouchesMoved;
    ccTouchesCallback onTouchesEnded;
    ccTouchesCallback onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

}  // namespace wren
