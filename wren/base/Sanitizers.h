#pragma once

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

}  // namespace wren
