#include "src/fight/FightDigest.h"

#include <xxhash.h>

#include <cstring>
#include <memory>

#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/obj/ArmyMoveBody.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/SoldierBase.h"
#include "src/fight/obj/TargetingSystem.h"

namespace {

// The state's bytes, fed field by field: nothing of the structs' padding or of an
// address goes in.
class DigestInput {
public:
    DigestInput() : state_(XXH3_createState()) { XXH3_64bits_reset(state_.get()); }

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
    struct Free {
        void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
    };
    std::unique_ptr<XXH3_state_t, Free> state_;
};

int32_t numberOf(const AgentObject* agent) { return agent ? agent->registration : -1; }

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
    const auto* army = dynamic_cast<const ArmyMoveBody*>(body);
    in.addPoint(army ? army->waypoint() : XPoint<float>{});
}

}  // namespace

uint64_t fightDigest() {
    DigestInput in;
    in.add(FightModel::instance().getState());
    in.add(VideoMgr::instance().clock);
    in.add(MoveRand::getSingleton());
    const AgentRegistry& r = AgentRegistry::instance();
    int32_t index = 0;
    for (const AgentList* list : {&r.defenderUnits(), &r.attackerUnits(), &r.buildings(), &r.resourceBuildings(),
                                  &r.coreBuildings(), &r.towers(), &r.attackerSide(), &r.attackTargets(),
                                  &r.villagers(), &r.traps()}) {
        in.add(index++);
        in.add(static_cast<uint64_t>(list->size()));
        for (const auto& agent : *list) {
            if (agent) addAgent(in, *agent);
        }
    }
    return in.digest();
}
