/*
 * Offers a visitor to one of four "GuildManage" script functions, and has the scripts forget it on
 * destruction.
 */
#include "src/script/visitors/social/GuildVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"
#include "src/script/ScriptCall.h"

// The scripts may hold the pointer after a call returns, so it is withdrawn here, before the
// object's memory goes.
GuildVisitor::~GuildVisitor() { kestrel::forgetScriptOwnership(this); }

void GuildVisitor::visitGuildView(GuildVisitor* visitor) {
    callScriptWithObject("GuildManage.visitGuildView", "GuildVisitor", visitor);
}

void GuildVisitor::visitGuild(GuildVisitor* visitor) {
    callScriptWithObject("GuildManage.visitGuild", "GuildVisitor", visitor);
}

void GuildVisitor::freshGuildState(GuildVisitor* visitor) {
    callScriptWithObject("GuildManage.freshGuildState", "GuildVisitor", visitor);
}

void GuildVisitor::visitGuildList(GuildVisitor* visitor) {
    callScriptWithObject("GuildManage.visitGuildList", "GuildVisitor", visitor);
}
