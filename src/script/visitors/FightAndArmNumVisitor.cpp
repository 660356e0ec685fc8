/*
 * Asks the scripts for battle statistics, which come back through the visitor's callback, and
 * unregisters the visitor on destruction.
 */
#include "src/script/visitors/FightAndArmNumVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

FightAndArmNumVisitor::~FightAndArmNumVisitor() { kestrel::forgetScriptOwnership(this); }

void FightAndArmNumVisitor::visit(FightAndArmNumVisitor* visitor) {
    callScriptWithObject("FightAndArmNum.getFightAndArmNumList", "FightAndArmNumVisitor", visitor);
}
