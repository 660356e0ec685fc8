/*
 * Destroying a visitor makes the scripts forget it.
 */
#include "src/script/visitors/FirstGuideVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"

FirstGuideVisitor::~FirstGuideVisitor() { kestrel::forgetScriptOwnership(this); }
