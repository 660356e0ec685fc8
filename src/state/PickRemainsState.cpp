/*
 * Finds the registered remains screen and passes a tapped object's id to the scripts, with the
 * screen itself as the visitor they can report the remains to.
 */
#include "src/state/PickRemainsState.h"

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"

PickRemainsState* PickRemainsState::find() {
    return dynamic_cast<PickRemainsState*>(AppGame::instance()->findState("PickRemainsState"));
}

bool PickRemainsState::pick(uint32_t objectId) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("PickRemains.pick")) return false;
    // The scripts may close the screen: it is held for the call.
    retain();
    scripts.pushUserType("RemainsVisitor", static_cast<RemainsVisitor*>(this));
    scripts.pushUInt(objectId);
    // Two arguments go in and one result comes back, popped below.
    scripts.call(2, 1);
    const bool picked = scripts.popBool();
    scripts.endCall();
    release();
    return picked;
}
