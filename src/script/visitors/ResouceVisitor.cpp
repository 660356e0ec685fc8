/*
 * Registers or clears a resource listener, or requests a visit with a flag, and unregisters the
 * visitor on destruction.
 */
#include "src/script/visitors/ResouceVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

constexpr const char* kResouceVisitorType = "ResouceVisitor";

}  // namespace

ResouceVisitor::~ResouceVisitor() { kestrel::forgetScriptOwnership(this); }

void ResouceVisitor::setVisitor(ResouceVisitor* visitor, bool on) {
    // When `on` is false the visitor argument is ignored and null is handed over.
    callScriptWithObject("ResouceMgr.setVisitor", kResouceVisitorType, on ? visitor : nullptr);
}

void ResouceVisitor::visitResouce(ResouceVisitor* visitor, bool flag) {
    // The 2 must match the pushes, visitor first.
    callScriptWith("ResouceMgr.visitResouce", 2, [&](kestrel::ScriptSystem& s) {
        s.pushUserType(kResouceVisitorType, visitor);
        s.pushBool(flag);
    });
}
