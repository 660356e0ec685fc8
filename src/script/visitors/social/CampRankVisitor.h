#pragma once

#include <cstdint>

// How the scripts hand the camps' ranking and their buffs to the ranking lists.
//
// A native object hands itself to the scripts typed as this interface and the
// scripts call its methods, at once or later; one that goes away is forgotten by
// the scripts (see TroopVisitor).
class CampRankVisitor {
public:
    virtual void onReceiveBuff(uint32_t, int32_t) = 0;
    virtual void onReceiveOtherData(const char*, const char*, int32_t, int32_t) = 0;
    virtual void onReceiveHumanCampRank(int32_t, const char*, int32_t, int32_t, int32_t) = 0;
    virtual void onReceiveOrcCampRank(int32_t, const char*, int32_t, int32_t, int32_t) = 0;
    virtual void onUpdataCount(double) = 0;

    // "Rank.visitCampRank" with the visitor; nothing without the function.
    static void visitCampRank(CampRankVisitor* visitor);
    // "Rank.getWinnerBuff" with the visitor; nothing without the function.
    static void getWinnerBuff(CampRankVisitor* visitor);
    // "Rank.getLoserBuff" with the visitor; nothing without the function.
    static void getLoserBuff(CampRankVisitor* visitor);

protected:
    CampRankVisitor() = default;
    CampRankVisitor(const CampRankVisitor&) = default;
    CampRankVisitor& operator=(const CampRankVisitor&) = default;
    ~CampRankVisitor();
};
