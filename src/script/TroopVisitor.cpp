/*
 * Hands a visitor to one of several script functions, which differ only by name and share one
 * calling routine. The destructor has the scripts forget the visitor.
 */
#include "src/script/TroopVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptSystem.h"

namespace {

constexpr const char* kTroopVisitorType = "TroopVisitor";

// Does nothing when the function is missing, and the caller is not told.
void passTroopVisitor(const char* function, TroopVisitor* visitor) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return;
    scripts.pushUserType(kTroopVisitorType, visitor);
    scripts.call(1, 0);
    scripts.endCall();
}

}  // namespace

TroopVisitor::~TroopVisitor() { kestrel::forgetScriptOwnership(this); }

void TroopVisitor::visitSoldier(TroopVisitor* visitor) { passTroopVisitor("TroopMgr.visitSoldier", visitor); }

void TroopVisitor::visitSpell(TroopVisitor* visitor) { passTroopVisitor("TroopMgr.visitSpell", visitor); }

void TroopVisitor::visitDefenseTower(TroopVisitor* visitor) { passTroopVisitor("TroopMgr.visitDefenseTower", visitor); }

void TroopVisitor::visitGuildSoldier(TroopVisitor* visitor) { passTroopVisitor("TroopMgr.visitGuildSoldier", visitor); }

// Unlike its siblings this one goes to the FirstGuide table, not to TroopMgr.
void TroopVisitor::visitGuideSoldier(TroopVisitor* visitor) { passTroopVisitor("FirstGuide.visitSoldier", visitor); }
