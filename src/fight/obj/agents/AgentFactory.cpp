/*
 * Turns a scene object into its agent in the battle. createAgent has agentKindFor choose a kind
 * from the object's class, makes the matching agent, sets its side, registers it and then places
 * it. A spell goes to the spell-effect manager instead and yields no agent. Units dropped in a
 * running fight are also written to the battle's recording. The air ship's combat values are read
 * separately, once, and kept.
 */
#include "src/fight/obj/agents/AgentFactory.h"

#include <memory>

#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/BuildingAgent.h"
#include "src/fight/obj/agents/NannyBase.h"
#include "src/fight/obj/agents/People.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/agents/TowerAgent.h"
#include "src/fight/obj/traps/BombTrap.h"
#include "src/fight/obj/traps/DeliverTrap.h"
#include "src/fight/obj/traps/MoatTrap.h"
#include "src/fight/obj/traps/OilTrap.h"
#include "src/fight/obj/traps/SkyBomb.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/Worker.h"

namespace {

// The defences that are trap or moat pieces rather than towers.
bool isTrapKey(uint32_t key) {
    // Must list the same keys as makeTrap: a key missing there would yield no agent, and one
    // missing here would make a defence a tower.
    return key == DataKeys::Moat || key == DataKeys::OilTrap || key == DataKeys::TransferMatrix ||
           key == DataKeys::ExplosiveElf || key == DataKeys::LightPillar || key == DataKeys::MagicMissile;
}

constexpr int32_t kSpellKind = 11;
// Only makeUnit sets this. createAgent keeps working with the kind from agentKindFor, so a worker
// is placed and recorded by the rules for kind 1.
constexpr int32_t kWorkerKind = 10;

// The trap or moat piece of the class key; null for a key that is none of them.
kestrel::ref_ptr<AgentObject> makeTrap(GameObject* object, uint32_t key) {
    if (key == DataKeys::Moat) return AgentObject::create<MoatTrap>(object);
    if (key == DataKeys::ExplosiveElf) return AgentObject::create<BombTrap>(object);
    if (key == DataKeys::TransferMatrix) return AgentObject::create<DeliverTrap>(object);
    if (key == DataKeys::OilTrap) return AgentObject::create<OilTrap>(object);
    if (key == DataKeys::LightPillar || key == DataKeys::MagicMissile) return AgentObject::create<SkyBomb>(object);
    return nullptr;
}

kestrel::ref_ptr<AgentObject> makeUnit(GameObject* object, uint32_t key) {
    if (key == DataKeys::Oracle) return AgentObject::create<NannyBase>(object);
    if (key == DataKeys::Worker) {
        kestrel::ref_ptr<AgentObject> worker = AgentObject::create<Worker>(object);
        worker->kind = kWorkerKind;
        return worker;
    }
    // Any other key of kind 1 becomes a plain soldier.
    return AgentObject::create<SoldierBase>(object);
}

}  // namespace

// The result decides both the class of the agent and its placement. A defence with the oil trap's
// key gives 6, one whose key is not in isTrapKey gives 2. An unlisted class gives 0, which
// createAgent turns into a building agent.
int32_t agentKindFor(uint32_t classIndex, uint32_t classKey) {
    switch (classIndex) {
    case OBJC_TOWN_HALL:
    case OBJC_ARMY: return 4;
    case OBJC_RESOURCE: return 3;
    case OBJC_DEFENSES: return isTrapKey(classKey) ? 6 : 2;
    case OBJC_SOLDIER: return 1;
    case OBJC_PEOPLE: return 13;
    case OBJC_SPELL: return kSpellKind;
    default: return 0;
    }
}

// Returns null for a null object, a spell or a trap key that makeTrap does not know. An agent that
// is returned has been registered and given its side.
kestrel::ref_ptr<AgentObject> createAgent(GameObject* object, int32_t side) {
    if (!object) return nullptr;
    const uint32_t key = object->objInfo();
    const int32_t kind = agentKindFor(object->getClassType(), key);
    const kestrel::Vector2F s = object->position().toScene();
    FightModel& fight = FightModel::instance();
    if (kind == kSpellKind) {
        // The spell's effect takes its drop point in cells, so the scene position is converted
        // first.
        const XPoint<float> c = sceneToCell(s.x, s.y);
        SpellEffectMgr::instance().useSpell(key, object->database(), object->level(), side, object->getRace(), c.x,
                                            c.y);
        // The normal outcome for a spell, so a caller cannot take null as a failure.
        return nullptr;
    }

    kestrel::ref_ptr<AgentObject> agent;
    switch (kind) {
    case 1: agent = makeUnit(object, key); break;
    case 6:
        agent = makeTrap(object, key);
        // Leaves before the registry or the side is touched, as there is no agent to use.
        if (!agent) return nullptr;
        break;
    case 13:
        // Villagers stroll about the home scene; they are not placed here.
        agent = AgentObject::create<People>(object);
        agent->kind = kind;
        break;
    case 2:
        agent = AgentObject::create<TowerAgent>(object);
        // The fight may already be past its last state change, so a new tower is told the present
        // state at once.
        agent->onFightStateChanged(fight.getState());
        break;
    default:
        agent = AgentObject::create<BuildingAgent>(object);
        // Stores 0, 3 or 4, the kinds that reach this branch.
        agent->kind = kind;
        agent->onFightStateChanged(fight.getState());
        break;
    }
    agent->side = side;
    AgentRegistry::instance().add(agent.get());

    VideoMgr& video = VideoMgr::instance();
    if (kind == 1) {
        SoldierBase* unit = asSoldier(agent.get());
        const float hover = agent->hoverHeight;
        const XPoint<float> at = sceneToCell(s.x, s.y);
        // The hover height is taken off both cell coordinates: a unit at (20, 20) hovering at 2 is
        // placed from (18, 18).
        const XPoint<float> c{at.x - hover, at.y - hover};
        if (fight.getState() == FightModel::kStateIdle) {
            agent->placeAt(-1, -1, c.x, c.y - 1.5f, 0.0f);
        } else {
            // In any state but idle, units whose soldierType is not 1 move a further 1.2 cells on
            // both axes, so (18, 18) becomes (16.8, 16.8).
            const float o = unit && unit->soldierType == 1 ? 0.0f : 1.2f;
            agent->placeAt(-1, -1, c.x - o, c.y - o, 0.0f);
            if (unit && key != DataKeys::AirShip) {
                // Each attacker takes the next counter value for a key of its own; defenders
                // dropped at the same clock value share one. The recording below reads this key,
                // so it has to be set first.
                unit->videoKey = side == 1 ? VideoMgr::attackerKey(video.dropCounter++) : video.clock;
            }
        }
    } else if (kind != 13) {
        // Buildings, towers and traps pass their origin cell and the unshifted scene position,
        // where units pass -1, -1 and cell coordinates.
        int32_t x = 0;
        int32_t y = 0;
        object->originCell(x, y);
        agent->placeAt(x, y, s.x, s.y, 0.0f);
    }

    // Nothing is recorded during a replay, outside the running state, or for camp troops, air
    // ships and small treants.
    if (kind == 1 && !video.playing && fight.getState() == FightModel::kStateRunning &&
        object->userData() != kCampTroopMark && key != DataKeys::AirShip && key != DataKeys::SmallTreants) {
        // Attacking units are recorded under keys the replay never reaches (their routes
        // drop them again); the defender's, under the clock, are the ones it drops.
        const SoldierBase* unit = asSoldier(agent.get());
        VideoSoliderData drop;
        drop.tag = static_cast<int32_t>(object->userData());
        drop.race = object->getRace();
        drop.type = key;
        drop.level = object->level();
        drop.skip = 0;
        // The object's own scene position is stored, without the hover and the 1.2-cell shift
        // applied above.
        drop.x = s.x;
        drop.y = s.y;
        const int32_t dropKey = unit ? unit->videoKey : 0;
        // The drop and its event go under the same key.
        video.addDrop(dropKey, drop);
        video.addEvent(dropKey, VideoMgr::kEventDrop);
    }
    agent->hold = 1;
    return agent;
}

// `valid` is set only after a record has been read, so a caller can tell real zeros from a missing
// record. The values come from the record's first level.
AirShipValues readAirShipValues(const IDatabaseObject* record) {
    AirShipValues read;
    if (!record) return read;
    using record::toFloat;
    read.AttackRange = toFloat(record, DataKeys::AttackRange, 0);
    read.Damage = toFloat(record, DataKeys::Damage, 0);
    read.DamageRadius = toFloat(record, DataKeys::DamageRadius, 0);
    read.AttackValue1 = toFloat(record, DataKeys::AttackValue1, 0);
    read.valid = 1;
    return read;
}

// Read on the first call and kept until exit. The data centre must hold the record by then, since
// an empty result would be kept as well and later changes are not seen.
const AirShipValues& airShipValues() {
    static const AirShipValues values = [] {
        const DataCenter* data = GameWorld::instance().dateCenter();
        return readAirShipValues(data ? data->data(DataKeys::AirShip) : nullptr);
    }();
    return values;
}
