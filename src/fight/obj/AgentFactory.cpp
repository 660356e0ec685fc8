/*
 * Turns a scene object into its logic agent: the object's class and key select a kind, and the
 * kind decides which agent is made, whether it gets the object's footprint and how it is placed.
 * Kind, side and footprint are filled in before placeAt, which reads the kind and footprint to
 * occupy grid cells. Spells take another way out: they are cast at once and leave no agent.
 */
#include "src/fight/obj/AgentFactory.h"

#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/MapTransforms.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/obj/AgentObject.h"
#include "src/world/GameObject.h"
#include "src/world/Worker.h"

namespace {

// The defences that are trap or moat pieces rather than towers.
bool isTrapKey(uint32_t key) {
    return key == DataKeys::Moat || key == DataKeys::OilTrap || key == DataKeys::TransferMatrix ||
           key == DataKeys::ExplosiveElf || key == DataKeys::LightPillar || key == DataKeys::MagicMissile;
}

constexpr int32_t kSpellKind = 11;
constexpr int32_t kWorkerKind = 10;

}  // namespace

// Classes not listed fall to kind 0, which still occupies cells on the grid.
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

// Returns null both for a null object and for a spell, so a null result does not mean that nothing
// happened.
kestrel::ref_ptr<AgentObject> createAgent(GameObject* object, int32_t side) {
    if (!object) return nullptr;
    const uint32_t key = object->objInfo();
    const int32_t kind = agentKindFor(object->getClassType(), key);
    const kestrel::Vector2F s = object->position().toScene();
    if (kind == kSpellKind) {
        const XPoint<float> c = sceneToCell(s.x, s.y);
        SpellEffectMgr::instance().useSpell(key, object->database(), object->level(), side, object->getRace(), c.x, c.y);
        return nullptr;
    }
    kestrel::ref_ptr<AgentObject> agent;
    // Only the agent's own kind becomes 10; the local kind stays 1, so a worker skips the
    // footprint and is placed like a unit below.
    if (kind == 1 && key == DataKeys::Worker) {
        kestrel::ref_ptr<Worker> worker = AgentObject::create<Worker>(object);
        worker->kind = kWorkerKind;
        AgentRegistry::instance().addWorker(worker.get());
        agent = worker;
    } else {
        agent = AgentObject::create(key);
        agent->kind = kind;
    }
    agent->side = side;
    agent->gameObject = object;
    if (kind != 1 && kind != 13) {
        // Buildings, towers and traps stand on their footprint.
        agent->footprint = {object->size(), object->size()};
    }
    AgentRegistry::instance().add(agent.get());

    if (kind == 1) {
        const XPoint<float> c = sceneToCell(s.x, s.y);
        if (FightModel::instance().getState() == FightModel::kStateIdle) {
            // Units occupy no cells, so placeAt ignores the -1 pair and derives the cell from the
            // position.
            agent->placeAt(-1, -1, c.x, c.y - 1.5f, 0.0f);
        } else {
            const IDatabaseObject* record = object->database();
            const int32_t soldierType = record ? record->value({DataKeys::SoldierType, 0}).asInt() : 0;
            // Outside the idle state, type 1 stands exactly on its point and others, including
            // those without a record, shift on both axes: (10.5, 10.5) becomes (9.3, 9.3).
            const float o = soldierType == 1 ? 0.0f : 1.2f;
            agent->placeAt(-1, -1, c.x - o, c.y - o, 0.0f);
        }
    } else if (kind != 13) {
        int32_t x = 0;
        int32_t y = 0;
        object->originCell(x, y);
        // The kinds that get here all occupy cells, so placeAt replaces this scene position with
        // the footprint's centre in cell coordinates.
        agent->placeAt(x, y, s.x, s.y, 0.0f);
    }
    agent->hold = 1;
    return agent;
}
