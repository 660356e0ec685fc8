/*
 * Implements reference counting with delayed release, along with the text helpers. autorelease
 * leaves the count as it is and records the object in the pool on top of the manager's stack;
 * clearing that pool gives up the recorded reference. Pools push themselves when built and pop the
 * top when destroyed, so they must be destroyed in the reverse order of their construction.
 */
#include "wren/base/Ref.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

namespace wren {

void Ref::release() {
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    // Each call adds one entry and so one later release; an object added twice needs two
    // references to give up.
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

AutoreleasePool::AutoreleasePool(std::string name) : name_(std::move(name)) {
    managedObjects_.reserve(150);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::clear() {
    // A destructor may autorelease while we release: swap the list out first so
    // that such objects land in the (now empty) pool for the next clear.
    std::vector<Ref*> releasing;
    releasing.reserve(150);
    releasing.swap(managedObjects_);
    for (Ref* obj : releasing) obj->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(managedObjects_.begin(), managedObjects_.end(), object) != managedObjects_.end();
}

namespace {
PoolManager* g_poolManager = nullptr;
}

PoolManager* PoolManager::getInstance() {
    if (!g_poolManager) {
        g_poolManager = new PoolManager();
        // The pool's constructor calls getInstance, so g_poolManager must already be set or this
        // would recurse. The constructor also pushes the pool, which is how destroyInstance finds
        // it to delete.
        new AutoreleasePool("wren autorelease pool");
    }
    return g_poolManager;
}

void PoolManager::destroyInstance() {
    if (!g_poolManager) return;
    // The pools pop themselves from the manager, which must still answer getInstance.
    while (!g_poolManager->releasePoolStack_.empty()) delete g_poolManager->releasePoolStack_.back();
    delete g_poolManager;
    g_poolManager = nullptr;
}

PoolManager::PoolManager() { releasePoolStack_.reserve(10); }
PoolManager::~PoolManager() = default;

bool PoolManager::isObjectInPools(const Ref* object) const {
    return std::any_of(releasePoolStack_.begin(), releasePoolStack_.end(),
                       [object](const AutoreleasePool* p) { return p->contains(object); });
}

namespace {
std::atomic<bool> s_logEnabled{true};
}  // namespace

void setLogEnabled(bool enabled) { s_logEnabled.store(enabled, std::memory_order_relaxed); }
bool isLogEnabled() { return s_logEnabled.load(std::memory_order_relaxed); }

void log(const char* format, ...) {
    if (!isLogEnabled()) return;
    constexpr size_t kMax = 16 * 1024;
    char buf[kMax];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buf, kMax - 3, format, args);
    va_end(args);
    // vsnprintf returns the full length even when it cuts the text. For 20000 characters it stores
    // 16380, so len is capped at 16380, and the newline and terminator take indexes 16380 and
    // 16381.
    size_t len = n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), kMax - 4);
    buf[len] = '\n';
    buf[len + 1] = '\0';
    fprintf(stdout, "wren: %s", buf);
    fflush(stdout);
}

std::string formatString(const char* format, ...) {
    constexpr size_t kMax = 100 * 1024;
    // A failed allocation gives an empty string instead of an exception; text beyond 102399
    // characters is cut.
    std::unique_ptr<char[]> buf(new (std::nothrow) char[kMax]);
    if (!buf) return {};
    va_list args;
    va_start(args, format);
    vsnprintf(buf.get(), kMax, format, args);
    va_end(args);
    return std::string(buf.get());
}

}  // namespace wren
