#pragma once

#include <cstdint>

namespace wren {

// A wall-clock reading as the frame loop measures it.
struct TimeValue {
    int64_t seconds = 0;
    int32_t microseconds = 0;
};

// Where the engine (and the layers above) read the time. The system clock is the
// default; tests install a fake one so frame deltas are exact without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall clock; false when it cannot be read.
    virtual bool now(TimeValue& out) = 0;
    // Monotonic time in milliseconds since an arbitrary origin, never wrapping.
    virtual uint64_t monotonicMilliseconds() = 0;
};

Clock* getClock();
// Installs `clock` (not owned); null restores the system clock.
void setClock(Clock* clock);

}  // namespace wren
