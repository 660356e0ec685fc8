/*
 * Keeps the live spell buffs from cast to end. A cast makes a buff, is counted in the fight result
 * and joins the set; each update ticks the buffs, takes out one that has finished and then tells
 * the scripts to free its effect. Buffs and scripts may call back into the manager during this, so
 * ending a buff only marks it, and clearing the set during a tick delays the destruction.
 */
#include "src/fight/SpellEffectMgr.h"

#include <utility>

#include "Kestrel/src/common/Logger.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/ScriptCalls.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/obj/buffs/BuffBase.h"

namespace {

constexpr const char* kSpellTag = "spell";

}  // namespace

SpellEffectMgr& SpellEffectMgr::instance() {
    static SpellEffectMgr manager;
    return manager;
}

SpellEffectMgr::~SpellEffectMgr() = default;

void SpellEffectMgr::useSpell(uint32_t classKey, const IDatabaseObject* record, int32_t level, int32_t side,
                              int32_t effectId, float x, float y) {
    std::unique_ptr<BuffBase> buff = BuffBase::make(classKey, record, level, side, x, y);
    if (!buff) {
        kestrel::Logger::instance()->warn(kSpellTag, "spell %u makes no buff; nothing cast", classKey);
        return;
    }
    buff->spellClass = classKey;
    buff->race = effectId;
    // Counted even when addBuff then only restarts a running berserk buff and drops this one.
    FightResult::instance().addSpell(classKey, level, side);
    addBuff(std::move(buff), classKey);
    VideoMgr& video = VideoMgr::instance();
    // Only casts by side 2 are written here, and not while a video plays, so that a replay does
    // not record its own casts again.
    if (side == 2 && !video.playing) {
        VideoSoliderData drop;
        drop.race = 1;
        drop.type = classKey;
        drop.level = level;
        drop.skip = 0;
        drop.tag = 1;
        drop.x = x;
        drop.y = y;
        video.addDrop(video.clock, drop);
        video.addEvent(video.clock, VideoMgr::kEventDefenderSpell);
    }
}

void SpellEffectMgr::addBuff(std::unique_ptr<BuffBase> buff, uint32_t classKey) {
    if (!buff) return;
    if (FightModel::instance().getState() != FightModel::kStateViewing && buff->buffType == BuffBase::kBerserk) {
        for (auto& [cast, live] : live_) {
            // One that has finished is about to go: the new one takes its place.
            if (live.buff->buffType != BuffBase::kBerserk || live.value == 0) continue;
            // Outside viewing, a second berserk does not stack: the running one starts its time
            // over and the new buff is destroyed on return.
            live.buff->elapsed = 0.0f;
            return;
        }
    }
    live_.emplace(nextCast_++, LiveBuff{std::move(buff), classKey});
}

// Only marks the buff, so a buff may call this from its own update without being destroyed under
// itself; update() removes it.
void SpellEffectMgr::finish(BuffBase* buff) {
    for (auto& [cast, live] : live_) {
        if (live.buff.get() != buff) continue;
        live.value = 0;
        return;
    }
}

void SpellEffectMgr::update(float dt) {
    if (FightModel::instance().getState() == FightModel::kStateViewing) return;
    const uint32_t epoch = epoch_;
    updating_ = true;
    bool found = false;
    uint64_t finished = 0;
    for (auto it = live_.begin(); it != live_.end(); ++it) {
        it->second.buff->update(dt);
        // The set was cleared during this tick, so the iterator no longer belongs to it and the
        // walk must stop.
        if (epoch != epoch_) break;
        if (it->second.value == 0) {
            found = true;
            finished = it->first;
            // At most one buff ends per update, and those after it are not ticked until the next:
            // if the second of three finishes, the third waits.
            break;
        }
    }
    updating_ = false;
    // Buffs set aside by a clear() during the walk are destroyed here, when none of them is still
    // executing.
    retired_.clear();
    if (!found) return;
    const auto it = live_.find(finished);
    if (it == live_.end()) return;
    // Out of the set before the scripts hear of it: they may clear the set.
    const std::unique_ptr<BuffBase> done = std::move(it->second.buff);
    live_.erase(it);
    const int32_t effect = done->race;
    const uint32_t spell = done->spellClass;
    fightscript::call("EffectControl.freeEffect", 2, [effect, spell](kestrel::ScriptSystem& s) {
        s.pushInt(effect);
        s.pushUInt(spell);
    });
}

void SpellEffectMgr::clear() {
    ++epoch_;
    if (updating_) {
        // The buff being ticked may be what cleared the set: the buffs wait until the
        // walk is over.
        retired_.merge(live_);
        return;
    }
    // Swapped out first, so the set is already empty while the buffs are destroyed.
    LiveBuffs dropped;
    dropped.swap(live_);
}
