#pragma once

#include <cstdint>

// How the scripts hand another player's profile to the native side: the screen passes
// itself to an "OtherPlayerInfo" function, typed "OtherPlayerInfoVisitor", and the
// script answers with one call. Names arrive as plain strings.
//
// A visitor that goes away is forgotten by the scripts (see TroopVisitor).
class OtherPlayerInfoVisitor {
public:
    virtual void onReceiveOtherPlayerInfo(const char* /*name*/, uint32_t /*level*/, uint32_t /*ring*/,
                                          uint32_t /*camp*/, uint32_t /*playerId*/) {}
    virtual void onReceiveOtherPlayerGuildInfo(const char* /*guildName*/, uint32_t /*guildIcon*/) {}

    // "OtherPlayerInfo.visitOtherPlayerBaseInfo": the player's name, level, trophies,
    // camp and id.
    static void visitOtherPlayerBaseInfo(OtherPlayerInfoVisitor* visitor);
    // "OtherPlayerInfo.visitOtherPlayerGuildInfo": the player's guild name and icon.
    static void visitOtherPlayerGuildInfo(OtherPlayerInfoVisitor* visitor);
    // "PickRemains.visitDefenseInfo": the other party of the last battle.
    static void visitDefenseInfo(OtherPlayerInfoVisitor* visitor);

protected:
    OtherPlayerInfoVisitor() = default;
    OtherPlayerInfoVisitor(const OtherPlayerInfoVisitor&) = default;
    OtherPlayerInfoVisitor& operator=(const OtherPlayerInfoVisitor&) = default;
    ~OtherPlayerInfoVisitor();
};
