#pragma once

#include <cstdint>
#include <memory>

#include "wren/platform/Clock.h"

namespace wren::platform {
class DisplayLink;
}

// A clock that moves exactly one 60th of a second per period of the main run loop,
// wall clock and monotonic reading alike, from where the clock in use stood when it
// was made: the director's frame time and the engine layer's timers then see exactly
// 1/60 s a frame, so that a headless run of N frames draws the same picture every time.
// The step comes from a display link of its own, after the director's frame, rather
// than from a frame's update: the director skips a frame that took no time, so a clock
// stepped by frames would never move again. Its owner installs it (wren::setClock) and
// puts the real clock back before it goes.
class FrameClock : public wren::Clock {
public:
    static constexpr int64_t kStepMicros = 16667;

    FrameClock();
    ~FrameClock() override;
    bool now(wren::TimeValue& out) override;
    uint64_t monotonicMilliseconds() override;
    void step();

private:
    std::unique_ptr<wren::platform::DisplayLink> link_;
    int64_t wall_ = 0;
    int64_t monotonic_ = 0;
};
