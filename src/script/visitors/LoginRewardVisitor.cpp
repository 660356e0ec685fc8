/*
 * Passes a visitor to a global script function, named without a table prefix, and unregisters it
 * when destroyed.
 */
#include "src/script/visitors/LoginRewardVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

LoginRewardVisitor::~LoginRewardVisitor() { kestrel::forgetScriptOwnership(this); }

void LoginRewardVisitor::loadLoginRewardList(LoginRewardVisitor* visitor) {
    callScriptWithObject("loadLoginRewardList", "LoginRewardVisitor", visitor);
}
