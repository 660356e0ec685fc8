/*
 * Passes a visitor to the resource scripts and has them forget it on destruction.
 */
#include "src/script/ResouceVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/script/ScriptCall.h"

namespace {

constexpr const char* kResouceVisitorType = "ResouceVisitor";

}  // namespace

ResouceVisitor::~ResouceVisitor() { kestrel::forgetScriptOwnership(this); }

void ResouceVisitor::setVisitor(ResouceVisitor* visitor, bool set) {
    // With `set` false the visitor argument is ignored and null is pushed.
    callScriptWithObject("ResouceMgr.setVisitor", kResouceVisitorType, set ? visitor : nullptr);
}

void ResouceVisitor::visitResouce(ResouceVisitor* visitor, bool flag) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // A missing script function ends this before anything is pushed.
    if (!scripts.getFunction("ResouceMgr.visitResouce")) return;
    scripts.pushUserType(kResouceVisitorType, visitor);
    scripts.pushBool(flag);
    // Two arguments, visitor then flag, and no result.
    scripts.call(2, 0);
    scripts.endCall();
}
