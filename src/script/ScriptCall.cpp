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
    scripts.pushUserType(typeName, object);
    scripts.call(1, 0);
    scripts.endCall();
    return true;
}

bool callScriptForString(const char* function, std::string& result) {
    return callScriptWith(
        function, 0, 1, [](kestrel::ScriptSystem&) {}, [&](kestrel::ScriptSystem& s) { result = s.popString(); });
}

bool callScriptWithInt(const char* function, int32_t value) {
    return callScriptWith(function, 1, [&](kestrel::ScriptSystem& s) { s.pushInt(value); });
}

bool callScriptWithString(const char* function, const std::string& argument) {
    return callScriptWith(function, 1, [&](kestrel::ScriptSystem& s) {
        s.pushLString(argument.data(), static_cast<int32_t>(argument.size()));
    });
}
