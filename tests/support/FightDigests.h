#pragma once

// A battle's digests (src/fight/FightDigest.h) by the battle clock they were taken at,
// recorded while it is fought or replayed, and two records held side by side.

#include <cstdint>
#include <map>

#include "src/fight/FightDigest.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"

namespace skyfort::test {

// The fight loop ticks before a battle starts too (the preparation's air ship), and a
// later tick of the same clock takes its place.
using FightDigests = std::map<int32_t, uint64_t>;

// From the next tick on, until stopDigests().
inline void recordDigests(FightDigests& digests) {
    FightModel::instance().setTickEndHook([&digests] { digests[VideoMgr::instance().clock] = fightDigest(); });
}
inline void stopDigests() { FightModel::instance().setTickEndHook(nullptr); }

// The first clock of the battle, up to its recorded length, at which the two records
// differ or one of them has none; -1 when they agree at every tick.
inline int32_t firstDigestDifference(const FightDigests& a, const FightDigests& b, int32_t recorded) {
    const auto step = static_cast<int32_t>(FightModel::kVideoStepMs);
    for (int32_t clock = step; clock <= recorded; clock += step) {
        const auto x = a.find(clock);
        const auto y = b.find(clock);
        if (x == a.end() || y == b.end() || x->second != y->second) return clock;
    }
    return -1;
}

}  // namespace skyfort::test
