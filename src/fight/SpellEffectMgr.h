#pragma once

#include <cstdint>
#include <map>
#include <memory>

class BuffBase;
class IDatabaseObject;

// The live spells of a battle: a cast spell becomes its buff, which is ticked every
// fight tick and freed (the scripts told to take its effect away) on a tick after it
// reported itself finished. The buffs run in the order they were cast, so that a
// replay runs them alike.
class SpellEffectMgr {
public:
    struct LiveBuff {
        std::unique_ptr<BuffBase> buff;
        // The spell's class key while the buff runs, 0 once it has finished.
        uint32_t value = 0;
    };
    using LiveBuffs = std::map<uint64_t, LiveBuff>;

    static SpellEffectMgr& instance();
    ~SpellEffectMgr();

    // Casts the spell of the class key at cell coordinates (x, y): its buff starts, the
    // statistics count the spell, and a defender's spell is recorded in the battle
    // video. `effectId` is the id the scripts know the spell's effect by. A class key
    // that makes no buff casts nothing (a log line).
    void useSpell(uint32_t classKey, const IDatabaseObject* record, int32_t level, int32_t side, int32_t effectId,
                  float x, float y);
    // A second berserk while one runs restarts the running one instead (outside
    // viewing scenes).
    void addBuff(std::unique_ptr<BuffBase> buff, uint32_t classKey);
    // The buff reports itself finished.
    void finish(BuffBase* buff);
    // One tick (not in viewing scenes): every buff in cast order; the first that has
    // finished is freed and ends the tick's walk.
    void update(float dt);
    // Every buff freed (between scenes).
    void clear();

    const LiveBuffs& liveBuffs() const { return live_; }

private:
    SpellEffectMgr() = default;

    LiveBuffs live_;
    uint64_t nextCast_ = 0;
    // Grows with every clear, so that a tick's walk knows the set it walked is gone.
    uint32_t epoch_ = 0;
    bool updating_ = false;
    LiveBuffs retired_;
};
