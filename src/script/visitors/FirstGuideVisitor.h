#pragma once

#include <cstdint>

// How the tutorial's scripts steer the tutorial, step by step: dialogs, arrows, what
// to build, draw and drop. The tutorial hands itself over through "FirstGuide.nextStep",
// "FirstGuide.reDo", "FirstGuide.revertLast", "FirstGuide.revertStep" and
// "StepGuideDefend.start".
//
// A native object hands itself to the scripts typed as this interface and the
// scripts call its methods, at once or later; one that goes away is forgotten by
// the scripts (see TroopVisitor).
class FirstGuideVisitor {
public:
    virtual void onReceiveDialog(const char*, const char*, uint32_t, bool, float, bool) = 0;
    virtual void onReceiveGuideDefenseStone() = 0;
    virtual void onReceiveGuideBuildingFinishNow(uint32_t) = 0;
    virtual void onReceiveGuideDefense(int32_t) = 0;
    virtual void onReceiveGuideUpdateNickname() = 0;
    virtual void onReceiveGuideBuidBuiding() = 0;
    virtual void onReceiveGuideBuidMoat() = 0;
    virtual void onReceiveGuideBuidMoatAll() = 0;
    virtual void onReceiveGuideBuidPracticeField() = 0;
    virtual void onReceiveGuideBuidArcherTower() = 0;
    virtual void onReceiveGuideBuidWorkerHut() = 0;
    virtual void onReceiveGuideBuidCrystalStorage() = 0;
    virtual void onReceiveGuideBuidWaterStorage() = 0;
    virtual void onReceiveGuideArrowPracticeField(float) = 0;
    virtual void onReceiveGuideTroopArmys() = 0;
    virtual void onReceiveGuideBattleSearch() = 0;
    virtual void onReceiveGuideDrawAirShipNormal() = 0;
    virtual void onReceiveGuideDrawAirShipStone() = 0;
    virtual void onReceiveGuideDrawAirShipStoneAndTower() = 0;
    virtual void onReceiveGuideDropAttackArmy() = 0;
    virtual void onReceiveGuideDropDefenseArmy() = 0;
    virtual void onReceiveGuideStartDefense(bool) = 0;
    virtual void onReceiveGuideArrowCtrTower(int32_t) = 0;
    virtual void onReceiveGuideFireMoat() = 0;
    virtual void onReceiveGuideDefenseArmyAni() = 0;
    virtual void onReceiveGuideToHome() = 0;
    virtual void onReceiveLoveAttackType(int32_t) = 0;
    virtual void onReceiveEnableKnapsack(bool) = 0;
    virtual void onReceiveMoveScene(float, float, float) = 0;
    virtual void onReceiveVisibleFireMoat(bool) = 0;
    virtual void onReceiveRunPrelude() = 0;
    virtual void onReceiveUpdateNicknameFinish(const char*) = 0;
    virtual void onReceiveGuideArrowTownHall() = 0;
    // A step of the tutorial the scripts cannot reach.
    virtual void onReceiveGuideArrowUnused() {}
    virtual void donateFreeTroop() = 0;
    virtual void onReceiveGuideClickTask() = 0;
    virtual void onReceiveGuideFinishTask() = 0;
    virtual void onReceiveGuideArrowTeam() = 0;
    virtual bool onReceiveGuideNeedFinishTask(int32_t) = 0;
    virtual void notifyReturnToHome() = 0;
    virtual void notifyBeginSingle() = 0;
    virtual void onReceiveGuideArrowDefenseOfStone() = 0;
    virtual void onReceiveMoveToBuilding(uint32_t, int32_t) = 0;
    virtual void onReceiveArrowArmyCell() = 0;
    virtual void notifyArrowAtDefenseInfoTable() = 0;
    virtual void notifyArrowAtDefenseNow() = 0;

protected:
    FirstGuideVisitor() = default;
    FirstGuideVisitor(const FirstGuideVisitor&) = default;
    FirstGuideVisitor& operator=(const FirstGuideVisitor&) = default;
    ~FirstGuideVisitor();
};
