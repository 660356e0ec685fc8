/*
 * Hands a visitor to the "MailMgr" script functions, which answer through its callbacks. Lists and
 * the new mail count need the visitor alone, details also need an index, and getUserGd takes no
 * visitor and returns its answer directly.
 */
#include "src/script/visitors/social/MailVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

constexpr const char* kMailVisitorType = "MailVisitor";

}  // namespace

MailVisitor::~MailVisitor() { kestrel::forgetScriptOwnership(this); }

void MailVisitor::visitBattleMail(MailVisitor* visitor) {
    callScriptWithObject("MailMgr.visitBattleMail", kMailVisitorType, visitor);
}

void MailVisitor::visitDefenseMail(MailVisitor* visitor) {
    callScriptWithObject("MailMgr.visitDefenseMail", kMailVisitorType, visitor);
}

void MailVisitor::visitNormalMail(MailVisitor* visitor) {
    callScriptWithObject("MailMgr.visitNormalMail", kMailVisitorType, visitor);
}

void MailVisitor::visitNewMailNum(MailVisitor* visitor) {
    callScriptWithObject("MailMgr.visitNewMailNum", kMailVisitorType, visitor);
}

namespace {

// Both detail calls push the visitor, then the index, matching the count of 2.
void visitMailDetail(const char* function, MailVisitor* visitor, int32_t index) {
    callScriptWith(function, 2, [&](kestrel::ScriptSystem& s) {
        s.pushUserType(kMailVisitorType, visitor);
        s.pushInt(index);
    });
}

}  // namespace

void MailVisitor::visitBattleMailDetail(MailVisitor* visitor, int32_t index) {
    visitMailDetail("MailMgr.visitBattleMailDetail", visitor, index);
}

void MailVisitor::visitDefenseMailDetail(MailVisitor* visitor, int32_t index) {
    visitMailDetail("MailMgr.visitDefenseMailDetail", visitor, index);
}

int32_t MailVisitor::getUserGd(int32_t a, int32_t b) {
    int32_t gd = 0;
    // Two arguments go in and one result comes out: the second callback pops it into gd, which
    // keeps its initial 0 if that callback does not run.
    callScriptWith(
        "MailMgr.getUserGd", 2, 1,
        [&](kestrel::ScriptSystem& s) {
            s.pushInt(a);
            s.pushInt(b);
        },
        [&](kestrel::ScriptSystem& s) { gd = s.popInt(); });
    return gd;
}
