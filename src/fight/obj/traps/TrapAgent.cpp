/*
 * Holds what the traps share: numbering, visibility, the trigger notice and removal. Derived
 * constructors fill in their values and then call enlist() if the registry is to list them. In
 * battle their update() calls trigger() and finally die(), and flags make repeated calls of either
 * harmless.
 */
#include "src/fight/obj/traps/TrapAgent.h"

#include <memory>

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/world/ScriptObjects.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"

namespace {

int32_t& trapCounter() {
    static int32_t next = 0;
    return next;
}

}  // namespace

TrapAgent::TrapAgent(GameObject* object) : AgentObject(object) {
    kind = 6;
    // The first trap gets serial 0, the next 1.
    serial = trapCounter()++;
    targetingSystem = std::make_unique<TargetingSystem>(this);
    if (object && classKey() != DataKeys::Moat) {
        script::callWithObject("GameEntity.trapIdle", object, 1,
                               [](kestrel::ScriptSystem& scripts) { scripts.pushBool(true); });
    }
}

void TrapAgent::enlist() { AgentRegistry::instance().addTrap(this); }

void TrapAgent::onFightStateChanged(int32_t state) {
    if (!gameObject) return;
    if (state == FightModel::kStateIdle) {
        objectview::setVisible(gameObject, true);
    } else if (gameObject->getStatus() != STATUS_DESTROYED) {
        objectview::setVisible(gameObject, false);
    }
}

void TrapAgent::update(int32_t, float) {}

void TrapAgent::die() {
    if (removed) return;
    // Set before the cells are released and the result is told, so a nested call returns at once.
    removed = 1;
    const kestrel::ref_ptr<AgentObject> keep = getRefCount() > 0 ? this : nullptr;
    MapGrid::instance().release(this);
    const uint32_t mark = gameObject ? gameObject->userData() : 0;
    // Objects with these two marks give their cells back but are not reported to the fight result.
    if (mark == kCampTroopMark || mark == kStoredTroopMark) return;
    FightResult::instance().onAgentDied(this);
}

void TrapAgent::trigger() {
    if (triggered) return;
    // Set before the script call, so a script that leads back here does not announce the trap
    // twice.
    triggered = 1;
    if (gameObject) script::callWithObject("GameEntity.triggerTrap", gameObject);
}

TrapAgent* asTrap(AgentObject* agent) { return dynamic_cast<TrapAgent*>(agent); }
