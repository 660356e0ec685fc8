/*
 * Waits out a delay, then deals damage in equal steps until the count from readPeriodic runs out;
 * the step count, not the duration, ends it.
 */
#include "src/fight/obj/buffs/FireBuff.h"

#include "src/fight/AgentRegistry.h"
#include "src/fight/obj/agents/SoldierBase.h"

FireBuff::FireBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y)
    : BuffBase(kFire, side, x, y) {
    readPeriodic(record, level);
}

void FireBuff::step() {
    if (forAttacker()) {
        defence().forEach(
            [this](AgentObject* agent) { agent->takeDamage(nullptr, perTick * (agent->kind == 1 ? 1.0f : modulus)); });
        return;
    }
    attackers().forEach([this](AgentObject* unit) {
        const SoldierBase* soldier = asSoldier(unit);
        unit->takeDamage(nullptr, soldier && soldier->isAirShip ? 0.0f : perTick);
    });
}

void FireBuff::update(float dt) {
    if (isFinished()) return;
    if (fireDelay < kDelay) {
        fireDelay += dt;
        return;
    }
    elapsed += dt;
    tickTimer += dt;
    if (tickTimer < interval) return;
    // Keeps the remainder, so steps do not drift: a timer at 0.45 with an interval of 0.4 starts
    // over from 0.05.
    tickTimer -= interval;
    --ticks;
    step();
    if (ticks <= 0) reportFinished();
}
