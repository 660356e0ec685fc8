#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wren {

// Base of every reference-counted engine object. Born with a count of 1;
// `create` functions hand that reference to the current autorelease pool.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++referenceCount_; }
    void release();
    Ref* autorelease();
    uint32_t getReferenceCount() const { return referenceCount_; }

private:
    uint32_t referenceCount_ = 1;
};

// Value-like engine objects can copy themselves; the copy is autoreleased.
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

class AutoreleasePool {
public:
    explicit AutoreleasePool(std::string name = {});
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(Ref* object) { managedObjects_.push_back(object); }
    // Releases every object once, in the order they were added.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return managedObjects_.size(); }
    const std::string& getName() const { return name_; }

private:
    std::vector<Ref*> managedObjects_;
    std::string name_;
};

class PoolManager {
public:
    static PoolManager* getInstance();
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const { return releasePoolStack_.back(); }
    void push(AutoreleasePool* pool) { releasePoolStack_.push_back(pool); }
    void pop() { releasePoolStack_.pop_back(); }
    bool isObjectInPools(const Ref* object) const;

private:
    PoolManager();
    ~PoolManager();
    std::vector<AutoreleasePool*> releasePoolStack_;
};

// printf-style helpers: `log` writes "wren: <text>\n" to standard output, while the
// engine's log is on (the default; the program turns it off unless asked for it).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setLogEnabled(bool enabled);
bool isLogEnabled();
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Small helpers for the retain/release idiom.
template <typename T>
inline void safeRetain(T* p) { if (p) p->retain(); }
template <typename T>
inline void safeRelease(T*& p) { if (p) { p->release(); p = nullptr; } }
// For code that calls out to other code (listeners, callbacks, delegates, data sources):
// what it calls may drop every other reference to the caller (a button that closes its
// screen), while the caller, and whoever called it, still has code to run. The extra
// reference goes to the current autorelease pool, so the object outlives the whole call
// chain and goes when the pool is cleared at the end of the frame. Main thread only.
inline void keepAliveThroughCallout(Ref* object) {
    if (!object) return;
    object->retain();
    object->autorelease();
}
// Stores `value` in `slot`, retaining the new and releasing the old object.
template <typename T>
inline void assignRetained(T*& slot, T* value) {
    if (slot == value) return;
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

}  // namespace wren
