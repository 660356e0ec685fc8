#pragma once

#include <cstdint>

// How the scripts hand a guild to the native side: a screen passes itself to
// "GuildManage.visitGuildView", typed "GuildVisitor", and the script answers with the
// guild, the player's post, one call per member and an end. Every method does nothing
// unless the implementer overrides it.
//
// A visitor that goes away is forgotten by the scripts (see TroopVisitor).
class GuildVisitor {
public:
    virtual void onReceiveGuildBaseInfo(int32_t /*guildId*/, const char* /*name*/, int32_t /*iconId*/,
                                        const char* /*announcement*/, int32_t /*joinType*/, int32_t /*needRing*/,
                                        int32_t /*memberCount*/, int32_t /*totalRing*/) {}
    virtual void onReceiveMeCareer(int32_t /*career*/) {}
    virtual void onReceiveMemberInfo(int32_t /*id*/, const char* /*name*/, int32_t /*level*/, int32_t /*unused*/,
                                     int32_t /*ring*/, int32_t /*career*/, int32_t /*donated*/, int32_t /*received*/,
                                     double /*unused*/) {}
    virtual void onReceiveEnd() {}
    virtual void onFreshSelfGuild() {}

    // "GuildManage.visitGuildView" with the visitor; nothing without the function.
    static void visitGuildView(GuildVisitor* visitor);
    // "GuildManage.visitGuild", "GuildManage.freshGuildState" and
    // "GuildManage.visitGuildList" with the visitor.
    static void visitGuild(GuildVisitor* visitor);
    static void freshGuildState(GuildVisitor* visitor);
    static void visitGuildList(GuildVisitor* visitor);

protected:
    GuildVisitor() = default;
    GuildVisitor(const GuildVisitor&) = default;
    GuildVisitor& operator=(const GuildVisitor&) = default;
    ~GuildVisitor();
};
