#pragma once

#include <utility>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/world/objects/GameObject.h"

// How the world hands its objects to the scripts.
namespace script {

// A reference that keeps the object for the length of a call into the scripts, which
// may destroy it. Objects are always held by their centre or their creator; one
// nobody holds yet is left alone rather than deleted when the reference goes.
inline kestrel::ref_ptr<GameObject> holdFor(GameObject* object) {
    return object && object->getRefCount() > 0 ? kestrel::ref_ptr<GameObject>(object) : kestrel::ref_ptr<GameObject>();
}

// Calls the script function (skipped when the scripts lack it) with the object as a
// "GameObject" and then the `extra` values that `pushRest` pushes; no results.
template <typename PushRest>
void callWithObject(const char* function, GameObject* object, int extra, PushRest&& pushRest) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return;
    const kestrel::ref_ptr<GameObject> keep = holdFor(object);
    scripts.pushUserType("GameObject", object);
    std::forward<PushRest>(pushRest)(scripts);
    scripts.call(1 + extra, 0);
    scripts.endCall();
}

inline void callWithObject(const char* function, GameObject* object) {
    callWithObject(function, object, 0, [](kestrel::ScriptSystem&) {});
}

// The object is going away: a value the scripts still hold for it no longer reaches
// it (a call on it is an error), and an object made later at the same address gets a
// value of its own.
void forgetObject(GameObject* object);

}  // namespace script
