/*
 * Passes a departing object to forgetScriptOwnership, ignoring null.
 */
#include "src/world/ScriptObjects.h"

#include "Kestrel/src/script/LuaSupport.h"

namespace script {

void forgetObject(GameObject* object) {
    if (object) kestrel::forgetScriptOwnership(object);
}

}  // namespace script
