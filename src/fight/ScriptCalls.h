#pragma once

#include <utility>

#include "Kestrel/src/script/ScriptSystem.h"

// The battle's calls into the scripts by dotted name with arguments: skipped when the
// scripts lack the function, no results (callScriptFunction makes those without).
namespace fightscript {

// `push` pushes the `arguments` values.
template <typename Push>
void call(const char* function, int arguments, Push&& push) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return;
    std::forward<Push>(push)(scripts);
    scripts.call(arguments, 0);
    scripts.endCall();
}

}  // namespace fightscript
