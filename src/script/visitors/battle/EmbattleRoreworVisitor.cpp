/*
 * Hands a visitor to the foreword script and returns the script's boolean answer; destruction
 * makes the scripts forget the visitor.
 */
#include "src/script/visitors/battle/EmbattleRoreworVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

constexpr const char* kEmbattleRoreworVisitorType = "EmbattleRoreworVisitor";

}  // namespace

EmbattleRoreworVisitor::~EmbattleRoreworVisitor() { kestrel::forgetScriptOwnership(this); }

bool EmbattleRoreworVisitor::visitForeword(EmbattleRoreworVisitor* visitor) {
    // Stays false if no result is read.
    bool shown = false;
    // One argument is pushed and one result is popped.
    callScriptWith(
        "BattleSingle.visitForeword", 1, 1, [&](kestrel::ScriptSystem& s) { s.pushUserType(kEmbattleRoreworVisitorType, visitor); },
        [&](kestrel::ScriptSystem& s) { shown = s.popBool(); });
    return shown;
}
