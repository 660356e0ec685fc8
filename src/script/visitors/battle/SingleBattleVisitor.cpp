/*
 * Passes a visitor and one number to a named script function, and has the scripts drop the visitor
 * when it is destroyed.
 */
#include "src/script/visitors/battle/SingleBattleVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

SingleBattleVisitor::~SingleBattleVisitor() { kestrel::forgetScriptOwnership(this); }

namespace {

// The 2 announces the arguments and must match the pushes: visitor first, number second.
void visitSingleBattleWith(const char* function, SingleBattleVisitor* visitor, int32_t number) {
    callScriptWith(function, 2, [&](kestrel::ScriptSystem& s) {
        s.pushUserType("SingleBattleVisitor", visitor);
        s.pushInt(number);
    });
}

}  // namespace

void SingleBattleVisitor::visitChapter(SingleBattleVisitor* visitor, int32_t chapter) {
    visitSingleBattleWith("BattleSingle.visitChapter", visitor, chapter);
}

void SingleBattleVisitor::visitLevelAt(SingleBattleVisitor* visitor, int32_t level) {
    visitSingleBattleWith("BattleSingle.visitLevelAt", visitor, level);
}
