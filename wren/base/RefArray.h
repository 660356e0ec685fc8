#pragma once

#include <cstdint>

#include "wren/base/Ref.h"

namespace wren {

// Plain growable array of Ref pointers, holding one reference for each
// element it retained. Used where a list is walked by index while it may be
// changed (scheduler timers, running actions), so it exposes its fields.
struct RefArray {
    int64_t count = 0;
    int64_t capacity = 0;
    Ref** items = nullptr;
};

// A capacity of 0 means 7. Returns null when memory runs out.
RefArray* refArrayNew(int64_t capacity);
// Releases every element, frees the array and nulls the caller's pointer.
void refArrayFree(RefArray*& array);
void refArrayDoubleCapacity(RefArray* array);
// Doubles the capacity until `extra` more elements fit.
void refArrayEnsureExtraCapacity(RefArray* array, int64_t extra);
// Retains and appends; grows the array when the caller has not made room.
void refArrayAppend(RefArray* array, Ref* object);
void refArrayAppendWithResize(RefArray* array, Ref* object);
// Index of the first element that is `object`, or -1.
int64_t refArrayIndexOf(const RefArray* array, const Ref* object);
bool refArrayContains(const RefArray* array, const Ref* object);
// Removes the element at `index`, moving the later ones down with one block
// move; releases it when asked. Nothing for an index out of range.
void refArrayRemoveAt(RefArray* array, int64_t index, bool releaseObject = true);
// Releases the elements from the last to the first; count becomes 0.
void refArrayRemoveAll(RefArray* array);

}  // namespace wren
