#pragma once

#include <cstddef>
#include <cstdint>

#include "wren/base/Sanitizers.h"

namespace kestrel {

// The layer's buffers (file contents, script chunks, texels, vertex buffers) come
// from a thread-caching allocator: each thread keeps a small cache of freed
// blocks, so allocating and freeing buffers of similar sizes takes no lock, and
// the rest is spread over up to 16 locked arenas. Blocks of 256 KiB and more get
// mappings of their own; a few freed ones (16 MiB at most) are kept for the next such
// requests, which then find their pages already there.

// A block of at least `size` bytes (at least 24), aligned to 16 bytes; null when
// the system refuses memory.
void* allocMemory(size_t size);
// Returns a block from allocMemory; any thread may free a block that another
// thread allocated. Null does nothing. Freeing a block twice in a row ends the
// process with a message.
void freeMemory(void* block);

// In the sanitizer builds allocMemory and freeMemory pass through to malloc and free:
// the caching allocator's own mappings would hide every overrun of the layer's buffers
// from the sanitizers. The caching allocator itself is always there, under these names,
// for its own tests.
inline constexpr bool kAllocatorPassesThrough = wren::kMemorySanitized;
void* cachingAllocMemory(size_t size);
void cachingFreeMemory(void* block);

// The calling thread's cache of the caching allocator, for diagnostics.
struct MemoryCacheStats {
    bool hasCache = false;
    uint64_t requests = 0;  // allocations the cache was asked for
    uint64_t hits = 0;      // of those, served from the cache
    size_t freeBytes = 0;   // bytes of the blocks it holds
};
MemoryCacheStats threadMemoryCacheStats();

}  // namespace kestrel
