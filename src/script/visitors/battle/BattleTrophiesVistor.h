#pragma once

#include <cstdint>

// How the scripts hand the search for an opponent and its plunder to the battle
// preparation screen.
//
// A native object hands itself to the scripts typed as this interface and the
// scripts call its methods, at once or later; one that goes away is forgotten by
// the scripts (see TroopVisitor).
class BattleTrophiesVistor {
public:
    virtual void onSearchFinish(int32_t) = 0;
    virtual void onOpponentInfo(int32_t, int32_t, int32_t, double, const char*) = 0;
    virtual void onReceiveGuildInfo(const char*, int32_t) = 0;
    virtual void onTrophiesResouce(uint32_t, int32_t) = 0;
    virtual void onTrophiesRing(int32_t, int32_t) = 0;

    // "BattleSearch.search" with the visitor; nothing without the function.
    static void search(BattleTrophiesVistor* visitor);
    // "BattleSearch.loadBigMapTownData" with the visitor; nothing without the function.
    static void loadBigMapTownData(BattleTrophiesVistor* visitor);
    // "BattleSingle.visitTrophies" with the visitor; nothing without the function.
    static void visitTrophies(BattleTrophiesVistor* visitor);
    // "BattleSearch.sureRevengeProtocol" with the visitor; nothing without the function.
    static void sureRevengeProtocol(BattleTrophiesVistor* visitor);
    // "BigMapMgr.getTownHallLevel" (0 without it), then "BattleSearch.setTownhall" with that level.
    static void setTownhall();

protected:
    BattleTrophiesVistor() = default;
    BattleTrophiesVistor(const BattleTrophiesVistor&) = default;
    BattleTrophiesVistor& operator=(const BattleTrophiesVistor&) = default;
    ~BattleTrophiesVistor();
};
