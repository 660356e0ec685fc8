/*
 * Makes a unit of kind 1 from its scene object, with 0 in place of the class key when there is
 * none, and passes each fight tick to the current behaviour.
 */
#include "src/fight/obj/SoldierBase.h"

#include "src/fight/obj/Behavior.h"
#include "src/world/GameObject.h"

SoldierBase::SoldierBase(GameObject* object) : AgentObject(object ? object->objInfo() : 0) {
    gameObject = object;
    kind = 1;
}

SoldierBase::~SoldierBase() = default;

void SoldierBase::update(int32_t state, float seconds) {
    // Held for the call: the behaviour may replace itself.
    const kestrel::ref_ptr<Behavior> behavior = behavior_;
    if (behavior) behavior->update(state, seconds);
}
