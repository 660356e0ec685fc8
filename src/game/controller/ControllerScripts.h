#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/world/ScriptObjects.h"

// How the home controls call the scripts: a function the scripts lack is skipped, and
// the objects handed over are held for the call, which may destroy them.
namespace homescript {

inline constexpr const char* kObjectType = "GameObject";

// `push` pushes `arguments` values, `pop` takes `results` values (the last first);
// false, calling nothing, without the function.
template <typename Push, typename Pop>
bool call(const char* function, std::initializer_list<GameObject*> held, int arguments, int results, Push&& push,
          Pop&& pop) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return false;
    std::vector<kestrel::ref_ptr<GameObject>> keep;
    for (GameObject* object : held) keep.push_back(script::holdFor(object));
    push(scripts);
    scripts.call(arguments, results);
    pop(scripts);
    scripts.endCall();
    return true;
}

// Without results.
template <typename Push>
bool call(const char* function, std::initializer_list<GameObject*> held, int arguments, Push&& push) {
    return call(function, held, arguments, 0, std::forward<Push>(push), [](kestrel::ScriptSystem&) {});
}

// Without arguments or results.
inline bool call(const char* function) {
    return call(function, {}, 0, [](kestrel::ScriptSystem&) {});
}

// With the object alone; its integer result, `missing` without the function.
inline int32_t callObjectInt(const char* function, GameObject* object, int32_t missing) {
    int32_t result = missing;
    call(
        function, {object}, 1, 1, [&](kestrel::ScriptSystem& s) { s.pushUserType(kObjectType, object); },
        [&](kestrel::ScriptSystem& s) { result = s.popInt(); });
    return result;
}

}  // namespace homescript
