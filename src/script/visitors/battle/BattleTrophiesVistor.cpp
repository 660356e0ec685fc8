/*
 * Hands a visitor to the search and trophy scripts, which answer through its callbacks, and makes
 * them forget it on destruction. Separately, it copies the town hall level from one script table
 * to another, with no visitor involved.
 */
#include "src/script/visitors/battle/BattleTrophiesVistor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

constexpr const char* kBattleTrophiesVistorType = "BattleTrophiesVistor";

}  // namespace

BattleTrophiesVistor::~BattleTrophiesVistor() { kestrel::forgetScriptOwnership(this); }

void BattleTrophiesVistor::search(BattleTrophiesVistor* visitor) {
    callScriptWithObject("BattleSearch.search", kBattleTrophiesVistorType, visitor);
}

void BattleTrophiesVistor::loadBigMapTownData(BattleTrophiesVistor* visitor) {
    callScriptWithObject("BattleSearch.loadBigMapTownData", kBattleTrophiesVistorType, visitor);
}

void BattleTrophiesVistor::visitTrophies(BattleTrophiesVistor* visitor) {
    callScriptWithObject("BattleSingle.visitTrophies", kBattleTrophiesVistorType, visitor);
}

void BattleTrophiesVistor::sureRevengeProtocol(BattleTrophiesVistor* visitor) {
    callScriptWithObject("BattleSearch.sureRevengeProtocol", kBattleTrophiesVistorType, visitor);
}

void BattleTrophiesVistor::setTownhall() {
    // Starts at 0 so that a defined level is still sent when the getter is absent.
    int32_t level = 0;
    // The read must come first: if it yields 7, the next call passes 7.
    callScriptForInt("BigMapMgr.getTownHallLevel", level);
    callScriptWithInt("BattleSearch.setTownhall", level);
}
