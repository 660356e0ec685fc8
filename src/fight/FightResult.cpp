/*
 * Turns what the fight reports into the battle's tallies and stars. Agents and spells are entered
 * as they appear, deaths are matched to those entries by type and level, and the death of a
 * non-unit agent may add stars. The building count and the hit-point total should be complete
 * before the first death, because the star tests compare against them. addAgent leaves the
 * hit-point total alone; it is fed separately through addTotalHitPoints. What gets counted depends
 * on the fight state at the moment of the report.
 */
#include "src/fight/FightResult.h"

#include <algorithm>
#include <cmath>

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/ScriptCalls.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/world/objects/GameObject.h"

namespace {

constexpr int32_t kMostStars = 3;

bool fromGuildCastle(const AgentObject* agent) {
    const uint32_t tag = agent->gameObject ? agent->gameObject->userData() : 0;
    return tag == 2 || tag == 12;
}

// An agent without a game object is filed under level 0.
int32_t levelOf(const AgentObject* agent) { return agent->gameObject ? agent->gameObject->level() : 0; }

bool countsAsBuilding(int32_t kind) { return kind == 2 || kind == 3 || kind == 4; }

// A unit of this type and level takes part: its entry counts one more, or a new entry
// is appended.
void countTaking(FightResult::UnitMap& units, uint32_t classKey, int32_t level, bool guild) {
    std::vector<FightResult::soliderInfo>& entries = units[classKey];
    for (FightResult::soliderInfo& entry : entries) {
        if (entry.level != level) continue;
        ++entry.count;
        if (guild) ++entry.fromGuild;
        return;
    }
    entries.push_back({1, 0, 0, guild ? 1 : 0, level});
}

// Looks the type up with find, not [], so the death of a unit that was never entered, such as a
// defender filed before the battle ran, leaves the map unchanged.
void countFallen(FightResult::UnitMap& units, uint32_t classKey, int32_t level, bool guild) {
    const auto found = units.find(classKey);
    if (found == units.end()) return;
    for (FightResult::soliderInfo& entry : found->second) {
        if (entry.level != level) continue;
        ++entry.dead;
        if (guild) ++entry.deadFromGuild;
    }
}

}  // namespace

FightResult& FightResult::instance() {
    static FightResult result;
    return result;
}

FightResult::FightResult() { reset(); }

void FightResult::reset() {
    attackersTotal = 0;
    buildingsTotal = 0;
    attackersDead = 0;
    destroyedCount = 0;
    nonUnitAgents = 0;
    destroyedBuildings = 0;
    stars = 0;
    totalHitPoints = 0.0f;
    destroyedHitPoints = 0.0f;
    attackers.clear();
    defenders.clear();
    halfStarGiven = 0;
}

void FightResult::addTotalHitPoints(int32_t hitPoints) { totalHitPoints += static_cast<float>(hitPoints); }

float FightResult::percentage() const {
    if (totalHitPoints <= 0.0f) return 0.0f;
    // Truncated, not rounded, so the half-way star needs a true half: 4999 of 10000 hit points is
    // 49.99 and reads 49, while 5000 reads 50.
    return std::trunc(destroyedHitPoints * 100.0f / totalHitPoints);
}

void FightResult::addAgent(const AgentObject* agent) {
    if (!agent) return;
    const int32_t state = FightModel::instance().getState();
    const uint32_t key = agent->classKey();
    if (agent->side == 1) {
        if (key != DataKeys::AirShip && state != FightModel::kStateViewing) {
            countTaking(attackers, key, levelOf(agent), fromGuildCastle(agent));
            ++attackersTotal;
        }
    } else if (agent->kind == 1) {
        // Defending units are entered only while the battle runs; those filed while the world is
        // built are left out.
        if (state == FightModel::kStateRunning) countTaking(defenders, key, levelOf(agent), fromGuildCastle(agent));
    } else if (countsAsBuilding(agent->kind)) {
        ++buildingsTotal;
    }
    if (agent->kind != 1) ++nonUnitAgents;
}

void FightResult::addSpell(uint32_t classKey, int32_t level, int32_t side) {
    if (FightModel::instance().getState() == FightModel::kStateViewing) return;
    std::vector<soliderInfo>& entries = (side == 1 ? attackers : defenders)[classKey];
    for (soliderInfo& entry : entries) {
        if (entry.level != level) continue;
        ++entry.count;
        // A spell is spent by its cast, so both counters rise together: two casts at one level
        // give count 2, dead 2.
        ++entry.dead;
        return;
    }
    entries.push_back({1, 1, 0, 0, level});
}

void FightResult::onAgentDied(const AgentObject* agent) {
    if (!agent) return;
    const int32_t state = FightModel::instance().getState();
    // Agents that die in the home scene or while a base is viewed must not move the counters or
    // the stars.
    if (state == FightModel::kStateIdle || state == FightModel::kStateViewing) return;
    const uint32_t key = agent->classKey();
    if (agent->kind == 1) {
        if (agent->side == 1 && key != DataKeys::AirShip) {
            countFallen(attackers, key, levelOf(agent), fromGuildCastle(agent));
            ++attackersDead;
        } else {
            countFallen(defenders, key, levelOf(agent), fromGuildCastle(agent));
        }
    } else {
        if (countsAsBuilding(agent->kind)) {
            ++destroyedBuildings;
            destroyedHitPoints += static_cast<float>(agent->maxHp);
        }
        fightscript::call("DefenseBattle.setDestroyBulding", 1, [key](kestrel::ScriptSystem& s) { s.pushUInt(key); });
        // Stars never pass three: the last counted agent can bring the third before the
        // town hall falls.
        if (key == DataKeys::TownHall) stars = std::min(stars + 1, kMostStars);
        // The flag gives this star once, since the percentage stays at 50 or more for later
        // deaths. The destroyed hit points were added above, so a town hall that lifts the
        // percentage from 40 to 55 earns two stars in one call.
        if (!halfStarGiven && totalHitPoints > 0.0f && percentage() >= 50.0f) {
            stars = std::min(stars + 1, kMostStars);
            halfStarGiven = 1;
            AgentRegistry::instance().revealTowers();
        }
        if (agent->side != 1) {
            ++destroyedCount;
            // Sets the stars instead of adding one, whatever was earned before.
            if (destroyedCount == buildingsTotal) stars = kMostStars;
        }
    }
    // Comes last, so the screen gets the final stars of this death; it is called for unit deaths
    // too, even when neither value changed.
    if (listener) listener->onFightResultChanged(stars, percentage());
}
