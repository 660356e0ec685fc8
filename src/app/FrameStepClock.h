#pragma once

#include <cstdint>

#include "wren/platform/Clock.h"
#include "wren/platform/linux/RunLoop.h"

// The clock of a sample scene's fixed-step run: both readings of the engine's clock
// move one 60th of a second per period of the main run loop, so that the director's
// frame time and the engine layer's timers see exactly that much a frame and a
// headless run of N frames draws the same picture every time. The step comes from a
// display link of its own, after the director's frame, rather than from a frame's
// update: the director skips a frame that took no time, so a clock stepped by frames
// would never move again. Installed with wren::setClock while the scene runs.
class FrameStepClock : public wren::Clock {
public:
    static constexpr int64_t kStepMicros = 16667;

    // Starts where the clock in use stands.
    FrameStepClock();

    bool now(wren::TimeValue& out) override;
    uint64_t monotonicMilliseconds() override { return static_cast<uint64_t>(monotonic_ / 1000); }
    void step();

private:
    wren::platform::DisplayLink link_;
    int64_t wall_ = 0;
    int64_t monotonic_ = 0;
};
