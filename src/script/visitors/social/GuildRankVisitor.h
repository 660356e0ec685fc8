#pragma once

#include <cstdint>

// How the scripts hand the guilds' ranking to the ranking lists, one call a guild
// ("Rank.visitGuildRank", called by the list itself).
//
// A native object hands itself to the scripts typed as this interface and the
// scripts call its methods, at once or later; one that goes away is forgotten by
// the scripts (see TroopVisitor).
class GuildRankVisitor {
public:
    virtual void onReceiveGuildRank(int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                    int32_t) = 0;

protected:
    GuildRankVisitor() = default;
    GuildRankVisitor(const GuildRankVisitor&) = default;
    GuildRankVisitor& operator=(const GuildRankVisitor&) = default;
    ~GuildRankVisitor();
};
