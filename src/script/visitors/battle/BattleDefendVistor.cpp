/*
 * Connects one battle visitor interface to several script tables, for defence, tutorial, single,
 * common and replay battles. Each request passes the visitor as the only argument, and the data
 * returns through its callbacks. Destruction makes the scripts forget the visitor.
 */
#include "src/script/visitors/battle/BattleDefendVistor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

// One type name serves every request below, so a screen can change its data source without
// implementing another interface.
constexpr const char* kBattleDefendVistorType = "BattleDefendVistor";

}  // namespace

// Not virtual, and protected in the header: outside code cannot delete a visitor through this
// type, so its owner must destroy it as the derived type.
BattleDefendVistor::~BattleDefendVistor() { kestrel::forgetScriptOwnership(this); }

void BattleDefendVistor::visitDefendInfo(BattleDefendVistor* visitor) {
    callScriptWithObject("BattleDefend.visitInfo", kBattleDefendVistorType, visitor);
}

void BattleDefendVistor::visitDefendResoult(BattleDefendVistor* visitor) {
    callScriptWithObject("BattleDefend.visitResoult", kBattleDefendVistorType, visitor);
}

void BattleDefendVistor::visitGuideInfo(BattleDefendVistor* visitor) {
    callScriptWithObject("FirstGuide.visitInfo", kBattleDefendVistorType, visitor);
}

void BattleDefendVistor::visitSingleInfo(BattleDefendVistor* visitor) {
    callScriptWithObject("BattleSingle.visitInfo", kBattleDefendVistorType, visitor);
}

void BattleDefendVistor::visitCommonInfo(BattleDefendVistor* visitor) {
    callScriptWithObject("CommonBattle.visitInfo", kBattleDefendVistorType, visitor);
}

void BattleDefendVistor::visitCommonResoult(BattleDefendVistor* visitor) {
    callScriptWithObject("CommonBattle.visitResoult", kBattleDefendVistorType, visitor);
}

void BattleDefendVistor::visitSingleResoult(BattleDefendVistor* visitor) {
    callScriptWithObject("BattleSingle.visitResoult", kBattleDefendVistorType, visitor);
}

void BattleDefendVistor::visitVideoInfo(BattleDefendVistor* visitor) {
    callScriptWithObject("MailMgr.visitVideoInfo", kBattleDefendVistorType, visitor);
}
