/*
 * Deals the single blast of a trap against fliers. The constructor loads damage and squared radii,
 * and the first update after activation goes through the attackers, hurts those that qualify and
 * removes the trap.
 */
#include "src/fight/obj/traps/SkyBomb.h"

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"

SkyBomb::SkyBomb(GameObject* object) : TrapAgent(object) {
    using namespace record;
    const IDatabaseObject* data = object ? object->database() : nullptr;
    if (object) footprint = {object->size(), object->size()};
    damage = toFloat(data, DataKeys::Damage, object ? object->level() : 0);
    const float radius = toFloat(data, DataKeys::DamageRadius, 0);
    radiusSq = radius * radius;
    const float trigger = toFloat(data, DataKeys::TriggerRadius, 0);
    triggerRadiusSq = trigger * trigger;
    enlist();
}

void SkyBomb::update(int32_t, float) {
    if (removed || !activated) return;
    // Holds a reference through the blast and die(), but only if the trap is already reference
    // counted.
    const kestrel::ref_ptr<AgentObject> keep = getRefCount() > 0 ? this : nullptr;
    const bool pillar = classKey() == DataKeys::LightPillar;
    AgentRegistry::instance().attackerUnits().forEach([&](AgentObject* unit) {
        const SoldierBase* soldier = asSoldier(unit);
        if (!soldier) return;
        // A light pillar goes by place: soldierType 2 at up to the damage radius, the edge
        // included. Other classes go by serial, however far the unit has moved since.
        if (pillar) {
            const float dx = unit->position.x - position.x;
            const float dy = unit->position.y - position.y;
            if (soldier->soldierType != 2 || dx * dx + dy * dy > radiusSq) return;
        } else if (!soldier->hasTrapKey(serial)) {
            return;
        }
        unit->takeDamage(nullptr, damage);
    });
    die();
}
