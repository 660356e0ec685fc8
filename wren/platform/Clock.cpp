/*
 * Reads the system's wall and monotonic time, and keeps the one pointer through which callers
 * reach either this reader or a substitute.
 */
#include "wren/platform/Clock.h"

#include <sys/time.h>
#include <time.h>

namespace wren {
namespace {

class SystemClock final : public Clock {
public:
    bool now(TimeValue& out) override {
        timeval tv{};
        if (gettimeofday(&tv, nullptr) != 0) return false;
        out.seconds = tv.tv_sec;
        out.microseconds = static_cast<int32_t>(tv.tv_usec);
        return true;
    }
    uint64_t monotonicMilliseconds() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Nanoseconds are cut, not rounded: 2 s and 5,999,999 ns give 2005.
        return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    }
};

SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;

}  // namespace

Clock* getClock() { return g_clock; }
void setClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }

}  // namespace wren
