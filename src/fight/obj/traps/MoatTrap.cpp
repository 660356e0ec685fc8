/*
 * Gives a moat piece its square footprint and ignores fight state changes.
 */
#include "src/fight/obj/traps/MoatTrap.h"

#include "src/world/objects/GameObject.h"

MoatTrap::MoatTrap(GameObject* object) : TrapAgent(object) {
    if (object) footprint = {object->size(), object->size()};
}

void MoatTrap::onFightStateChanged(int32_t) {}
