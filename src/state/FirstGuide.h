#pragma once

#include <cstdint>

#include "Kestrel/src/common/Kestrel.h"
#include "wren/math/Vec2.h"

// The tutorial controller, standing in until the tutorial arrives: it listens to the
// user events after the application object and takes none of them; its reset at a
// reconnect and what the troop strip tells it are noted (StandInCalls). It runs only
// when told to (setRunning), which nothing but the tests does yet.
class FirstGuide : public kestrel::UserEventListener {
public:
    static FirstGuide* instance();

    bool onUserEvent(kestrel::XEvent*) override { return false; }
    void reset();
    // The tutorial's tick, while it runs (the battle centre's timer).
    void tick(uint64_t milliseconds);

    bool isRunning() const { return running_; }
    void setRunning(bool running) { running_ = running; }

    // The troop strip's reports: a kind was taken (with the own troops left), a cell
    // touch the screen did not take, and the arrow shown at a point.
    void checkDrawStep(int32_t ownTroops);
    void onTroopCellNotTaken();
    void showArrow(const wren::Vec2& point, float angle);
    // Where the current step points; the origin while none does.
    wren::Vec2 guidePoint() const { return wren::Vec2(); }

private:
    FirstGuide() = default;

    bool running_ = false;
};
