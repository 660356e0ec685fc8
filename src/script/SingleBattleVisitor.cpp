/*
 * Has the scripts forget a visitor that is being destroyed.
 */
#include "src/script/SingleBattleVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"

SingleBattleVisitor::~SingleBattleVisitor() { kestrel::forgetScriptOwnership(this); }
