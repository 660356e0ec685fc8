#pragma once

#include <cstdint>
#include <memory>

#include "src/fight/grid/XPoint.h"

class AgentList;
class IDatabaseObject;

// A spell dropped on the battlefield while it lasts: a timed object that changes the
// hit points, speed or damage of one side's agents. The spell-effect manager makes it,
// ticks it and frees it on a tick after it reported itself finished; once it has, its
// updates do nothing. Its numbers come from the spell's record: "Duration" and
// "AttackSpeed" in milliseconds, at the first level unless said otherwise.
//
// A buff works for the side of the drop: 1 the attacker, any other the defender.
class BuffBase {
public:
    // The kinds, by the spell that makes them.
    static constexpr int32_t kFire = 1;
    static constexpr int32_t kHeal = 2;
    static constexpr int32_t kStrengthen = 3;
    static constexpr int32_t kBerserk = 4;
    static constexpr int32_t kFreeze = 5;

    // The kind of buff a spell's class key makes; 0 for a key that makes none.
    static int32_t kindOfSpell(uint32_t classKey);
    // The buff of the spell's class key, from its record at its level, for a side,
    // dropped at cell coordinates (x, y); null for a key that makes none.
    static std::unique_ptr<BuffBase> make(uint32_t classKey, const IDatabaseObject* record, int32_t level,
                                          int32_t side, float x, float y);

    BuffBase(int32_t kind, int32_t side, float x, float y);
    virtual ~BuffBase();
    BuffBase(const BuffBase&) = delete;
    BuffBase& operator=(const BuffBase&) = delete;

    // Counts the time; reports the buff finished once it has lasted its duration.
    virtual void update(float dt);
    // Nothing calls these two: the kinds that have them keep them to themselves.
    virtual void apply();
    virtual void remove();

    bool isFinished() const { return reported_; }

    uint32_t spellClass = 0;
    // The id the scripts know the spell's effect by.
    int32_t race = 0;
    // Periodic steps left (heal and fire).
    int32_t ticks = 0;
    // Seconds.
    float duration = 0.0f;
    float elapsed = 0.0f;
    float interval = 0.0f;
    float tickTimer = 0.0f;
    float sinceStep = 0.0f;
    float stepLimit = 0.0f;
    float radiusSq = 0.0f;
    float modulus = 1.0f;
    float fireDelay = 0.0f;
    int32_t buffType = 0;
    // Heal and fire: the whole amount and each step's share.
    float total = 0.0f;
    float perTick = 0.0f;
    XPoint<float> dropPoint;
    int32_t side = 0;

protected:
    // Tells the manager, once.
    void reportFinished();
    bool forAttacker() const { return side == 1; }
    // The attacking units; the defence's units, towers and buildings.
    static const AgentList& attackers();
    static const AgentList& defence();
    // Whether the agent stands within the buff's radius of the drop point.
    bool inArea(const XPoint<float>& position) const;

    // A heal or fire spell's numbers: "PreferredModulus", "TotalValue" at the level,
    // and its periodic steps, "Duration" / "AttackSpeed" of them, one every
    // "AttackSpeed", each of the total / steps. A record whose steps would come to none
    // (a duration shorter than the interval, an interval of 0) gets one, at the end.
    void readPeriodic(const IDatabaseObject* record, int32_t level);

private:
    bool reported_ = false;
};

// A number read from a spell's record as the buffs use it: one that is not finite
// counts as 0, so that no hit points become NaN or infinite.
float spellValue(const IDatabaseObject* record, uint32_t column, int32_t level);
// A factor that multiplies and later divides again: one of 0 or less, or not finite,
// leaves things as they are.
float reversibleFactor(float factor);
