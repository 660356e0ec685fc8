#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "src/fight/grid/XPoint.h"

// The cells of one read-out of a path search, in walking order, with the cost of the
// cell it was asked for. Walkers take cells from the front; a move step may put one
// back there to go round a corner.
struct Path {
    uint8_t made = 1;
    float totalCost = 0.0f;
    std::deque<XPoint<int>> cells;

    // Paths are made and dropped all battle long: the layer's allocator keeps them.
    static void* operator new(size_t size);
    static void operator delete(void* block);
};

using PathPtr = std::unique_ptr<Path>;
