/*
 * Loads an oil trap's duration, damage and radius for its object's level, then counts the duration
 * down once activated and removes the trap at zero.
 */
#include "src/fight/obj/traps/OilTrap.h"

#include "src/data/DataKeys.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"

OilTrap::OilTrap(GameObject* object) : TrapAgent(object) {
    using namespace record;
    const IDatabaseObject* data = object ? object->database() : nullptr;
    const int32_t level = object ? object->level() : 0;
    if (object) footprint = {object->size(), object->size()};
    remaining = toFloat(data, DataKeys::TrapDuration, level);
    damage = toFloat(data, DataKeys::Damage, level);
    const float radius = toFloat(data, DataKeys::DamageRadius, level);
    // Kept squared for comparison with squared distances: a radius of 3 gives 9.
    radiusSq = radius * radius;
    enlist();
}

void OilTrap::update(int32_t, float dt) {
    if (removed || !activated) return;
    trigger();
    remaining -= dt;
    if (remaining <= 0.0f) die();
}
