/*
 * Wraps the script system's call sequence: find the function, push its arguments, call it with the
 * argument and result counts, pop a result, end the call. A missing function returns false before
 * anything is pushed, so endCall is reached only after a call.
 */
#include "src/script/ScriptCall.h"

#include "Kestrel/src/script/ScriptSystem.h"

bool callScriptFunction(const char* function) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return false;
    scripts.call(0, 0);
    scripts.endCall();
    return true;
}

bool callScriptForInt(const char* function, int32_t& result) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return false;
    scripts.call(0, 1);
    result = scripts.popInt();
    scripts.endCall();
    return true;
}

bool callScriptForBool(const char* function, bool& result) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return false;
    scripts.call(0, 1);
    result = scripts.popBool();
    scripts.endCall();
    return true;
}

bool callScriptWithObject(const char* function, const char* typeName, void* object) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return false;
    // The void pointer carries no type of its own, so `typeName` must match what the caller
    // converted it from.
    scripts.pushUserType(typeName, object);
    scripts.call(1, 0);
    scripts.endCall();
    return true;
}
