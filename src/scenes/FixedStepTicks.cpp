/*
 * Turns the frame count into a clock and runs due callbacks one by one, rescanning after each.
 */
#include "src/scenes/FixedStepTicks.h"

void FixedStepTicks::add(uint64_t periodMs, std::function<void()> tick) {
    // A zero period would stay due forever and hang advanceFrame.
    if (periodMs > 0) ticks_.push_back({periodMs, 0, std::move(tick)});
}

void FixedStepTicks::advanceFrame() {
    // Taken from the total, so truncation doesn't accumulate: frames 1, 2, 3 give 16, 33, 50.
    const uint64_t now = uint64_t(++frames_) * 1000 / 60;
    for (;;) {
        Tick* next = nullptr;
        for (Tick& tick : ticks_) {
            if (tick.last + tick.period > now) continue;
            if (!next || tick.last + tick.period < next->last + next->period) next = &tick;
        }
        if (!next) return;
        // Advancing by one period, not to now, lets a 5 ms tick run three times by 16.
        next->last += next->period;
        next->run();
    }
}

void RepeatingShot::onEffectFinished(kestrel::Effect*) {
    // A copy: the scene may let this go from its fire.
    if (const std::function<void()> fire = fire_) fire();
}
