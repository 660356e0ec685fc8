#pragma once

#include <cstdint>

// How the scripts hand the players' ranking to the ranking lists, one call a player.
//
// A native object hands itself to the scripts typed as this interface and the
// scripts call its methods, at once or later; one that goes away is forgotten by
// the scripts (see TroopVisitor).
class PlayerRankVisitor {
public:
    virtual void onReceivePlayerRank(int32_t, const char*, int32_t, int32_t, int32_t, const char*, int32_t, int32_t,
                                     int32_t, int32_t, int32_t) = 0;

    // "Rank.visitPlayerRank" with the visitor; nothing without the function.
    static void visitPlayerRank(PlayerRankVisitor* visitor);

protected:
    PlayerRankVisitor() = default;
    PlayerRankVisitor(const PlayerRankVisitor&) = default;
    PlayerRankVisitor& operator=(const PlayerRankVisitor&) = default;
    ~PlayerRankVisitor();
};
