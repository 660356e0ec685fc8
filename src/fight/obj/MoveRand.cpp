#include "src/fight/obj/MoveRand.h"

#include <array>
#include <cstddef>

namespace {

// The table: ten fixed opening entries, then a 32-bit linear congruential generator
// (multiplier 1103515245, increment 12345, seed 20000), each entry 1 + (state >> 16)
// % 19999. Computed by the compiler, so the source stays small and the values never
// depend on the machine.
constexpr std::array<int32_t, MoveRand::kSize> makeTable() {
    std::array<int32_t, MoveRand::kSize> table{26, 11272, 3867, 16175, 11701, 9598, 7006, 17920, 16457, 14933};
    uint32_t state = 20000;
    for (int32_t i = 10; i < MoveRand::kSize; ++i) {
        state = state * 1103515245u + 12345u;
        table[size_t(i)] = 1 + static_cast<int32_t>((state >> 16) % 19999u);
    }
    return table;
}

constexpr std::array<int32_t, MoveRand::kSize> kTable = makeTable();

}  // namespace

int32_t& MoveRand::getSingleton() {
    static int32_t cursor = 0;
    return cursor;
}

int32_t MoveRand::next() {
    int32_t& cursor = getSingleton();
    // The cursor is public: one set out of range starts over rather than read past
    // the table.
    if (cursor < 0 || cursor >= kSize) cursor = 0;
    const int32_t value = kTable[size_t(cursor)];
    cursor = cursor + 1 == kSize ? 0 : cursor + 1;
    return value;
}

const int32_t* MoveRand::table() {
    return kTable.data();
}
