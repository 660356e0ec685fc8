/*
 * Passes a visitor to the search script, which reports conditions through its callback, and
 * unregisters it on destruction.
 */
#include "src/script/visitors/battle/BigMapMatchVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

BigMapMatchVisitor::~BigMapMatchVisitor() { kestrel::forgetScriptOwnership(this); }

void BigMapMatchVisitor::visit(BigMapMatchVisitor* visitor) {
    callScriptWithObject("BattleSearch.visit", "BigMapMatchVisitor", visitor);
}
