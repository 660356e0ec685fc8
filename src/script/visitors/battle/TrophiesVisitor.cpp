/*
 * Forwards each request to the "Trophies" script table, where the list itself is kept; only
 * visitTrophies passes an object.
 */
#include "src/script/visitors/battle/TrophiesVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

TrophiesVisitor::~TrophiesVisitor() { kestrel::forgetScriptOwnership(this); }

void TrophiesVisitor::visitTrophies(TrophiesVisitor* visitor) {
    callScriptWithObject("Trophies.visitTrophies", "TrophiesVisitor", visitor);
}

void TrophiesVisitor::refreshList() { callScriptFunction("Trophies.refreshList"); }

// Comes before getRemainsInfo, which passes no id and relies on the one set here.
void TrophiesVisitor::setWarId(int32_t id) { callScriptWithInt("Trophies.setWarId", id); }

void TrophiesVisitor::getRemainsInfo() { callScriptFunction("Trophies.getRemainsInfo"); }

void TrophiesVisitor::reset() { callScriptFunction("Trophies.reset"); }
