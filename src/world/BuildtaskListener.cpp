/*
 * Has the script layer forget its ownership of a listener being destroyed.
 */
#include "src/world/BuildtaskListener.h"

#include "Kestrel/src/script/LuaSupport.h"

BuildtaskListener::~BuildtaskListener() { kestrel::forgetScriptOwnership(this); }
