/*
 * Heals one side by dealing negative damage in steps, and ends by duration rather than by counting
 * the steps. healShown on the agent links the two halves: a step sets it when it first shows the
 * effect, and the end hides the effect only on agents that carry it.
 */
#include "src/fight/obj/buffs/TreatBuff.h"

#include "src/fight/AgentRegistry.h"
#include "src/fight/obj/agents/SoldierBase.h"

TreatBuff::TreatBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y)
    : BuffBase(kHeal, side, x, y) {
    readPeriodic(record, level);
}

void TreatBuff::step() {
    if (forAttacker()) {
        attackers().forEach([this](AgentObject* unit) {
            const SoldierBase* soldier = asSoldier(unit);
            unit->takeDamage(nullptr, soldier && soldier->isAirShip ? 0.0f : -perTick);
        });
        attackers().forEach([](AgentObject* unit) {
            const SoldierBase* soldier = asSoldier(unit);
            if ((soldier && soldier->isAirShip) || unit->healShown) return;
            unit->healShown = 1;
            unit->showHealEffect();
        });
        return;
    }
    defence().forEach([this](AgentObject* agent) {
        agent->takeDamage(nullptr, -perTick);
        // With a perTick of 20 and a modulus of 0.5, a unit gets 20 + 20 and a building 20 + 10.
        agent->takeDamage(nullptr, -perTick * (agent->kind == 1 ? 1.0f : modulus));
    });
    defence().forEach([](AgentObject* agent) {
        if (agent->healShown) return;
        agent->healShown = 1;
        agent->showHealEffect();
    });
}

void TreatBuff::update(float dt) {
    if (isFinished()) return;
    elapsed += dt;
    tickTimer += dt;
    if (tickTimer >= interval) {
        tickTimer -= interval;
        step();
    }
    // Tested after the step, so one falling due on the last tick still heals.
    if (duration > elapsed) return;
    const AgentList& list = forAttacker() ? attackers() : defence();
    list.forEach([](AgentObject* agent) {
        if (!agent->healShown) return;
        agent->healEndRequest = 1;
        agent->hideHealEffect();
    });
    reportFinished();
}
