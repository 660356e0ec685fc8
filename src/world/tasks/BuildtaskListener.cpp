/*
 * Has the scripts forget the listener as it is destroyed.
 */
#include "src/world/tasks/BuildtaskListener.h"

#include "Kestrel/src/script/LuaSupport.h"

BuildtaskListener::~BuildtaskListener() { kestrel::forgetScriptOwnership(this); }
