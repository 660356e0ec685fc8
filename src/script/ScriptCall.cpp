#include "src/script/ScriptCall.h"

bool callScriptFunction(const char* function) {
    return callScriptWith(function, 0, [](kestrel::ScriptSystem&) {});
}

bool callScriptForInt(const char* function, int32_t& result) {
    return callScriptWith(
        function, 0, 1, [](kestrel::ScriptSystem&) {}, [&](kestrel::ScriptSystem& s) { result = s.popInt(); });
}

bool callScriptForString(const char* function, std::string& result) {
    return callScriptWith(
        function, 0, 1, [](kestrel::ScriptSystem&) {}, [&](kestrel::ScriptSystem& s) { result = s.popString(); });
}

bool callScriptWithObject(const char* function, const char* typeName, void* object) {
    return callScriptWith(function, 1, [&](kestrel::ScriptSystem& s) { s.pushUserType(typeName, object); });
}

bool callScriptWithInt(const char* function, int32_t value) {
    return callScriptWith(function, 1, [&](kestrel::ScriptSystem& s) { s.pushInt(value); });
}
