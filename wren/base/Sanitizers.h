#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace wren {

// Whether this build runs under a sanitizer that watches memory (address, thread or
// memory sanitizer). Pools of our own hand their blocks to the system heap in such a
// build, so that the sanitizer sees every block: a use after release, an overrun, a leak.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemorySanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kMemorySanitized = true;
#else
inline constexpr bool kMemorySanitized = false;
#endif
#else
inline constexpr bool kMemorySanitized = false;
#endif

// Memory a pool of our own holds but has not handed out is marked out of bounds for
// AddressSanitizer, so that a use of a released block is reported as it would be on the
// system heap; a pool lifts the mark before it reads or hands out the block. Nothing
// without AddressSanitizer.
inline void poisonMemory(const void* address, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

inline void unpoisonMemory(const void* address, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

}  // namespace wren
