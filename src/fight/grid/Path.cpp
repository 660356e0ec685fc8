/*
 * Takes the Path object itself from the layer's allocator; the deque's cells still use the
 * standard one.
 */
#include "src/fight/grid/Path.h"

#include <new>

#include "Kestrel/src/common/Allocator.h"

void* Path::operator new(size_t size) {
    void* block = kestrel::allocMemory(size);
    // A throwing operator new must not return null.
    if (!block) throw std::bad_alloc();
    return block;
}

void Path::operator delete(void* block) {
    kestrel::freeMemory(block);
}
