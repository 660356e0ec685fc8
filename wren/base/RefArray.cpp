/*
 * Manages a growable array that owns one reference for each non-null element it retained. Only the
 * slots below count are live; those above may hold stale pointers. Growth can move the storage, so
 * a pointer into items must not be kept across an append.
 */
#include "wren/base/RefArray.h"

#include <cstdlib>
#include <cstring>

namespace wren {

namespace {

constexpr int64_t kDefaultCapacity = 7;

// Same policy as the engine's hash tables: running out of memory while
// growing a live container ends the process rather than corrupting it.
void resizeItems(RefArray* array, int64_t newCapacity) {
    void* items = std::realloc(array->items, static_cast<size_t>(newCapacity) * sizeof(Ref*));
    if (!items) std::exit(-1);
    array->items = static_cast<Ref**>(items);
    array->capacity = newCapacity;
}

}  // namespace

RefArray* refArrayNew(int64_t capacity) {
    if (capacity <= 0) capacity = kDefaultCapacity;
    auto* array = static_cast<RefArray*>(std::malloc(sizeof(RefArray)));
    if (!array) return nullptr;
    array->items = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (!array->items) {
        std::free(array);
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    return array;
}

void refArrayFree(RefArray*& array) {
    if (!array) return;
    // Must come before the frees, because it reads items to release the elements.
    refArrayRemoveAll(array);
    std::free(array->items);
    std::free(array);
    array = nullptr;
}

void refArrayDoubleCapacity(RefArray* array) {
    resizeItems(array, array->capacity > 0 ? array->capacity * 2 : 1);
}

void refArrayEnsureExtraCapacity(RefArray* array, int64_t extra) {
    // Starting from at least 1 lets the doubling make progress. With capacity 7, count 7 and extra
    // 8, room for 15 is needed, so it goes 7, 14, 28.
    int64_t capacity = array->capacity > 0 ? array->capacity : 1;
    while (capacity < array->count + extra) capacity *= 2;
    if (capacity != array->capacity) resizeItems(array, capacity);
}

void refArrayAppend(RefArray* array, Ref* object) {
    if (array->count >= array->capacity) refArrayEnsureExtraCapacity(array, 1);
    // Null is stored and counted like any element, but has no reference to take; the removals skip
    // it likewise.
    if (object) object->retain();
    array->items[array->count++] = object;
}

void refArrayAppendWithResize(RefArray* array, Ref* object) {
    refArrayEnsureExtraCapacity(array, 1);
    refArrayAppend(array, object);
}

int64_t refArrayIndexOf(const RefArray* array, const Ref* object) {
    for (int64_t i = 0; i < array->count; ++i) {
        if (array->items[i] == object) return i;
    }
    return -1;
}

bool refArrayContains(const RefArray* array, const Ref* object) {
    return refArrayIndexOf(array, object) != -1;
}

// With releaseObject false, the array's reference is not dropped and becomes the caller's to
// release.
void refArrayRemoveAt(RefArray* array, int64_t index, bool releaseObject) {
    if (index < 0 || index >= array->count) return;
    Ref* object = array->items[index];
    --array->count;
    // count is already lowered, so this is the number of elements after index: removing index 1 of
    // 5 leaves count 4 and moves 3.
    const int64_t tail = array->count - index;
    if (tail > 0) {
        std::memmove(&array->items[index], &array->items[index + 1],
                     static_cast<size_t>(tail) * sizeof(Ref*));
    }
    // Released only once the array is consistent again: the object's
    // destructor may look at the array it was in.
    if (releaseObject && object) object->release();
}

void refArrayRemoveAll(RefArray* array) {
    while (array->count > 0) {
        // count drops before the release, so a destructor that looks at the array no longer sees
        // this slot. The loop reads count afresh, so an element appended meanwhile is released
        // too.
        Ref* object = array->items[--array->count];
        if (object) object->release();
    }
}

}  // namespace wren
