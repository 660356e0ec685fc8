/*
 * Starts an achievement listing by passing the visitor and two flags to a script function, and has
 * the scripts forget the visitor on destruction.
 */
#include "src/script/visitors/AchievementVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptSystem.h"

AchievementVisitor::~AchievementVisitor() { kestrel::forgetScriptOwnership(this); }

void AchievementVisitor::visit(AchievementVisitor* visitor, bool first, bool second) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("Achievement.visit")) return;
    scripts.pushUserType("AchievementVisitor", visitor);
    scripts.pushBool(first);
    scripts.pushBool(second);
    // Three matches the pushes above, in order; no result is expected.
    scripts.call(3, 0);
    scripts.endCall();
}
