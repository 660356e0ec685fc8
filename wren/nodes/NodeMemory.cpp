#include "wren/nodes/NodeMemory.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace wren {

namespace {

constexpr std::size_t roundUp(std::size_t size, std::size_t to) { return (size + to - 1) / to * to; }

// `bytes` of fresh pages starting at a multiple of `alignment` (a power of two), or null.
void* mapAligned(std::size_t bytes, std::size_t alignment) {
    if (alignment <= 4096) {
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return mapped == MAP_FAILED ? nullptr : mapped;
    }
    const std::size_t span = bytes + alignment;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start, alignment);
    // The slack before and after the aligned span goes back at once.
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t tail = aligned + bytes;
    if (start + span > tail) munmap(reinterpret_cast<void*>(tail), start + span - tail);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

NodeMemory::~NodeMemory() {
    for (const Chunk& chunk : chunks_) {
        unpoisonMemory(chunk.base, chunk.bytes);
        munmap(chunk.base, chunk.bytes);
    }
}

NodeMemory& NodeMemory::shared() {
    static NodeMemory* const memory = new NodeMemory;
    return *memory;
}

void* NodeMemory::allocate(std::size_t size) {
    const std::size_t bytes = roundUp(std::max<std::size_t>(size, 1), kAlignment);
    if (bytes > kLargest) return ::operator new(bytes, std::align_val_t{kAlignment});
    std::lock_guard<std::mutex> lock(mutex_);
    FreeBlock*& head = free_[bytes / kAlignment - 1];
    if (FreeBlock* block = head) {
        unpoisonMemory(block, bytes);
        head = block->next;
        return block;
    }
    if (static_cast<std::size_t>(end_ - next_) < bytes) addChunk(bytes);
    void* block = next_;
    next_ += bytes;
    unpoisonMemory(block, bytes);
    return block;
}

void NodeMemory::release(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t bytes = roundUp(std::max<std::size_t>(size, 1), kAlignment);
    if (bytes > kLargest) {
        ::operator delete(block, bytes, std::align_val_t{kAlignment});
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    FreeBlock*& head = free_[bytes / kAlignment - 1];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = head;
    head = freed;
    // Out of bounds until handed out again; allocate() lifts it before reading the link.
    poisonMemory(block, bytes);
}

std::size_t NodeMemory::reservedBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reserved_;
}

void NodeMemory::addChunk(std::size_t wanted) {
    // The end of the chunk left behind is too short for this block: it stays unused
    // (less than kLargest bytes), rather than be cut up for the free lists.
    const std::size_t bytes = std::max(nextChunkBytes_, roundUp(wanted, kFirstChunk));
    const bool huge = bytes >= kHugeChunk;
    chunks_.reserve(chunks_.size() + 1);
    void* base = mapAligned(bytes, huge ? kHugeChunk : kAlignment);
    if (!base) throw std::bad_alloc();
    if (huge) madvise(base, bytes, MADV_HUGEPAGE);
    chunks_.push_back({base, bytes});
    poisonMemory(base, bytes);
    next_ = static_cast<char*>(base);
    end_ = next_ + bytes;
    reserved_ += bytes;
    nextChunkBytes_ = std::min(nextChunkBytes_ * 2, kHugeChunk);
}

}  // namespace wren
