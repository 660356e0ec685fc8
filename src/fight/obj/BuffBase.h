#pragma once

#include <cstdint>

#include "src/fight/XPoint.h"

class IDatabaseObject;

// A spell dropped on the battlefield while it lasts: a timed object that changes the
// agents of one side. The spell-effect manager makes it, ticks it and frees it after
// it has reported itself finished. This base only times the buff; the effects of the
// five kinds come with the buffs themselves.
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

    // A buff of the kind from the spell's record at its level, for a side (1 attacker,
    // otherwise defender), dropped at cell coordinates (x, y). It lasts the record's
    // "Duration" (milliseconds; the freeze reads it at the spell's level, the others at
    // the first).
    BuffBase(int32_t kind, const IDatabaseObject* record, int32_t level, int32_t side, float x, float y);
    virtual ~BuffBase();
    BuffBase(const BuffBase&) = delete;
    BuffBase& operator=(const BuffBase&) = delete;

    // Counts the time; reports the buff finished once it has lasted its duration.
    virtual void update(float dt);
    virtual void apply();
    virtual void remove();

    uint32_t spellClass = 0;
    // The id the scripts know the spell's effect by.
    int32_t race = 0;
    int32_t ticks = 0;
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
    XPoint<float> dropPoint;
    int32_t side = 0;
};
