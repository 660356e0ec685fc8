/*
 * Makes the scripts forget a guild ranking visitor being destroyed.
 */
#include "src/script/visitors/social/GuildRankVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"

GuildRankVisitor::~GuildRankVisitor() { kestrel::forgetScriptOwnership(this); }
