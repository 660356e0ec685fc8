#pragma once

#include <ctime>

namespace bench {

// This thread's CPU time in seconds: what a paired benchmark compares when the machine is
// shared, since other processes stretch wall time at random but not the CPU time spent.
inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace bench
