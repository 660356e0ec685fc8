/*
 * Keeps two microsecond counters that start from the clock in use and grow by one fixed step per
 * display link period.
 */
#include "src/app/FrameClock.h"

#include "wren/platform/linux/RunLoop.h"

FrameClock::FrameClock() : link_(std::make_unique<wren::platform::DisplayLink>([this] { step(); })) {
    wren::Clock* real = wren::getClock();
    wren::TimeValue now;
    // If this read fails, wall_ stays 0 and counts from there.
    if (real->now(now)) wall_ = now.seconds * 1000000 + now.microseconds;
    monotonic_ = static_cast<int64_t>(real->monotonicMilliseconds()) * 1000;
    link_->addToRunLoop(wren::platform::RunLoop::main());
}

FrameClock::~FrameClock() = default;

bool FrameClock::now(wren::TimeValue& out) {
    out.seconds = wall_ / 1000000;
    out.microseconds = static_cast<int32_t>(wall_ % 1000000);
    return true;
}

// From zero, successive steps read 0, 16, 33 and 50.
uint64_t FrameClock::monotonicMilliseconds() { return static_cast<uint64_t>(monotonic_ / 1000); }

void FrameClock::step() {
    wall_ += kStepMicros;
    monotonic_ += kStepMicros;
}
