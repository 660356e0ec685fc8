#include "wren/nodes/NodeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace wren {
namespace {

std::uintptr_t address(const void* block) { return reinterpret_cast<std::uintptr_t>(block); }

// Blocks made one after another lie one after another, each on its own lines, whatever
// the size asked: the order a frame walks them in is the order of memory.
TEST(NodeMemoryTest, BlocksMadeInTurnLieInTurnOnWholeLines) {
    struct Row {
        std::size_t size;
        std::size_t stride;  // whole lines
    };
    const Row rows[] = {{1, 64}, {64, 64}, {65, 128}, {448, 448}, {832, 832}, {1000, 1024}, {4096, 4096}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        NodeMemory memory;
        std::vector<void*> blocks;
        for (int i = 0; i < 8; ++i) blocks.push_back(memory.allocate(row.size));
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(address(blocks[i]) % NodeMemory::kAlignment, 0u);
            // Every byte of the block is the caller's.
            std::memset(blocks[i], 0xab, row.size);
            if (i > 0) {
                EXPECT_EQ(address(blocks[i]) - address(blocks[i - 1]), row.stride);
            }
        }
    }
}

// A released block is the next one handed out for its size, and for no other size.
TEST(NodeMemoryTest, ABlockReleasedServesItsOwnSizeNext) {
    NodeMemory memory;
    void* small = memory.allocate(448);
    void* large = memory.allocate(832);
    memory.release(small, 448);
    memory.release(large, 832);

    void* other = memory.allocate(512);
    EXPECT_NE(other, small);
    EXPECT_NE(other, large);
    EXPECT_EQ(memory.allocate(832), large);
    // Sizes that round to the same lines share their blocks.
    EXPECT_EQ(memory.allocate(400), small);
    EXPECT_NE(memory.allocate(448), small);
}

// The first chunks are small and grow; from 2 MiB on, each starts on a huge page, and
// blocks too large for the pool come from the heap without taking a chunk.
TEST(NodeMemoryTest, ChunksGrowToHugePagesAndLargeBlocksGoToTheHeap) {
    NodeMemory memory;
    EXPECT_EQ(memory.reservedBytes(), 0u);
    void* big = memory.allocate(NodeMemory::kLargest + 1);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(address(big) % NodeMemory::kAlignment, 0u);
    std::memset(big, 0, NodeMemory::kLargest + 1);
    memory.release(big, NodeMemory::kLargest + 1);
    EXPECT_EQ(memory.reservedBytes(), 0u);

    memory.allocate(64);
    EXPECT_EQ(memory.reservedBytes(), NodeMemory::kFirstChunk);

    // Fill the chunks in 4 KiB blocks until one of 2 MiB is taken: its first block
    // starts it, on a 2 MiB boundary.
    std::size_t reserved = memory.reservedBytes();
    std::vector<std::size_t> chunkSizes;
    void* first = nullptr;
    while (!first) {
        void* block = memory.allocate(NodeMemory::kLargest);
        const std::size_t now = memory.reservedBytes();
        if (now != reserved) {
            chunkSizes.push_back(now - reserved);
            if (now - reserved == NodeMemory::kHugeChunk) first = block;
            reserved = now;
        }
        ASSERT_LT(now, 16 * NodeMemory::kHugeChunk);
    }
    EXPECT_EQ(chunkSizes, (std::vector<std::size_t>{128 * 1024, 256 * 1024, 512 * 1024, 1024 * 1024, 2048 * 1024}));
    EXPECT_EQ(address(first) % NodeMemory::kHugeChunk, 0u);
    std::memset(first, 0, NodeMemory::kLargest);
}

#if defined(__SANITIZE_ADDRESS__)
// A block is out of bounds from its release until it is handed out again, and the
// chunk's space until it is taken: a node used after its release is reported.
TEST(NodeMemoryTest, ReleasedAndUntakenMemoryIsPoisoned) {
    NodeMemory memory;
    auto* block = static_cast<char*>(memory.allocate(448));
    EXPECT_FALSE(__asan_region_is_poisoned(block, 448));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 448));
    memory.release(block, 448);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 447));
    EXPECT_EQ(memory.allocate(448), block);
    EXPECT_FALSE(__asan_region_is_poisoned(block, 448));
}
#endif

}  // namespace
}  // namespace wren
