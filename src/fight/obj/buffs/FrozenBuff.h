#pragma once

#include "src/fight/obj/buffs/BuffBase.h"

// The ice spell ("IceSpell"), lasting "Duration" at the spell's level. Its `apply`
// would stop the attacking units within "AttackRange" of the drop; nothing calls it,
// so the defender's only performs its end: those units are held (their bodies stop at
// their next update, and the units stand until their targeting system sends them on).
// The attacker's changes nothing.
class FrozenBuff : public BuffBase {
public:
    FrozenBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y);

    void update(float dt) override;
    void apply() override;

    // "AttackSpeedDecreasePercentage"; no rule reads it.
    float slowValue = 0.0f;

private:
    // Calls `change` with every attacking unit within the area that has a move body.
    template <typename Change>
    void forEachUnitInArea(Change&& change);
};
