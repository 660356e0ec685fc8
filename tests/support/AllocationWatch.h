#pragma once

// Watches every heap allocation of the process in the sanitizer builds (AddressSanitizer
// and ThreadSanitizer both offer allocation hooks): the largest single block since the
// last reset, and an optional ceiling past which the process stops with a stack trace.
// Readers must size their buffers by what their input can hold; this is how tests and
// the fuzz replays check that no header's claim was trusted with an allocation.
//
// Header-only, so that the fuzz replays can use it without the rest of the test support.

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*)) __attribute__((weak));
void __sanitizer_print_stack_trace() __attribute__((weak));
size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
}

namespace wren::test {

class AllocationWatch {
public:
    // False outside the sanitizer builds: nothing is watched there.
    static bool available() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                      __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
        return installed;
    }

    // Bytes the process holds allocated now (the sanitizers' count; the C library's
    // outside the sanitizer builds): what a test allocates and frees again leaves it
    // where it was.
    static size_t liveBytes() {
        if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
        return mallinfo2().uordblks;
    }

    // Forgets the largest block seen so far.
    static void reset() { largest_.store(0, std::memory_order_relaxed); }
    static size_t largest() { return largest_.load(std::memory_order_relaxed); }

    // Any later block larger than `bytes` ends the process (0: no ceiling).
    static void setCeiling(size_t bytes) { ceiling_.store(bytes, std::memory_order_relaxed); }

private:
    static void onMalloc(const volatile void*, size_t size) {
        size_t seen = largest_.load(std::memory_order_relaxed);
        while (size > seen && !largest_.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
        const size_t ceiling = ceiling_.load(std::memory_order_relaxed);
        if (ceiling != 0 && size > ceiling) {
            ceiling_.store(0, std::memory_order_relaxed);
            // No stdio here: it may allocate, and we are inside the allocator.
            char line[160];
            const int n = std::snprintf(line, sizeof line,
                                        "allocation of %zu bytes: more than any input here can justify (ceiling %zu)\n",
                                        size, ceiling);
            if (n > 0) (void)!write(STDERR_FILENO, line, size_t(n));
            if (__sanitizer_print_stack_trace) __sanitizer_print_stack_trace();
            std::_Exit(1);
        }
    }
    static void onFree(const volatile void*) {}

    static inline std::atomic<size_t> largest_{0};
    static inline std::atomic<size_t> ceiling_{0};
};

}  // namespace wren::test
