#pragma once

#include "src/fight/obj/buffs/BuffBase.h"

// The heal ("HealingSpell"): every "AttackSpeed" it heals "TotalValue" / steps, for
// "Duration". The attacker's heals every attacking unit but the air ships; the
// defender's heals the defence's agents twice a step, the second time scaled by
// "PreferredModulus" for all but units. It reaches its side wherever they stand, and
// shows the heal effect on them until it ends.
class TreatBuff : public BuffBase {
public:
    TreatBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y);

    void update(float dt) override;

private:
    void step();
};
