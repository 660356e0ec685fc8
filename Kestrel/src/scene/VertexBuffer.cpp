/*
 * Owns one block of raw vertex memory, capacity times stride bytes long, and swaps it for a new
 * one on request.
 */
#include "Kestrel/src/scene/VertexBuffer.h"

#include "Kestrel/src/common/Allocator.h"

namespace kestrel {

VertexBuffer::~VertexBuffer() { freeMemory(data_); }

bool VertexBuffer::allocate(uint32_t capacity) {
    auto* block = static_cast<uint8_t*>(allocMemory(size_t(capacity) * stride_));
    if (!block) return false;
    // Freed only once the new block exists, so data and capacity still match after a refusal.
    freeMemory(data_);
    data_ = block;
    capacity_ = capacity;
    return true;
}

}  // namespace kestrel
