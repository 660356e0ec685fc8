#pragma once

#include <cstdint>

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
