/*
 * Checks the caching allocator when blocks cross threads. The first test follows one block from
 * the thread that allocated it into the cache of the thread that freed it. The second runs many
 * threads at once, marks each block with a fill byte and looks for that byte before freeing, so
 * two live blocks that overlap would show up as damage.
 */
#include "Kestrel/src/common/Allocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace kestrel {
namespace {

TEST(AllocatorThreads, BlockFreedOnAnotherThreadLandsInThatThreadsCache) {
    void* block = nullptr;
    std::thread producer([&] {
        block = cachingAllocMemory(100);
        std::memset(block, 0x5a, 100);
    });
    // Joining before the pointer is read makes the producer's writes visible here and ends that
    // thread before the consumer starts.
    producer.join();
    ASSERT_NE(block, nullptr);

    bool reused = false;
    size_t cachedBytes = 0;
    std::thread consumer([&] {
        const MemoryCacheStats before = threadMemoryCacheStats();
        cachingFreeMemory(block);
        const MemoryCacheStats after = threadMemoryCacheStats();
        // The difference isolates this one free: a 100-byte request is served from the 128-byte
        // bin, so 128 bytes are expected.
        cachedBytes = after.freeBytes - before.freeBytes;
        void* again = cachingAllocMemory(100);
        reused = again == block;
        cachingFreeMemory(again);
    });
    consumer.join();
    EXPECT_EQ(cachedBytes, 128u);
    EXPECT_TRUE(reused);
}

// Eight threads allocate, fill, check and free blocks of mixed sizes; a third of
// the blocks are handed to a neighbouring thread to free.
TEST(AllocatorThreads, EightThreadsStress) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    struct Block {
        uint8_t* p;
        size_t size;
        uint8_t fill;
    };
    struct Mailbox {
        std::mutex lock;
        std::deque<Block> blocks;
    };
    // A mutex can be neither copied nor moved, so the vector is built at its full size and never
    // grows.
    std::vector<Mailbox> mailboxes(kThreads);
    std::atomic<int> corrupt{0};
    std::atomic<int> failed{0};

    // Samples every 53rd byte and the last one: for 100 bytes, offsets 0, 53 and 99. The size must
    // not be 0; the sizes drawn below start at 1.
    auto intact = [](const Block& b) {
        for (size_t i = 0; i < b.size; i += 53) {
            if (b.p[i] != b.fill) return false;
        }
        return b.p[b.size - 1] == b.fill;
    };
    auto worker = [&](int id) {
        // A fixed seed per thread (1 for thread 0, 7920 for thread 1) repeats each thread's random
        // sequence, though not how the threads interleave.
        std::mt19937 random(unsigned(id) * 7919u + 1);
        std::vector<Block> mine;
        for (int round = 0; round < kRounds; ++round) {
            const unsigned kind = random() % 100;
            // About 75% of blocks have 1 to 2000 bytes, 23% have 2000 to 15999, and 2% have
            // 300000.
            const size_t size = kind < 75 ? 1 + random() % 2000 : kind < 98 ? 2000 + random() % 14000 : 300000;
            auto* p = static_cast<uint8_t*>(cachingAllocMemory(size));
            if (!p) {
                ++failed;
                continue;
            }
            const uint8_t fill = uint8_t(random());
            std::memset(p, fill, size);
            const Block b{p, size, fill};
            if (random() % 3 == 0) {
                // The modulo closes the ring: thread 7 posts to thread 0.
                std::lock_guard<std::mutex> guard(mailboxes[(id + 1) % kThreads].lock);
                mailboxes[(id + 1) % kThreads].blocks.push_back(b);
            } else {
                mine.push_back(b);
            }
            // At most one block is added per round and one goes whenever there are more than 32,
            // so the list stays bounded.
            if (mine.size() > 32 || (!mine.empty() && random() % 2 == 0)) {
                const size_t i = random() % mine.size();
                if (!intact(mine[i])) ++corrupt;
                cachingFreeMemory(mine[i].p);
                mine[i] = mine.back();
                mine.pop_back();
            }
            std::deque<Block> received;
            {
                std::lock_guard<std::mutex> guard(mailboxes[id].lock);
                // Swapping empties the mailbox in one short step; checking and freeing then run
                // without holding up the sender.
                received.swap(mailboxes[id].blocks);
            }
            for (const Block& r : received) {
                if (!intact(r)) ++corrupt;
                cachingFreeMemory(r.p);
            }
        }
        for (const Block& b : mine) {
            if (!intact(b)) ++corrupt;
            cachingFreeMemory(b.p);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
    for (auto& t : threads) t.join();
    // A neighbour may post after the owner's last look. All threads have been joined, so these
    // blocks can be read without the lock.
    for (auto& box : mailboxes) {
        for (const Block& b : box.blocks) {
            if (!intact(b)) ++corrupt;
            cachingFreeMemory(b.p);
        }
    }
    EXPECT_EQ(corrupt.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

}  // namespace
}  // namespace kestrel
