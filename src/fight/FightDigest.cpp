/*
 * Folds the state of the running fight into one 64-bit hash, so that equal states fed in the same
 * order give equal numbers. The entry point at the end feeds the global values, then the agent
 * lists, the traps' own state, the map cells, the bullets and the live buffs into one running
 * hash. Objects that refer to each other go in by registration number, since addresses differ from
 * run to run. The order and width of the fields are part of the result: changing either changes
 * the digest.
 */
#include "src/fight/FightDigest.h"

#include <xxhash.h>

#include <cstring>
#include <memory>

#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/buffs/BuffBase.h"
#include "src/fight/obj/buffs/StrengthenBuff.h"
#include "src/fight/obj/bullets/BulletBase.h"
#include "src/fight/obj/bullets/ChainBullet.h"
#include "src/fight/obj/bullets/LaserBullet.h"
#include "src/fight/obj/movement/ArmyMoveBody.h"
#include "src/fight/obj/traps/BombTrap.h"
#include "src/fight/obj/traps/DeliverTrap.h"
#include "src/fight/obj/traps/OilTrap.h"
#include "src/fight/obj/traps/TrapAgent.h"

namespace {

// The state's bytes, fed field by field: nothing of the structs' padding or of an
// address goes in.
class DigestInput {
public:
    // XXH3 needs the reset before the first update; creating the state alone does not prepare it.
    DigestInput() : state_(XXH3_createState()) { XXH3_64bits_reset(state_.get()); }

    // Hashes the raw bytes of the value, so T must have no padding. Its width counts: a 1 of four
    // bytes and a 1 of eight feed different input. Floats count bit by bit, so 0.0 and -0.0
    // differ.
    template <typename T>
    void add(T value) {
        XXH3_64bits_update(state_.get(), &value, sizeof value);
    }
    void addPoint(const XPoint<float>& p) {
        add(p.x);
        add(p.y);
    }
    uint64_t digest() const { return XXH3_64bits_digest(state_.get()); }

private:
    // The state comes from the library's own allocator and has to go back through it, not through
    // delete.
    struct Free {
        void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
    };
    std::unique_ptr<XXH3_state_t, Free> state_;
};

// Null feeds -1, so a missing object still takes its place in the input.
int32_t numberOf(const AgentObject* agent) { return agent ? agent->registration : -1; }

// Every agent feeds the same row of fields. Where it has no target, body or waypoint, -1 or a zero
// point goes in, so a missing part cannot shift the fields after it.
void addAgent(DigestInput& in, const AgentObject& agent) {
    in.add(agent.kind);
    in.add(agent.side);
    in.add(agent.cell.x);
    in.add(agent.cell.y);
    in.addPoint(agent.position);
    in.add(agent.hp);
    in.add(agent.dead);
    in.add(agent.hold);
    const TargetingSystem* targeting = agent.getTargetingSystem();
    in.add(numberOf(targeting ? targeting->target() : nullptr));
    const auto* soldier = dynamic_cast<const SoldierBase*>(&agent);
    const MoveBodyBase* body = soldier ? soldier->moveBody : nullptr;
    in.add(numberOf(body ? body->getTarget() : nullptr));
    // A dynamic_cast of a null pointer is null, so an agent without a body needs no branch of its
    // own.
    const auto* army = dynamic_cast<const ArmyMoveBody*>(body);
    in.addPoint(army ? army->waypoint() : XPoint<float>{});
}

// A trap's state: its flags and, by kind, its fuse, burning time or teleport count.
// Its serial is left out: the counter runs on through every battle of the process.
void addTrap(DigestInput& in, const TrapAgent& trap) {
    in.add(trap.registration);
    in.add(trap.removed);
    in.add(trap.activated);
    in.add(trap.triggered);
    // Each kind adds only its own fields; a trap of no kind named here adds just the common ones
    // above.
    if (const auto* bomb = dynamic_cast<const BombTrap*>(&trap)) {
        in.add(bomb->fuse);
        in.add(bomb->rangesSet);
        in.add(bomb->exploded);
    } else if (const auto* oil = dynamic_cast<const OilTrap*>(&trap)) {
        in.add(oil->remaining);
    } else if (const auto* teleport = dynamic_cast<const DeliverTrap*>(&trap)) {
        in.add(teleport->delay);
        in.add(teleport->steps);
        in.add(teleport->fired);
        in.add(teleport->capacity);
    }
}

// The bomb ranges and blast damage the cells hold, cell by cell: the traps by their
// registration numbers, in the order of their serials (which is the order they came).
void addCells(DigestInput& in) {
    const MapGrid& grid = MapGrid::instance();
    for (int32_t y = 0; y < grid.height(); ++y) {
        for (int32_t x = 0; x < grid.width(); ++x) {
            const SCellInfo& cell = *grid.cellAt(x, y);
            // Most of the input is saved by leaving out cells that hold neither. The coordinates
            // below then tell which cell the values belong to. The two flags of a skipped cell do
            // not count.
            if (cell.trapRanges.empty() && cell.bombPowers.empty()) continue;
            in.add(x);
            in.add(y);
            in.add(cell.inTrapRange);
            // The size goes in front of the entries, so that the end of one table cannot pass for
            // the start of the next. The cast gives it eight bytes whatever the width of size_t.
            in.add(static_cast<uint64_t>(cell.trapRanges.size()));
            for (const auto& [serial, trap] : cell.trapRanges) in.add(numberOf(trap.get()));
            in.add(cell.hasBombPower);
            in.add(static_cast<uint64_t>(cell.bombPowers.size()));
            // Only the power is fed; the serial sets the order and stays out.
            for (const auto& [serial, power] : cell.bombPowers) in.add(power);
        }
    }
}

void addBullet(DigestInput& in, const BulletBase& bullet) {
    in.add(bullet.bulletKind);
    in.add(bullet.finished);
    in.addPoint(bullet.point);
    in.add(bullet.flightTime);
    in.add(numberOf(bullet.target()));
    if (const auto* chain = dynamic_cast<const ChainBullet*>(&bullet)) {
        in.add(static_cast<uint64_t>(chain->chain().size()));
        // Fed in the order of the chain, so the same agents linked in another order give another
        // digest.
        for (const auto& link : chain->chain()) in.add(numberOf(link.get()));
    } else if (const auto* laser = dynamic_cast<const LaserBullet*>(&bullet)) {
        in.add(laser->length);
    }
}

// `value` is passed in because it is held by the live entry beside the buff, not taken from the
// buff.
void addBuff(DigestInput& in, const BuffBase& buff, uint32_t value) {
    in.add(buff.buffType);
    in.add(buff.side);
    in.add(value);
    in.add(buff.ticks);
    in.add(buff.elapsed);
    in.add(buff.tickTimer);
    in.add(buff.sinceStep);
    in.add(buff.fireDelay);
    if (const auto* strengthen = dynamic_cast<const StrengthenBuff*>(&buff)) {
        in.add(static_cast<uint64_t>(strengthen->raised().size()));
        // The raised agents count by number and in their stored order.
        for (const auto& agent : strengthen->raised()) in.add(numberOf(agent.get()));
    }
}

}  // namespace

uint64_t fightDigest() {
    DigestInput in;
    in.add(FightModel::instance().getState());
    in.add(VideoMgr::instance().clock);
    in.add(MoveRand::getSingleton());
    const AgentRegistry& r = AgentRegistry::instance();
    int32_t index = 0;
    // The order of this list is part of the digest. An agent held by two of the lists is fed once
    // for each, so a change of membership shows even when the agent itself is unchanged.
    for (const AgentList* list : {&r.defenderUnits(), &r.attackerUnits(), &r.buildings(), &r.resourceBuildings(),
                                  &r.coreBuildings(), &r.towers(), &r.attackerSide(), &r.attackTargets(),
                                  &r.villagers(), &r.traps()}) {
        // The index and size mark where a list starts, so moving an agent from the end of one list
        // to the start of the next changes the input.
        in.add(index++);
        in.add(static_cast<uint64_t>(list->size()));
        for (const auto& agent : *list) {
            // An empty entry feeds nothing itself but is still counted in the size.
            if (agent) addAgent(in, *agent);
        }
    }
    // A second pass over the traps: the first fed what they share with other agents, this one adds
    // their own state, led by the registration number.
    for (const auto& agent : r.traps()) {
        if (const auto* trap = dynamic_cast<const TrapAgent*>(agent.get())) addTrap(in, *trap);
    }
    addCells(in);
    const auto& bullets = FightModel::instance().bullets().bullets();
    in.add(static_cast<uint64_t>(bullets.size()));
    // In list order, so two bullets that swap places change the digest.
    for (const auto& bullet : bullets) {
        if (bullet) addBullet(in, *bullet);
    }
    const SpellEffectMgr::LiveBuffs& buffs = SpellEffectMgr::instance().liveBuffs();
    in.add(static_cast<uint64_t>(buffs.size()));
    // The key `cast` is not fed; the buffs count in the order the container gives them.
    for (const auto& [cast, live] : buffs) {
        if (live.buff) addBuff(in, *live.buff, live.value);
    }
    return in.digest();
}
