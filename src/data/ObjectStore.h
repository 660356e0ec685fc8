#pragma once

#include <cstdint>

// One entry of a level table, and of the unit lists that the windows fill: a type
// (a column key or record id), a number, and a level (0 in the data centre's tables;
// a window may mark an entry as new by writing -1 there).
struct ObjectStore {
    uint32_t id = 0;
    int32_t count = 0;
    int32_t level = 0;
};
