/*
 * Sends one visitor type to three script functions, whose answers come back through its callbacks,
 * and unregisters it on destruction.
 */
#include "src/script/visitors/OtherPlayerInfoVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

namespace {

// Shared by the three requests, so the scripts see the same interface whichever one is made.
constexpr const char* kOtherPlayerVisitorType = "OtherPlayerInfoVisitor";

}  // namespace

OtherPlayerInfoVisitor::~OtherPlayerInfoVisitor() { kestrel::forgetScriptOwnership(this); }

void OtherPlayerInfoVisitor::visitOtherPlayerBaseInfo(OtherPlayerInfoVisitor* visitor) {
    callScriptWithObject("OtherPlayerInfo.visitOtherPlayerBaseInfo", kOtherPlayerVisitorType, visitor);
}

void OtherPlayerInfoVisitor::visitOtherPlayerGuildInfo(OtherPlayerInfoVisitor* visitor) {
    callScriptWithObject("OtherPlayerInfo.visitOtherPlayerGuildInfo", kOtherPlayerVisitorType, visitor);
}

// The function sits in another script table, but the visitor type is unchanged.
void OtherPlayerInfoVisitor::visitDefenseInfo(OtherPlayerInfoVisitor* visitor) {
    callScriptWithObject("PickRemains.visitDefenseInfo", kOtherPlayerVisitorType, visitor);
}
