/*
 * Serves blocks from the free list and falls back on malloc. Two chains run side by side: one
 * links the released blocks, the other links every allocation through its header, so the
 * destructor frees blocks whether or not they were released.
 */
#include "src/fight/obj/MemoryNodeMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "wren/base/Sanitizers.h"

namespace {

// A full 8 bytes even where pointers take 4, so that the block behind the header keeps the 8-byte
// alignment.
constexpr size_t kHeaderBytes = 8;
static_assert(sizeof(void*) <= kHeaderBytes);

}  // namespace

// Raised to a pointer's size at least, because a released block stores the free list's link in
// itself.
MemoryNodeMgr::MemoryNodeMgr(size_t blockSize)
    : blockSize_(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : blockSize) {}

MemoryNodeMgr::~MemoryNodeMgr() {
    size_t count = 0;
    for (void* block = blockHead_; block;) {
        void* next;
        std::memcpy(&next, block, sizeof next);
        std::free(block);
        block = next;
        ++count;
    }
    std::printf("MemoryNodeMgr size%zu\n", count);
}

MemoryNodeMgr& MemoryNodeMgr::moveBodyPool() {
    static MemoryNodeMgr pool(kMoveBodyBlockBytes);
    return pool;
}

MemoryNodeMgr& MemoryNodeMgr::agentPool() {
    static MemoryNodeMgr pool(kAgentBlockBytes);
    return pool;
}

void* MemoryNodeMgr::getData() {
    if (FreeBlock* block = freeHead_) {
        // Must come before the link inside the block is read.
        wren::unpoisonMemory(block, blockSize_);
        freeHead_ = block->next;
        return block;
    }
    auto* allocation = static_cast<unsigned char*>(std::malloc(kHeaderBytes + blockSize_));
    if (!allocation) throw std::bad_alloc();
    std::memcpy(allocation, &blockHead_, sizeof blockHead_);
    blockHead_ = allocation;
    ++blockCount_;
    return allocation + kHeaderBytes;
}

void* MemoryNodeMgr::getDataFor(size_t size) {
    if (size > blockSize_) {
        std::fprintf(stderr, "an object of %zu bytes does not fit its pool's %zu-byte blocks\n", size, blockSize_);
        std::abort();
    }
    return getData();
}

void MemoryNodeMgr::release(void* block) {
    if (!block) return;
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = freeHead_;
    freeHead_ = freed;
    // Poisoned last, after the link has been written into it.
    wren::poisonMemory(block, blockSize_);
}
