#pragma once

#include "wren/platform/Clock.h"

namespace wren::test {

// A clock that moves only when told to. Install it for the length of a test:
// the constructor makes it the engine's clock and the destructor restores the system one.
class FakeClock final : public Clock {
public:
    FakeClock() { setClock(this); }
    ~FakeClock() override { setClock(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    bool now(TimeValue& out) override {
        if (failing_) return false;
        out.seconds = micros_ / 1000000;
        out.microseconds = static_cast<int32_t>(micros_ % 1000000);
        return true;
    }
    uint64_t monotonicMilliseconds() override { return static_cast<uint64_t>(micros_ / 1000); }

    void advanceSeconds(double s) { micros_ += static_cast<int64_t>(s * 1e6 + (s >= 0 ? 0.5 : -0.5)); }
    void advanceMicros(int64_t us) { micros_ += us; }
    void setMicros(int64_t us) { micros_ = us; }
    int64_t micros() const { return micros_; }
    // While set, wall-clock reads fail.
    void setFailing(bool failing) { failing_ = failing; }

private:
    int64_t micros_ = 1'000'000'000'000;  // an arbitrary, non-zero start
    bool failing_ = false;
};

}  // namespace wren::test
