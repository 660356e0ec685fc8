/*
 * Gives a moat piece a square footprint and ignores fight state changes.
 */
#include "src/fight/obj/MoatTrap.h"

#include "src/world/GameObject.h"

MoatTrap::MoatTrap(GameObject* object) : TrapAgent(object) {
    if (object) footprint = {object->size(), object->size()};
}

void MoatTrap::onFightStateChanged(int32_t) {}
