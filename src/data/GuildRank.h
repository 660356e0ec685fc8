#pragma once

#include <cstdint>

// A guild member's rank, as the scripts and the guild screens number it.
enum GuildRank : int32_t {
    PT_NONE = 0,
    PT_NEW = 1,
    PT_ELDER = 2,
    PT_CO_LEADER = 3,
    PT_LEADER = 4,
};
