/*
 * Hands a visitor to the task script as its argument, and makes the scripts forget it on
 * destruction.
 */
#include "src/script/visitors/DailyTaskVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

DailyTaskVisitor::~DailyTaskVisitor() { kestrel::forgetScriptOwnership(this); }

void DailyTaskVisitor::visit(DailyTaskVisitor* visitor) {
    callScriptWithObject("DailyTask.visit", "DailyTaskVisitor", visitor);
}
