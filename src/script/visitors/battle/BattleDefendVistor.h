#pragma once

#include <cstdint>

// How the scripts hand a battle's parties, armies, plunder and stars to the defence
// and replay screens.
//
// A native object hands itself to the scripts typed as this interface and the
// scripts call its methods, at once or later; one that goes away is forgotten by
// the scripts (see TroopVisitor).
class BattleDefendVistor {
public:
    virtual void onReceivedAttacker(const char*, const char*, int32_t, int32_t) = 0;
    virtual void onReceivedDefender(const char*, const char*, int32_t, int32_t) = 0;
    virtual void onReceiveIsAttacker(bool) = 0;
    virtual void onReceivedHarriableResouce(uint32_t, int32_t) = 0;
    virtual void onReceivedHarriableRing(int32_t, int32_t) = 0;
    virtual void onReceiveAttackerHarriableArmy(uint32_t, int32_t, int32_t) = 0;
    virtual void onReceiveAttackerLoseArmy(uint32_t, int32_t, int32_t) = 0;
    virtual void onReceiveDefenderHarriableArmy(uint32_t, int32_t, int32_t) = 0;
    virtual void onReceiveDefenderLoseArmy(uint32_t, int32_t, int32_t) = 0;
    virtual void onReceiveStar(int32_t, int32_t, int32_t) = 0;
    virtual void onReceiverResouces(uint32_t, int32_t) = 0;
    virtual void onReceiveRemainResouces(uint32_t, int32_t) = 0;
    virtual void onReceiveDeadSoldier(uint32_t, int32_t, int32_t) = 0;
    virtual void onReceiveLoseArmy(uint32_t, int32_t, int32_t) = 0;
    virtual void onReceiveBattleStars(int32_t, int32_t) = 0;
    virtual void onReceivedResultCellData(uint32_t, int32_t, bool) = 0;

    // "BattleDefend.visitInfo" with the visitor; nothing without the function.
    static void visitDefendInfo(BattleDefendVistor* visitor);
    // "BattleDefend.visitResoult" with the visitor; nothing without the function.
    static void visitDefendResoult(BattleDefendVistor* visitor);
    // "FirstGuide.visitInfo" with the visitor; nothing without the function.
    static void visitGuideInfo(BattleDefendVistor* visitor);
    // "BattleSingle.visitInfo" with the visitor; nothing without the function.
    static void visitSingleInfo(BattleDefendVistor* visitor);
    // "CommonBattle.visitInfo" with the visitor; nothing without the function.
    static void visitCommonInfo(BattleDefendVistor* visitor);
    // "CommonBattle.visitResoult" with the visitor; nothing without the function.
    static void visitCommonResoult(BattleDefendVistor* visitor);
    // "BattleSingle.visitResoult" with the visitor; nothing without the function.
    static void visitSingleResoult(BattleDefendVistor* visitor);
    // "MailMgr.visitVideoInfo" with the visitor; nothing without the function.
    static void visitVideoInfo(BattleDefendVistor* visitor);

protected:
    BattleDefendVistor() = default;
    BattleDefendVistor(const BattleDefendVistor&) = default;
    BattleDefendVistor& operator=(const BattleDefendVistor&) = default;
    ~BattleDefendVistor();
};
