#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "Kestrel/src/script/ScriptSystem.h"

// Calls the script function of that dotted name ("T.f", see
// kestrel::ScriptSystem::getFunction) without arguments or results. False, calling
// nothing, when there is no such function; a failing call is logged by the script
// system and still counts as made.
bool callScriptFunction(const char* function);

// The same for a function with one integer result (see ScriptSystem::popInt), written
// into `result`; false, leaving it, when there is no such function.
bool callScriptForInt(const char* function, int32_t& result);

// The same for a function with one boolean result (see ScriptSystem::popBool).
bool callScriptForBool(const char* function, bool& result);

// The same for a function taking one native object, pushed as a bound object of the
// named type (nil for null).
bool callScriptWithObject(const char* function, const char* typeName, void* object);

// The same for a function with one text result (see ScriptSystem::popString).
bool callScriptForString(const char* function, std::string& result);

// The same for a function taking one integer.
bool callScriptWithInt(const char* function, int32_t value);

// Any other shape: `push` pushes the `arguments` values, `pop` takes the `results`
// values (the last first). False, calling nothing, without the function.
template <typename Push, typename Pop>
bool callScriptWith(const char* function, int arguments, int results, Push&& push, Pop&& pop) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return false;
    std::forward<Push>(push)(scripts);
    scripts.call(arguments, results);
    std::forward<Pop>(pop)(scripts);
    scripts.endCall();
    return true;
}

// Without results.
template <typename Push>
bool callScriptWith(const char* function, int arguments, Push&& push) {
    return callScriptWith(function, arguments, 0, std::forward<Push>(push), [](kestrel::ScriptSystem&) {});
}

// One string argument, no results; the text goes as a plain string value (never
// spliced into script source). False without the function.
bool callScriptWithString(const char* function, const std::string& argument);
