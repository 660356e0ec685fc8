#pragma once

#include <cstddef>
#include <cstdint>

// A pool of fixed-size blocks for objects made and dropped many times a battle (move
// bodies, agents). A released block goes to the front of a free list threaded through
// the blocks themselves and is handed out again before any new one; nothing goes back
// to the heap before the pool itself is destroyed at exit.
//
// The pools are process-wide and must outlive every object taken from them: a
// process-wide holder of pooled objects asks for the pool in its own constructor, so
// that the pool is made first and, at exit, destroyed last.
class MemoryNodeMgr {
public:
    // Blocks hold objects of at most this alignment.
    static constexpr size_t kAlignment = 8;
    static constexpr size_t kMoveBodyBlockBytes = 300;
    static constexpr size_t kAgentBlockBytes = 700;

    explicit MemoryNodeMgr(size_t blockSize);
    ~MemoryNodeMgr();
    MemoryNodeMgr(const MemoryNodeMgr&) = delete;
    MemoryNodeMgr& operator=(const MemoryNodeMgr&) = delete;

    // The move bodies' pool and the agents' pool.
    static MemoryNodeMgr& moveBodyPool();
    static MemoryNodeMgr& agentPool();

    // A block of blockSize() bytes: the last released one, else a new one.
    void* getData();
    // A block for an object of `size` bytes (a pooled class's operator new); an object
    // that does not fit ends the process with a message rather than overrun a block.
    void* getDataFor(size_t size);
    // Gives a block back. Under AddressSanitizer it stays poisoned until handed out
    // again, so a use after release is reported.
    void release(void* block);

    size_t blockSize() const { return blockSize_; }
    // Blocks ever allocated.
    size_t blockCount() const { return blockCount_; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    FreeBlock* freeHead_ = nullptr;
    // Each allocation starts with a hidden word linking every block for the release
    // at exit; the caller's block follows it.
    void* blockHead_ = nullptr;
    size_t blockSize_;
    size_t blockCount_ = 0;
};

// Whether objects of type T fit a pool of `Bytes`-byte blocks. The pooled classes make
// their objects only through a creator constrained by this, so a class that outgrows
// its pool fails to compile instead of overrunning a block.
template <typename T, size_t Bytes>
concept FitsPoolBlock = sizeof(T) <= Bytes && alignof(T) <= MemoryNodeMgr::kAlignment;
