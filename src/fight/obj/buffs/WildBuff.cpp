/*
 * Multiplies the speed and damage of one side's agents, then divides the same factors out at the
 * end. Each update scans the whole side, so agents that join later are boosted too, and the
 * berserk flag on the targeting system keeps an agent from being multiplied again on the next
 * tick. boost and unboost both take their damage factor from damageFactorOf, so what goes in comes
 * out again.
 */
#include "src/fight/obj/buffs/WildBuff.h"

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/movement/MoveBodyBase.h"
#include "src/world/RecordValues.h"

WildBuff::WildBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y)
    : BuffBase(kBerserk, side, x, y) {
    modulus = spellValue(record, DataKeys::PreferredModulus, level);
    duration = static_cast<float>(record::toInt(record, DataKeys::Duration, 0)) / 1000.0f;
    // The boost is undone by dividing: a factor that cannot be leaves things as they are.
    speedFactor = reversibleFactor(spellValue(record, DataKeys::MobileGrowth, level));
    attackFactor = reversibleFactor(spellValue(record, DataKeys::IncreasedAttack, level));
}

bool WildBuff::boosts(const AgentObject& agent) const {
    // boost and unboost use the targeting system without a check, so an agent without one has to
    // be turned away here.
    if (!agent.getTargetingSystem()) return false;
    if (forAttacker()) {
        const SoldierBase* soldier = dynamic_cast<const SoldierBase*>(&agent);
        return soldier && !soldier->isAirShip;
    }
    return agent.kind == 1 || agent.kind == 2;
}

float WildBuff::damageFactorOf(const AgentObject& agent) const {
    // A tower with a modulus of 1.5 and an attackFactor of 1.2 gets 1.8. The product is checked
    // again because modulus was read unchecked: at 0 the tower's factor becomes 1, which can still
    // be divided out.
    return !forAttacker() && agent.kind == 2 ? reversibleFactor(modulus * attackFactor) : attackFactor;
}

void WildBuff::boost(AgentObject& agent) {
    TargetingSystem& targeting = *agent.getTargetingSystem();
    agent.speed *= speedFactor;
    // Worked out from the speed just changed, so the order of these two lines matters.
    agent.velocity = MoveBodyBase::scaledTo(agent.velocity, agent.speed);
    targeting.damage *= damageFactorOf(agent);
    targeting.berserk = 1;
    targeting.showBerserkEffect();
}

void WildBuff::unboost(AgentObject& agent) {
    TargetingSystem& targeting = *agent.getTargetingSystem();
    agent.speed /= speedFactor;
    agent.velocity = MoveBodyBase::scaledTo(agent.velocity, agent.speed);
    targeting.damage /= damageFactorOf(agent);
    targeting.berserkCount = 0;
    targeting.hideBerserkEffect();
    // An agent without a scene object keeps no effect to take away, but is no longer
    // boosted all the same.
    targeting.berserk = 0;
}

void WildBuff::update(float dt) {
    if (isFinished()) return;
    elapsed += dt;
    const AgentList& list = forAttacker() ? attackers() : defence();
    list.forEach([this](AgentObject* agent) {
        if (boosts(*agent) && !agent->getTargetingSystem()->berserk) boost(*agent);
    });
    // Comes after the boosting, so an agent first seen on the last tick is boosted and put back
    // within one call.
    if (elapsed < duration) return;
    list.forEach([this](AgentObject* agent) {
        if (boosts(*agent) && agent->getTargetingSystem()->berserk) unboost(*agent);
    });
    reportFinished();
}
