#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel {

// The block of vertices the GL reads a renderer's batches from: memory of the
// layer's allocator, grown and never shrunk.
class VertexBuffer {
public:
    explicit VertexBuffer(uint32_t stride) : stride_(stride) {}
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer();

    // Replaces the block by one of `capacity` vertices (the old contents go).
    // False, keeping the old block, when the memory is refused.
    bool allocate(uint32_t capacity);

    uint8_t* data() const { return data_; }
    uint32_t stride() const { return stride_; }
    uint32_t capacity() const { return capacity_; }
    size_t size() const { return size_t(capacity_) * stride_; }

private:
    uint8_t* data_ = nullptr;
    uint32_t stride_;
    uint32_t capacity_ = 0;
};

}  // namespace kestrel
