/*
 * Routes each kind of troop request to its own script function with the same visitor type. Results
 * return through the visitor's callbacks, and destruction ends the scripts' hold on it.
 */
#include "src/script/visitors/TroopVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

constexpr const char* kTroopVisitorType = "TroopVisitor";

}  // namespace

// This base destructor runs after the derived one, so the scripts can still know the visitor while
// its derived members are being destroyed.
TroopVisitor::~TroopVisitor() { kestrel::forgetScriptOwnership(this); }

void TroopVisitor::visitSoldier(TroopVisitor* visitor) {
    callScriptWithObject("TroopMgr.visitSoldier", kTroopVisitorType, visitor);
}

void TroopVisitor::visitSpell(TroopVisitor* visitor) {
    callScriptWithObject("TroopMgr.visitSpell", kTroopVisitorType, visitor);
}

void TroopVisitor::visitDefenseTower(TroopVisitor* visitor) {
    callScriptWithObject("TroopMgr.visitDefenseTower", kTroopVisitorType, visitor);
}

void TroopVisitor::visitGuildSoldier(TroopVisitor* visitor) {
    callScriptWithObject("TroopMgr.visitGuildSoldier", kTroopVisitorType, visitor);
}

void TroopVisitor::visitGuideSoldier(TroopVisitor* visitor) {
    callScriptWithObject("FirstGuide.visitSoldier", kTroopVisitorType, visitor);
}
