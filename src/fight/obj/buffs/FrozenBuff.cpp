/*
 * Times the ice spell and switches the hold and move-body state of attacking units in its area.
 * Both apply and the end of update go through forEachUnitInArea, which tests positions when it is
 * called, so the end acts on whoever stands in the area at that moment.
 */
#include "src/fight/obj/buffs/FrozenBuff.h"

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/movement/MoveBodyBase.h"
#include "src/world/RecordValues.h"

FrozenBuff::FrozenBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y)
    : BuffBase(kFreeze, side, x, y) {
    duration = static_cast<float>(record::toInt(record, DataKeys::Duration, level)) / 1000.0f;
    slowValue = spellValue(record, DataKeys::AttackSpeedDecreasePercentage, level);
    const float range = spellValue(record, DataKeys::AttackRange, 0);
    radiusSq = range * range;
}

// The body handed to the change is null for a unit that is no soldier or has no move body, so a
// change must check it before use.
template <typename Change>
void FrozenBuff::forEachUnitInArea(Change&& change) {
    attackers().forEach([&](AgentObject* unit) {
        if (!inArea(unit->position)) return;
        SoldierBase* soldier = asSoldier(unit);
        change(*unit, soldier ? soldier->moveBody : nullptr);
    });
}

void FrozenBuff::apply() {
    if (forAttacker()) return;
    forEachUnitInArea([](AgentObject& unit, MoveBodyBase* body) {
        unit.hold = 0;
        unit.visible = 1;
        if (body) body->active = 0;
    });
}

void FrozenBuff::update(float dt) {
    if (isFinished()) return;
    elapsed += dt;
    if (elapsed < duration) return;
    if (!forAttacker()) {
        forEachUnitInArea([](AgentObject& unit, MoveBodyBase* body) {
            unit.hold = 1;
            if (body) body->active = 1;
        });
    }
    reportFinished();
}
