/*
 * Has the scripts forget a visitor that is being destroyed.
 */
#include "src/script/GuildRankVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"

GuildRankVisitor::~GuildRankVisitor() { kestrel::forgetScriptOwnership(this); }
