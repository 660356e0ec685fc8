/*
 * Has the scripts forget a visitor that is being destroyed.
 */
#include "src/script/FirstGuideVisitor.h"

#include "Kestrel/src/script/LuaSupport.h"

FirstGuideVisitor::~FirstGuideVisitor() { kestrel::forgetScriptOwnership(this); }
