#pragma once

#include "src/fight/obj/buffs/BuffBase.h"

// The fire ball ("FireBallSpell"): after 3 seconds it burns "TotalValue" / steps every
// "AttackSpeed" until its steps are done. The attacker's burns the defence's agents,
// all but units scaled by "PreferredModulus"; the defender's burns the attacking units
// but the air ships.
class FireBuff : public BuffBase {
public:
    static constexpr float kDelay = 3.0f;

    FireBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y);

    void update(float dt) override;

private:
    void step();
};
