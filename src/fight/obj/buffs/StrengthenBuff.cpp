/*
 * Raises maximum hit points and later takes the same share back. The defender's update scans the
 * defence once an interval; raise notes each agent in raised_, and restore works through that
 * list. The strengthened mark on the agent keeps a later scan, or another such buff, from raising
 * it again. raised_ holds counted references, so its agents stay valid until they are lowered.
 */
#include "src/fight/obj/buffs/StrengthenBuff.h"

#include "Kestrel/src/common/MathUtil.h"
#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/world/RecordValues.h"

StrengthenBuff::StrengthenBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y)
    : BuffBase(kStrengthen, side, x, y) {
    duration = static_cast<float>(record::toInt(record, DataKeys::Duration, 0)) / 1000.0f;
    interval = static_cast<float>(record::toInt(record, DataKeys::AttackSpeed, 0)) / 1000.0f;
    // A raise that could not be undone (a factor of -1 or below) raises nothing.
    factor = spellValue(record, DataKeys::IncreasesMaximumLife, level);
    if (!(factor > -1.0f)) factor = 0.0f;
    const float range = spellValue(record, DataKeys::AttackRange, 0);
    radiusSq = range * range;
    // The restore comes once, when the buff ends.
    stepLimit = duration;
    sinceStep = 0.0f;
}

// With a maximum of 200 and a factor of 0.25 the maximum becomes 250, and the negative damage of
// -50 gives 50 hit points.
void StrengthenBuff::raise(AgentObject& agent) {
    const float old = static_cast<float>(agent.maxHp);
    agent.maxHp = kestrel::truncToInt32(double(old) * (1.0 + double(factor)));
    agent.takeDamage(nullptr, -(old * factor));
    agent.strengthened = 1;
    raised_.emplace_back(&agent);
}

void StrengthenBuff::restore() {
    // Out of the list first: the restore may end an agent's life and reach the scripts.
    std::vector<kestrel::ref_ptr<AgentObject>> lowered;
    lowered.swap(raised_);
    for (const auto& agent : lowered) {
        if (agent->dead) continue;
        const float old = static_cast<float>(agent->maxHp);
        const float back = old / (1.0f + factor);
        agent->maxHp = kestrel::truncToInt32(back);
        const float d = old - back;
        // A maximum of 250 raised by 0.25 goes back to 200, so 50 is due: an agent with 120 hit
        // points drops to 70, while one with 30 takes 29 and keeps 1.
        agent->takeDamage(nullptr, agent->hp - d <= 0.0f ? agent->hp - 1.0f : d);
    }
}

void StrengthenBuff::apply() {
    if (!forAttacker()) return;
    attackers().forEach([this](AgentObject* unit) { raise(*unit); });
}

void StrengthenBuff::remove() {
    // Unmarked first, because restore empties the list.
    for (const auto& agent : raised_) agent->strengthened = 0;
    restore();
}

void StrengthenBuff::update(float dt) {
    if (isFinished()) return;
    elapsed += dt;
    if (forAttacker()) {
        if (elapsed < duration) return;
        remove();
        reportFinished();
        return;
    }
    tickTimer += dt;
    sinceStep += dt;
    if (tickTimer >= interval) {
        tickTimer -= interval;
        sinceStep = 0.0f;
        defence().forEach([this](AgentObject* agent) {
            if (!agent->strengthened && inArea(agent->position)) raise(*agent);
        });
    }
    // Scans come before this, so an agent raised on the last tick is lowered in the same call.
    if (sinceStep >= stepLimit || elapsed >= duration) restore();
    if (elapsed >= duration) reportFinished();
}
