#include "Kestrel/src/common/Allocator.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

namespace kestrel {

namespace {

// Process-wide parameters.
constexpr size_t kGranularity = 0x100000;   // arena memory is mapped in these steps
constexpr size_t kMmapThreshold = 0x40000;  // requests this large get a mapping of their own
constexpr size_t kTrimThreshold = 0x200000; // free arena space beyond this goes back to the system
constexpr size_t kCacheLimit = 0x80000;     // freed bytes a thread may keep
constexpr int kMaxArenas = 16;
constexpr int kMaxCaches = 256;
constexpr int kCacheBins = 10;              // 16, 32, ..., 8192 bytes
constexpr size_t kMinRequest = 24;
constexpr size_t kMaxCachedRequest = 8192;
constexpr size_t kMaxCachedUsable = 8208;
// Freed mappings of their own kept for the next large request: texels and unpacked files
// come and go in similar sizes, and a fresh mapping costs a page fault for every page
// written (a thousand for a 1024 x 1024 texture).
constexpr int kMappedCacheSlots = 4;
constexpr size_t kMappedCacheBytes = 0x1000000;  // 16 MB of mappings kept at most

// ---------------------------------------------------------------------------------
// Chunks: boundary-tagged blocks of 16-byte multiples. The header word holds the
// size, three flags and, in its top byte, the index of the owning arena. While a
// chunk is in use its payload runs on over the next chunk's `prevFoot`, which is
// only meaningful (the size of this chunk) while this chunk is free.

constexpr uint64_t kInUse = 1;      // this chunk is in use
constexpr uint64_t kPrevInUse = 2;  // the chunk before it is in use
constexpr uint64_t kMapped = 4;     // a mapping of its own, outside every arena
constexpr int kArenaShift = 56;
constexpr uint64_t kSizeMask = ((uint64_t(1) << kArenaShift) - 1) & ~uint64_t(15);
constexpr size_t kChunkOverhead = 16;   // prevFoot and head before the payload
constexpr size_t kMinChunk = 32;

struct Chunk {
    uint64_t prevFoot;
    uint64_t head;
    Chunk* next;  // links of free chunks only
    Chunk* prev;
};

// The header word is read without the arena lock by the thread that frees a
// block, while the arena may be flipping its "previous in use" flag for a
// neighbour's sake; both sides go through atomic accesses.
inline uint64_t loadHead(Chunk* c) {
    return std::atomic_ref<uint64_t>(c->head).load(std::memory_order_relaxed);
}
inline void storeHead(Chunk* c, uint64_t v) {
    std::atomic_ref<uint64_t>(c->head).store(v, std::memory_order_relaxed);
}
inline void setPrevInUse(Chunk* c) {
    std::atomic_ref<uint64_t>(c->head).fetch_or(kPrevInUse, std::memory_order_relaxed);
}
inline void clearPrevInUse(Chunk* c) {
    std::atomic_ref<uint64_t>(c->head).fetch_and(~kPrevInUse, std::memory_order_relaxed);
}
inline size_t sizeOf(uint64_t head) { return size_t(head & kSizeMask); }
inline Chunk* chunkAt(void* p, size_t offset) { return reinterpret_cast<Chunk*>(static_cast<char*>(p) + offset); }
inline Chunk* chunkOf(void* payload) { return reinterpret_cast<Chunk*>(static_cast<char*>(payload) - kChunkOverhead); }
inline void* payloadOf(Chunk* c) { return reinterpret_cast<char*>(c) + kChunkOverhead; }
inline size_t alignUp(size_t n, size_t to) { return (n + to - 1) & ~(to - 1); }

// Segments: one granularity-sized mapping each, a header, the chunks, and a
// fencepost header that is always "in use" so that nothing merges past the end.
struct Segment {
    Segment* next;
    Segment* prev;
    uint64_t reserved[2];
};
constexpr size_t kSegmentHeader = sizeof(Segment);
constexpr size_t kSegmentChunkSpace = kGranularity - kSegmentHeader - kChunkOverhead;
static_assert(kSegmentHeader % 16 == 0);

constexpr int kSmallBins = 32;  // exact sizes below 512, 16 apart
constexpr int kLargeBins = 16;  // one per power of two from 512 up
constexpr size_t kLargeMin = 512;

struct Params {
    size_t pageSize = 0;
    size_t magic = 0;
};
Params gParams;

struct Arena {
    size_t magic = 0;
    int index = 0;
    std::recursive_mutex mutex;
    Segment* segments = nullptr;
    size_t freeBytes = 0;  // in free chunks
    uint32_t smallMap = 0;
    uint32_t largeMap = 0;
    Chunk* smallBins[kSmallBins] = {};
    Chunk* largeBins[kLargeBins] = {};
};

[[noreturn]] void corrupted() {
    std::abort();
}

inline void checkArena(const Arena* a) {
    if (a->magic != gParams.magic) corrupted();
}

int largeIndex(size_t size) {
    int i = 63 - __builtin_clzll(uint64_t(size)) - 9;
    return i < kLargeBins ? i : kLargeBins - 1;
}

void binInsert(Arena* a, Chunk* c, size_t size) {
    Chunk** bin;
    if (size < kLargeMin) {
        const int i = int(size >> 4);
        bin = &a->smallBins[i];
        a->smallMap |= 1u << i;
    } else {
        const int i = largeIndex(size);
        bin = &a->largeBins[i];
        a->largeMap |= 1u << i;
    }
    c->prev = nullptr;
    c->next = *bin;
    if (*bin) (*bin)->prev = c;
    *bin = c;
    a->freeBytes += size;
}

void binUnlink(Arena* a, Chunk* c, size_t size) {
    Chunk** bin;
    uint32_t* map;
    int i;
    if (size < kLargeMin) {
        i = int(size >> 4);
        bin = &a->smallBins[i];
        map = &a->smallMap;
    } else {
        i = largeIndex(size);
        bin = &a->largeBins[i];
        map = &a->largeMap;
    }
    if (c->prev) {
        c->prev->next = c->next;
    } else {
        if (*bin != c) corrupted();
        *bin = c->next;
    }
    if (c->next) c->next->prev = c->prev;
    if (!*bin) *map &= ~(1u << i);
    if (a->freeBytes < size) corrupted();
    a->freeBytes -= size;
}

Chunk* findFit(Arena* a, size_t nb) {
    if (nb < kLargeMin) {
        const uint32_t fits = a->smallMap & ~((1u << (nb >> 4)) - 1);
        if (fits) return a->smallBins[__builtin_ctz(fits)];
        if (a->largeMap) return a->largeBins[__builtin_ctz(a->largeMap)];
        return nullptr;
    }
    const int i = largeIndex(nb);
    Chunk* best = nullptr;
    for (Chunk* c = a->largeBins[i]; c; c = c->next) {
        const size_t size = sizeOf(loadHead(c));
        if (size >= nb && (!best || size < sizeOf(loadHead(best)))) {
            best = c;
            if (size == nb) break;
        }
    }
    if (best) return best;
    const uint32_t above = i + 1 < 32 ? a->largeMap & ~((1u << (i + 1)) - 1) : 0;
    if (above) return a->largeBins[__builtin_ctz(above)];
    return nullptr;
}

bool addSegment(Arena* a) {
    void* base = mmap(nullptr, kGranularity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return false;
    auto* seg = static_cast<Segment*>(base);
    seg->prev = nullptr;
    seg->next = a->segments;
    if (a->segments) a->segments->prev = seg;
    a->segments = seg;

    Chunk* c = chunkAt(base, kSegmentHeader);
    storeHead(c, kSegmentChunkSpace | kPrevInUse | uint64_t(a->index) << kArenaShift);
    Chunk* fence = chunkAt(c, kSegmentChunkSpace);
    fence->prevFoot = kSegmentChunkSpace;
    storeHead(fence, kInUse);
    binInsert(a, c, kSegmentChunkSpace);
    return true;
}

void releaseSegment(Arena* a, Chunk* whole) {
    auto* seg = reinterpret_cast<Segment*>(reinterpret_cast<char*>(whole) - kSegmentHeader);
    if (seg->prev) {
        seg->prev->next = seg->next;
    } else {
        a->segments = seg->next;
    }
    if (seg->next) seg->next->prev = seg->prev;
    munmap(seg, kGranularity);
}

// Called with the arena locked.
void* arenaAlloc(Arena* a, size_t request) {
    const size_t nb = request + 8 <= kMinChunk ? kMinChunk : alignUp(request + 8, 16);
    Chunk* c = findFit(a, nb);
    if (!c) {
        if (!addSegment(a)) return nullptr;
        c = findFit(a, nb);
        if (!c) return nullptr;
    }
    size_t size = sizeOf(loadHead(c));
    binUnlink(a, c, size);
    const uint64_t arenaBits = uint64_t(a->index) << kArenaShift;
    if (size - nb >= kMinChunk) {
        Chunk* rest = chunkAt(c, nb);
        const size_t restSize = size - nb;
        storeHead(rest, restSize | kPrevInUse | arenaBits);
        chunkAt(rest, restSize)->prevFoot = restSize;
        binInsert(a, rest, restSize);
        size = nb;
    } else {
        setPrevInUse(chunkAt(c, size));
    }
    storeHead(c, size | kInUse | kPrevInUse | arenaBits);
    return payloadOf(c);
}

// Called with the arena locked.
void arenaFree(Arena* a, Chunk* c) {
    const uint64_t head = loadHead(c);
    size_t size = sizeOf(head);
    // A stale header inside a merged chunk must not read as in use.
    storeHead(c, head & ~kInUse);
    Chunk* next = chunkAt(c, size);
    if (!(head & kPrevInUse)) {
        const size_t prevSize = size_t(c->prevFoot);
        Chunk* prev = reinterpret_cast<Chunk*>(reinterpret_cast<char*>(c) - prevSize);
        binUnlink(a, prev, prevSize);
        c = prev;
        size += prevSize;
    }
    const uint64_t nextHead = loadHead(next);
    if (!(nextHead & kInUse)) {
        const size_t nextSize = sizeOf(nextHead);
        binUnlink(a, next, nextSize);
        size += nextSize;
    } else {
        clearPrevInUse(next);
    }
    storeHead(c, size | kPrevInUse | uint64_t(a->index) << kArenaShift);
    chunkAt(c, size)->prevFoot = size;
    if (size == kSegmentChunkSpace && a->freeBytes + size > kTrimThreshold) {
        releaseSegment(a, c);
        return;
    }
    binInsert(a, c, size);
}

// The freed mappings kept, oldest first, with their whole sizes in their headers (not
// marked in use, so that freeing one again ends the process). Any thread frees, so a
// lock guards them; requests this large are few.
struct MappedCache {
    std::mutex lock;
    Chunk* blocks[kMappedCacheSlots] = {};
    int count = 0;
    size_t bytes = 0;
};

MappedCache& mappedCache() {
    // Never destroyed: blocks may be freed by threads that outlive static destruction.
    alignas(MappedCache) static unsigned char storage[sizeof(MappedCache)];
    static MappedCache* cache = new (storage) MappedCache;
    return *cache;
}

// The smallest kept mapping of at least `total` bytes, cut down to `total`; null when
// none is large enough.
Chunk* takeMapping(size_t total) {
    MappedCache& cache = mappedCache();
    Chunk* found = nullptr;
    size_t size = 0;
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        int best = -1;
        for (int i = 0; i < cache.count; ++i) {
            const size_t s = sizeOf(loadHead(cache.blocks[i]));
            if (s >= total && (best < 0 || s < size)) {
                best = i;
                size = s;
            }
        }
        if (best < 0) return nullptr;
        found = cache.blocks[best];
        for (int i = best + 1; i < cache.count; ++i) cache.blocks[i - 1] = cache.blocks[i];
        --cache.count;
        cache.bytes -= size;
    }
    if (size > total) munmap(reinterpret_cast<char*>(found) + total, size - total);
    return found;
}

// Keeps a freed mapping of `size` bytes, unmapping the oldest kept ones to make room;
// false when it is too large to keep.
bool keepMapping(Chunk* c, size_t size) {
    if (size > kMappedCacheBytes) return false;
    storeHead(c, size | kMapped);
    MappedCache& cache = mappedCache();
    Chunk* evicted[kMappedCacheSlots];
    int evictedCount = 0;
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        while (cache.count > 0 && (cache.count == kMappedCacheSlots || cache.bytes + size > kMappedCacheBytes)) {
            Chunk* oldest = cache.blocks[0];
            cache.bytes -= sizeOf(loadHead(oldest));
            evicted[evictedCount++] = oldest;
            for (int i = 1; i < cache.count; ++i) cache.blocks[i - 1] = cache.blocks[i];
            --cache.count;
        }
        cache.blocks[cache.count++] = c;
        cache.bytes += size;
    }
    for (int i = 0; i < evictedCount; ++i) munmap(evicted[i], sizeOf(loadHead(evicted[i])));
    return true;
}

void* allocMapped(size_t request) {
    const size_t total = alignUp(request + kChunkOverhead, gParams.pageSize);
    if (total < request) return nullptr;
    Chunk* c = takeMapping(total);
    if (!c) {
        void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return nullptr;
        c = static_cast<Chunk*>(base);
    }
    c->prevFoot = 0;
    storeHead(c, total | kInUse | kMapped);
    return payloadOf(c);
}

void freeMapped(Chunk* c, uint64_t head) {
    if (!keepMapping(c, sizeOf(head))) munmap(c, sizeOf(head));
}

// ---------------------------------------------------------------------------------
// Thread caches. A cached block is still in use as far as its arena knows; its
// first bytes hold the cache's bookkeeping.

struct CachedBlock {
    uint32_t sequence;  // the cache's free sequence when it came in
    uint32_t binSize;
    CachedBlock* prev;
    CachedBlock* next;
};
static_assert(sizeof(CachedBlock) <= kMinRequest, "bookkeeping fits the smallest block");

struct ThreadCache {
    pthread_t owner;
    int arena;
    uint32_t freeSequence;
    uint64_t requests;
    uint64_t hits;
    int64_t freeBytes;
    struct Bin {
        CachedBlock* head;
        CachedBlock* tail;
    } bins[kCacheBins];
};

struct Pool {
    std::mutex lock;
    std::atomic<int> arenaCount{0};
    std::atomic<Arena*> arenas[kMaxArenas] = {};
    std::atomic<ThreadCache*> caches[kMaxCaches] = {};
    alignas(Arena) unsigned char arenaStorage[kMaxArenas][sizeof(Arena)];
};

// Per thread: 0 not yet seen, cache slot + 1, or ~arena index for a thread
// without a cache.
thread_local intptr_t tThreadKey = 0;

// Called with the pool lock held.
Arena* createArena(Pool& pool) {
    const int index = pool.arenaCount.load(std::memory_order_relaxed);
    auto* a = new (pool.arenaStorage[index]) Arena;
    a->magic = gParams.magic;
    a->index = index;
    pool.arenas[index].store(a, std::memory_order_release);
    pool.arenaCount.store(index + 1, std::memory_order_release);
    return a;
}

Pool* createPool() {
    static std::mutex paramsLock;
    {
        std::lock_guard<std::mutex> guard(paramsLock);
        const long page = sysconf(_SC_PAGESIZE);
        if (page <= 0 || (page & (page - 1)) != 0) corrupted();
        gParams.pageSize = size_t(page);
        size_t magic = size_t(std::time(nullptr)) ^ size_t(0x55555555u);
        magic |= 8;
        magic &= ~size_t(7);
        gParams.magic = magic;
    }
    // Never destroyed: blocks may be freed by threads that outlive static destruction.
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    auto* pool = new (storage) Pool;
    std::lock_guard<std::mutex> guard(pool->lock);
    createArena(*pool);
    return pool;
}

Pool& pool() {
    static Pool* instance = createPool();
    return *instance;
}

unsigned currentThreadId() {
    return unsigned(syscall(SYS_gettid));
}

ThreadCache* threadCache(Pool& p) {
    if (tThreadKey > 0) {
        ThreadCache* cache = p.caches[tThreadKey - 1].load(std::memory_order_relaxed);
        if (!cache || !pthread_equal(cache->owner, pthread_self())) corrupted();
        return cache;
    }
    if (tThreadKey < 0) return nullptr;

    std::lock_guard<std::mutex> guard(p.lock);
    const int arenas = p.arenaCount.load(std::memory_order_relaxed);
    const int preferred = int(currentThreadId() % unsigned(arenas));
    for (int slot = 0; slot < kMaxCaches; ++slot) {
        if (p.caches[slot].load(std::memory_order_relaxed)) continue;
        Arena* first = p.arenas[0].load(std::memory_order_acquire);
        void* memory;
        {
            std::lock_guard<std::recursive_mutex> arenaGuard(first->mutex);
            checkArena(first);
            memory = arenaAlloc(first, sizeof(ThreadCache));
        }
        if (!memory) break;
        std::memset(memory, 0, sizeof(ThreadCache));
        auto* cache = static_cast<ThreadCache*>(memory);
        cache->owner = pthread_self();
        cache->arena = preferred;
        p.caches[slot].store(cache, std::memory_order_relaxed);
        tThreadKey = slot + 1;
        return cache;
    }
    tThreadKey = ~intptr_t(preferred);
    return nullptr;
}

// Returns the arena to allocate from, locked: the preferred one when it is free
// at once, else any other free at once, else a new one while fewer than 16
// exist, else the preferred one after waiting.
Arena* lockArenaForAlloc(Pool& p, ThreadCache* cache) {
    const int preferred = cache ? cache->arena : int(~tThreadKey);
    auto prefer = [&](int index) {
        if (cache) {
            cache->arena = index;
        } else {
            tThreadKey = ~intptr_t(index);
        }
    };
    Arena* a = p.arenas[preferred].load(std::memory_order_acquire);
    if (a->mutex.try_lock()) return a;
    const int count = p.arenaCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        if (i == preferred) continue;
        Arena* other = p.arenas[i].load(std::memory_order_acquire);
        if (other->mutex.try_lock()) {
            prefer(i);
            return other;
        }
    }
    if (count < kMaxArenas) {
        Arena* created = nullptr;
        {
            std::lock_guard<std::mutex> guard(p.lock);
            if (p.arenaCount.load(std::memory_order_relaxed) < kMaxArenas) created = createArena(p);
        }
        if (created) {
            created->mutex.lock();
            prefer(created->index);
            return created;
        }
    }
    a->mutex.lock();
    return a;
}

void returnToArena(Pool& p, Chunk* c, uint64_t head) {
    const int index = int(head >> kArenaShift);
    if (index >= p.arenaCount.load(std::memory_order_acquire)) corrupted();
    Arena* a = p.arenas[index].load(std::memory_order_acquire);
    std::lock_guard<std::recursive_mutex> guard(a->mutex);
    checkArena(a);
    arenaFree(a, c);
}

void* takeCached(ThreadCache* cache, int bin, size_t size) {
    ThreadCache::Bin& b = cache->bins[bin];
    CachedBlock* block = b.head;
    if (!block || block->binSize < size) return nullptr;
    b.head = block->next;
    if (b.head) {
        b.head->prev = nullptr;
    } else {
        b.tail = nullptr;
    }
    cache->freeBytes -= block->binSize;
    if (cache->freeBytes < 0) corrupted();
    return block;
}

// Returns to their arenas the oldest blocks of every bin that waited at least
// `ageLimit` frees.
void trimCache(Pool& p, ThreadCache* cache, uint32_t ageLimit) {
    for (auto& b : cache->bins) {
        while (b.tail && cache->freeSequence - b.tail->sequence >= ageLimit) {
            CachedBlock* block = b.tail;
            b.tail = block->prev;
            if (b.tail) {
                b.tail->next = nullptr;
            } else {
                b.head = nullptr;
            }
            cache->freeBytes -= block->binSize;
            if (cache->freeBytes < 0) corrupted();
            Chunk* c = chunkOf(block);
            returnToArena(p, c, loadHead(c));
        }
    }
}

}  // namespace

void* cachingAllocMemory(size_t size) {
    Pool& p = pool();
    size_t n = size < kMinRequest ? kMinRequest : size;
    if (n > (SIZE_MAX >> 8)) return nullptr;
    ThreadCache* cache = threadCache(p);
    if (cache && n <= kMaxCachedRequest) {
        ++cache->requests;
        const int bin = 64 - __builtin_clzll(uint64_t(n - 1)) - 4;
        const size_t rounded = size_t(16) << bin;
        void* block = takeCached(cache, bin, rounded);
        if (!block && bin < kCacheBins - 1) block = takeCached(cache, bin + 1, rounded);
        if (block) {
            ++cache->hits;
            return block;
        }
        n = rounded;
    }
    if (n >= kMmapThreshold) return allocMapped(n);
    Arena* a = lockArenaForAlloc(p, cache);
    checkArena(a);
    void* block = arenaAlloc(a, n);
    a->mutex.unlock();
    return block;
}

void cachingFreeMemory(void* block) {
    if (!block) return;
    Pool& p = pool();
    Chunk* c = chunkOf(block);
    const uint64_t head = loadHead(c);
    if (!(head & kInUse)) corrupted();
    if (head & kMapped) {
        freeMapped(c, head);
        return;
    }
    const size_t usable = sizeOf(head) - 8;
    ThreadCache* cache = threadCache(p);
    if (cache && usable >= kMinRequest && usable <= kMaxCachedUsable) {
        const int bin = 63 - __builtin_clzll(uint64_t(usable >> 4));
        ThreadCache::Bin& b = cache->bins[bin];
        auto* cached = static_cast<CachedBlock*>(block);
        if (b.head == cached) {
            std::fprintf(stderr, "Attempt to free already freed memory block %p - aborting!\n", block);
            std::abort();
        }
        cached->sequence = ++cache->freeSequence;
        cached->binSize = uint32_t(16) << bin;
        cached->prev = nullptr;
        cached->next = b.head;
        if (b.head) {
            b.head->prev = cached;
        } else {
            b.tail = cached;
        }
        b.head = cached;
        cache->freeBytes += cached->binSize;
        for (uint32_t age = 64; age >= 1 && size_t(cache->freeBytes) >= kCacheLimit; age /= 2) {
            trimCache(p, cache, age);
        }
        return;
    }
    returnToArena(p, c, head);
}

void* allocMemory(size_t size) {
    if constexpr (kAllocatorPassesThrough) {
        return std::malloc(size < kMinRequest ? kMinRequest : size);
    } else {
        return cachingAllocMemory(size);
    }
}

void freeMemory(void* block) {
    if constexpr (kAllocatorPassesThrough) {
        std::free(block);
    } else {
        cachingFreeMemory(block);
    }
}

MemoryCacheStats threadMemoryCacheStats() {
    MemoryCacheStats stats;
    if (tThreadKey <= 0) return stats;
    const ThreadCache* cache = pool().caches[tThreadKey - 1].load(std::memory_order_relaxed);
    if (!cache) return stats;
    stats.hasCache = true;
    stats.requests = cache->requests;
    stats.hits = cache->hits;
    stats.freeBytes = size_t(cache->freeBytes);
    return stats;
}

}  // namespace kestrel
