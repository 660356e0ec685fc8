#pragma once

#include <cstdint>

// The player's races, as the scripts number them. Their data and art live in the
// folders "mankind" and "orc".
enum Race : int32_t {
    RACE_UNKNOWN = 0,
    MANKIND = 1,
    ORC = 2,
    RACE_COUNT = 3,
};
