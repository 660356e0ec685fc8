/*
 * Passes a visitor to the scripts' "PickRemains" functions as a user type, and makes the scripts
 * forget it on destruction.
 */
#include "src/world/RemainsVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/script/ScriptCall.h"

namespace {

constexpr const char* kRemainsType = "RemainsVisitor";

void callWithVisitor(const char* function, RemainsVisitor* visitor) {
    callScriptWithObject(function, kRemainsType, visitor);
}

}  // namespace

void RemainsVisitor::visitRemains(RemainsVisitor* visitor) { callWithVisitor("PickRemains.visitRemains", visitor); }

void RemainsVisitor::effect(RemainsVisitor* visitor) { callWithVisitor("PickRemains.effect", visitor); }

bool RemainsVisitor::pick(RemainsVisitor* visitor, uint32_t objectId) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // Tested before anything is pushed, so a missing function leaves no arguments behind.
    if (!scripts.getFunction("PickRemains.pick")) return false;
    scripts.pushUserType(kRemainsType, visitor);
    scripts.pushUInt(objectId);
    scripts.call(2, 1);
    // call(2, 1) passes two arguments and asks for one result, which is taken before endCall()
    // finishes the call.
    const bool picked = scripts.popBool();
    scripts.endCall();
    return picked;
}

// Without this, scripts could keep a reference to a destroyed screen.
RemainsVisitor::~RemainsVisitor() { kestrel::forgetScriptOwnership(this); }
