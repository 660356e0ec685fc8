#pragma once

#include <cstdint>

// The battle's random source: a fixed table of 20,000 numbers in 1 to 19999, read
// through a cursor that wraps after the last entry. Every random choice of the battle
// simulation draws from it in simulation order, so a recorded battle replays the same
// on every device. The table is a constant of the program: changing it breaks every
// saved battle.
class MoveRand {
public:
    static constexpr int32_t kSize = 20000;

    // The cursor; a battle's launch sets it to 0.
    static int32_t& getSingleton();
    // The entry at the cursor; the cursor moves on, back to 0 after the last entry.
    static int32_t next();
    // The whole table, kSize entries.
    static const int32_t* table();
};
