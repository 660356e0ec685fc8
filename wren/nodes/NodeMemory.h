#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "wren/base/Sanitizers.h"

namespace wren {

// Memory for scene nodes. A frame walks its nodes in the order they were made (a
// parent's children, then the render queue in the same order), thousands of them on a
// busy screen. Taken from large chunks one after another, nodes made one after
// another lie one after another, so the walk reads memory forwards, where the
// processor's prefetchers follow it. Chunks of 2 MiB are asked of the system in huge
// pages, so that such a walk does not miss the address translation cache at every
// node. The first chunks are small, so that a program with few nodes keeps to few pages.
//
// Blocks are whole cache lines, aligned to a line. A released block waits for the
// next node of its size; nothing goes back to the system before the pool is destroyed.
// Blocks larger than kLargest come from the system heap.
class NodeMemory {
public:
    static constexpr std::size_t kAlignment = 64;
    static constexpr std::size_t kLargest = 4096;
    static constexpr std::size_t kFirstChunk = 64 * 1024;
    static constexpr std::size_t kHugeChunk = 2 * 1024 * 1024;

    NodeMemory() = default;
    ~NodeMemory();
    NodeMemory(const NodeMemory&) = delete;
    NodeMemory& operator=(const NodeMemory&) = delete;

    // The process's pool, never destroyed: a node released at exit, after every
    // static object is gone, still finds it.
    static NodeMemory& shared();

    // A block of at least `size` bytes aligned to kAlignment; throws std::bad_alloc when
    // the system refuses memory. Any thread may call it.
    void* allocate(std::size_t size);
    // Gives back a block from allocate(size), with the same size.
    void release(void* block, std::size_t size) noexcept;

    // Bytes of chunks taken from the system so far.
    std::size_t reservedBytes() const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chunk {
        void* base;
        std::size_t bytes;
    };
    static constexpr std::size_t kClasses = kLargest / kAlignment;

    // A new chunk to take blocks from, of at least `wanted` bytes.
    void addChunk(std::size_t wanted);

    mutable std::mutex mutex_;
    FreeBlock* free_[kClasses] = {};
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t nextChunkBytes_ = kFirstChunk;
    std::size_t reserved_ = 0;
    std::vector<Chunk> chunks_;
};

// Whether nodes come from NodeMemory::shared(). The sanitizer builds leave them to the
// system heap, whose sanitizer finds a node used after its release, and a node that
// leaks; the pool itself is there in every build, for its own tests.
inline constexpr bool kNodesFromNodeMemory = !kMemorySanitized;

}  // namespace wren
