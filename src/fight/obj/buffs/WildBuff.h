#pragma once

#include "src/fight/obj/buffs/BuffBase.h"

class AgentObject;

// The berserk spell ("BerserkSpell"): for "Duration" its side moves faster by
// "MobileGrowth" and hits harder by "IncreasedAttack" (the defender's towers by that
// times "PreferredModulus"), each agent boosted on the first tick it is there, and
// everything returns at the end. The attacker's boosts the attacking units but the air
// ships; the defender's the defence's units and towers. A second berserk while one
// runs starts the running one over instead.
class WildBuff : public BuffBase {
public:
    WildBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y);

    void update(float dt) override;

    float speedFactor = 1.0f;
    float attackFactor = 1.0f;

private:
    bool boosts(const AgentObject& agent) const;
    float damageFactorOf(const AgentObject& agent) const;
    void boost(AgentObject& agent);
    void unboost(AgentObject& agent);
};
