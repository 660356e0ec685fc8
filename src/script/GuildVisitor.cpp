/*
 * Hands a visitor to the guild scripts and has them forget it on destruction.
 */
#include "src/script/GuildVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

GuildVisitor::~GuildVisitor() { kestrel::forgetScriptOwnership(this); }

void GuildVisitor::visitGuildView(GuildVisitor* visitor) {
    callScriptWithObject("GuildManage.visitGuildView", "GuildVisitor", visitor);
}
