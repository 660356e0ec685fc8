#include "Kestrel/src/common/Allocator.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace kestrel {
namespace {

TEST(Allocator, SameThreadReusesTheFreedBlock) {
    void* p = cachingAllocMemory(100);
    ASSERT_NE(p, nullptr);
    cachingFreeMemory(p);
    const MemoryCacheStats before = threadMemoryCacheStats();
    ASSERT_TRUE(before.hasCache);
    EXPECT_GE(before.freeBytes, 128u);
    void* q = cachingAllocMemory(100);
    EXPECT_EQ(q, p);  // from the 128-byte bin
    const MemoryCacheStats after = threadMemoryCacheStats();
    EXPECT_EQ(after.requests, before.requests + 1);
    EXPECT_EQ(after.hits, before.hits + 1);
    EXPECT_EQ(after.freeBytes, before.freeBytes - 128);

    // A similar size shares the bin; the next size up may take a larger block.
    cachingFreeMemory(q);
    void* r = cachingAllocMemory(120);
    EXPECT_EQ(r, p);
    cachingFreeMemory(r);
    cachingFreeMemory(nullptr);  // nothing
}

TEST(Allocator, BlocksAreAlignedAndUsable) {
    const size_t sizes[] = {0, 1, 7, 24, 25, 100, 4096, 8192, 8193, 9000, 100000, 300000, 2u << 20};
    for (size_t size : sizes) {
        auto* p = static_cast<uint8_t*>(cachingAllocMemory(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << size;
        const size_t usable = std::max<size_t>(size, 24);
        std::memset(p, 0xab, usable);
        EXPECT_EQ(p[usable - 1], 0xab);
        cachingFreeMemory(p);
    }
}

TEST(Allocator, LargeBlocksBypassTheCache) {
    struct Case {
        size_t size;
        bool cached;
    };
    const Case cases[] = {{8192, true}, {9000, false}, {200000, false}, {1u << 20, false}};
    for (const Case& c : cases) {
        cachingFreeMemory(cachingAllocMemory(1));  // make sure this thread has its cache
        const MemoryCacheStats before = threadMemoryCacheStats();
        void* p = cachingAllocMemory(c.size);
        ASSERT_NE(p, nullptr);
        const MemoryCacheStats mid = threadMemoryCacheStats();
        EXPECT_EQ(mid.requests, before.requests + (c.cached ? 1 : 0)) << c.size;
        cachingFreeMemory(p);
        const MemoryCacheStats after = threadMemoryCacheStats();
        if (c.cached) {
            EXPECT_EQ(after.freeBytes, mid.freeBytes + c.size) << c.size;
        } else {
            EXPECT_EQ(after.freeBytes, mid.freeBytes) << c.size;
        }
    }
}

TEST(Allocator, CacheKeepsLessThanHalfAMegabyte) {
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i) blocks.push_back(cachingAllocMemory(4096));
    for (void* p : blocks) cachingFreeMemory(p);
    const MemoryCacheStats stats = threadMemoryCacheStats();
    EXPECT_LT(stats.freeBytes, 0x80000u);
    EXPECT_GT(stats.freeBytes, 0u);
}

long threadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The freed mappings are kept for the whole process, so other tests leave theirs behind
// (some never written to, whose pages fault in when taken). One freed block the size of
// the whole keeping (16 MiB) pushes every other out and is then the only one kept.
void keepOnlyOneMapping() {
    void* p = cachingAllocMemory((16u << 20) - (64u << 10));
    ASSERT_NE(p, nullptr);
    cachingFreeMemory(p);
}

// A freed large block keeps its mapping for the next large request that fits in it, so
// writing the new block faults no page in; one too small for the request is not taken.
TEST(Allocator, FreedLargeMappingsServeTheNextLargeRequest) {
    struct Case {
        size_t first;
        size_t second;
        bool reused;
    };
    const Case cases[] = {
        {4u << 20, 4u << 20, true},    // a texture of the same size again
        {4u << 20, 1u << 20, true},    // a smaller one: the mapping is cut to size
        {300000, 3u << 20, false},     // larger than anything kept: a fresh mapping
    };
    for (const Case& c : cases) {
        keepOnlyOneMapping();
        auto* p = static_cast<uint8_t*>(cachingAllocMemory(c.first));
        ASSERT_NE(p, nullptr);
        std::memset(p, 1, c.first);
        cachingFreeMemory(p);

        const long before = threadPageFaults();
        auto* q = static_cast<uint8_t*>(cachingAllocMemory(c.second));
        ASSERT_NE(q, nullptr);
        std::memset(q, 2, c.second);
        const long faults = threadPageFaults() - before;
        EXPECT_EQ(q[c.second - 1], 2);
        const long pages = long(c.second / 4096);
        if (c.reused) {
            EXPECT_LT(faults, pages / 8) << c.first << " then " << c.second;
        } else {
            EXPECT_GE(faults, pages / 2) << c.first << " then " << c.second;
        }
        cachingFreeMemory(q);
    }
}

// Contents survive whatever the neighbours do: splitting, merging and returning
// whole segments must never overlap two live blocks.
TEST(Allocator, LiveBlocksKeepTheirContents) {
    std::mt19937 random(1234);
    struct Live {
        uint8_t* p;
        size_t size;
        uint8_t fill;
    };
    std::vector<Live> live;
    auto check = [](const Live& b) {
        for (size_t i = 0; i < b.size; i += 61) {
            if (b.p[i] != b.fill) return false;
        }
        return b.p[b.size - 1] == b.fill;
    };
    for (int round = 0; round < 20000; ++round) {
        if (live.empty() || random() % 3 != 0) {
            const unsigned kind = random() % 100;
            size_t size = kind < 70 ? 1 + random() % 600 : kind < 97 ? 600 + random() % 20000 : 200000 + random() % 200000;
            auto* p = static_cast<uint8_t*>(cachingAllocMemory(size));
            ASSERT_NE(p, nullptr);
            const uint8_t fill = uint8_t(random());
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        } else {
            const size_t i = random() % live.size();
            ASSERT_TRUE(check(live[i])) << "block of " << live[i].size << " bytes was overwritten";
            cachingFreeMemory(live[i].p);
            live[i] = live.back();
            live.pop_back();
        }
    }
    for (const Live& b : live) {
        ASSERT_TRUE(check(b));
        cachingFreeMemory(b.p);
    }
}

using AllocatorDeathTest = ::testing::Test;

TEST_F(AllocatorDeathTest, FreeingTwiceInARowEndsTheProcess) {
    EXPECT_DEATH(
        {
            void* p = cachingAllocMemory(100);
            cachingFreeMemory(p);
            cachingFreeMemory(p);
        },
        "Attempt to free already freed memory block 0x[0-9a-f]+ - aborting!");
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(AllocatorDeathTest, LayerBuffersAreSeenByAddressSanitizer) {
    // The layer's file and XML buffers come from allocMemory: an overrun of one must be
    // reported, which the caching allocator's own mappings would hide.
    static_assert(kAllocatorPassesThrough);
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(allocMemory(100));
            p[100] = 1;
            freeMemory(const_cast<char*>(p));
        },
        "heap-buffer-overflow");
}
#endif

TEST_F(AllocatorDeathTest, FreeingABlockNotInUseEndsTheProcess) {
    EXPECT_DEATH(
        {
            void* p = cachingAllocMemory(9000);  // goes back to its arena at once
            cachingFreeMemory(p);
            cachingFreeMemory(p);
        },
        "");
    EXPECT_DEATH(
        {
            void* p = cachingAllocMemory(1u << 20);  // its mapping is kept, marked free
            cachingFreeMemory(p);
            cachingFreeMemory(p);
        },
        "");
}

}  // namespace
}  // namespace kestrel
