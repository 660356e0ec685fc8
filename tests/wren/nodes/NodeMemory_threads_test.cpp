#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "wren/nodes/NodeMemory.h"

namespace wren {
namespace {

// Threads that make and release nodes at once (a loader building a screen beside the
// main thread) each get blocks of their own: no block is handed out twice.
TEST(NodeMemoryThreadsTest, ThreadsGetBlocksOfTheirOwn) {
    NodeMemory memory;
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&memory, &kept, t] {
            const std::size_t size = t % 2 ? 832 : 448;
            for (int i = 0; i < kBlocks; ++i) {
                auto* block = static_cast<unsigned char*>(memory.allocate(size));
                std::memset(block, t, size);
                // Every other block goes back, to be handed out again.
                if (i % 2) {
                    memory.release(block, size);
                } else {
                    kept[static_cast<size_t>(t)].push_back(block);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::vector<void*> all;
    for (int t = 0; t < kThreads; ++t) {
        const std::size_t size = t % 2 ? 832 : 448;
        for (void* block : kept[static_cast<size_t>(t)]) {
            // No other thread wrote over it.
            const auto* bytes = static_cast<const unsigned char*>(block);
            EXPECT_TRUE(std::all_of(bytes, bytes + size, [t](unsigned char b) { return b == t; }));
            all.push_back(block);
        }
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kBlocks / 2));
}

}  // namespace
}  // namespace wren
