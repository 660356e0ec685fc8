#pragma once

// A battle's digests (src/fight/FightDigest.h) by the battle clock they were taken at,
// recorded while it is fought or replayed, and two records held side by side.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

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

// Each clock both took, below `length`, alike; how many there were. `what` names the
// second record in a failure.
inline size_t expectSameDigests(const FightDigests& first, const FightDigests& second, int32_t length,
                                const std::string& what) {
    size_t compared = 0;
    size_t differing = 0;
    for (const auto& [clock, digest] : first) {
        if (clock >= length) break;
        const auto other = second.find(clock);
        if (other == second.end()) continue;
        ++compared;
        // The first few clocks that differ tell where; the rest only add to the count.
        if (other->second != digest && ++differing <= 3) ADD_FAILURE() << what << " differs at " << clock << " ms";
    }
    EXPECT_EQ(differing, 0u) << what << " differs at " << differing << " of " << compared << " clocks";
    return compared;
}

}  // namespace skyfort::test
