#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/MemoryNodeMgr.h"

class Behavior;
class GameObject;
class TargetingSystem;

// The logic agent of an object on the battle grid: a unit, villager, worker, tower,
// building, trap or moat piece. It wraps the object's scene object, holds its hit
// points, and owns its companions: a behaviour (home-scene agents) and a targeting
// system. The registry keeps agents in its lists and updates them once per fight
// tick; everything that hurts or heals them goes through takeDamage.
//
// Agents come from the agents' block pool; make them with create().
class AgentObject : public virtual kestrel::IBase {
public:
    struct Footprint {
        int32_t width = 1;
        int32_t height = 1;
    };

    // Bits of markerFlags: which markers the scene object shows.
    static constexpr uint32_t kControlFireMark = 1u << 0;  // "ctlfire"
    static constexpr uint32_t kInRangeMark = 1u << 2;      // "circle_red" and "circle_bule"
    static constexpr uint32_t kFireEffectMark = 1u << 4;   // the fire effect is attached
    static constexpr uint32_t kAttackRangeMark = 1u << 5;  // "attackRange"

    // What distanceSqTo answers for a pair that is never in range.
    static constexpr float kOutOfRange = 3.4028235e38f;

    template <typename T = AgentObject, typename... Args>
        requires FitsPoolBlock<T, MemoryNodeMgr::kAgentBlockBytes>
    static T* create(Args&&... args) {
        return new T(std::forward<Args>(args)...);
    }

    explicit AgentObject(GameObject* object = nullptr);
    ~AgentObject() override;

    static void operator delete(void* block);

    // ---- the agent family's operations ----
    // `state` is the fight state (1 idle, 2 viewing, 3 running, 4 over), `dt` the tick
    // in seconds.
    virtual void activate(int32_t state);
    virtual void onFightStateChanged(int32_t state);
    // Attaches the heal effect while healShown is set.
    virtual void showHealEffect();
    // Removes it once a heal has ended (healEndRequest 1).
    virtual void hideHealEffect();
    // Runs the behaviour, when there is one.
    virtual void update(int32_t state, float dt);
    // Once: the agent is dead; the statistics count it, a building gives its cells back
    // and the scene object shows its destruction. Objects marked as camp or stored
    // troops are neither counted nor moved off the grid.
    virtual void die();
    // Every change of hit points: a negative damage heals (up to maxHp), 0 changes
    // nothing, and hit points that reach 0 kill. The attacker is for the subclasses.
    virtual void takeDamage(AgentObject* attacker, float damage);
    // A walking unit of the home scene heads for the cell; the home walkers override
    // it, the base stands still.
    virtual void walkTo(int32_t, int32_t, int32_t) {}

    // Stands at (x, y) in cell coordinates facing `angle`; buildings, towers and traps
    // (kinds 0, 2, 3, 4, 6) stand on the footprint whose lowest cell is (cellX, cellY)
    // instead, centred on it, and occupy its cells on the grid. A unit placed while a
    // battle runs or is viewed lands (hoverHeight below 2 drops to 0).
    void placeAt(int32_t cellX, int32_t cellY, float x, float y, float angle);
    // The cell under the position, clamped to the grid.
    void updateCell();
    // Buildings, towers and traps (kinds 0, 2, 3, 4, 6) stand on their footprint's cells.
    bool occupiesCells() const { return kind == 0 || kind == 2 || kind == 3 || kind == 4 || kind == 6; }
    // The grid moved the agent's footprint: the position follows the cell.
    void shiftCell(int32_t cellX, int32_t cellY);
    // The squared distance from this agent to `other` as range tests take it: a unit to
    // a building's solid box, a unit or tower to a unit centre to centre, every other
    // pair kOutOfRange.
    float distanceSqTo(const AgentObject& other) const;
    // Where this agent stands or aims to attack `other`: a unit's position for ranged
    // attackers or unit targets, else a point on the building's solid box beside this
    // agent, spread along the edge by the battle's random sequence. Other pairs leave
    // `out` as it is.
    void attackPoint(const AgentObject& other, XPoint<float>& out) const;
    TargetingSystem* getTargetingSystem() const { return targetingSystem.get(); }
    // A defence takes (on) or drops (off) `agent` as its target: the agent counts the
    // defences aiming at it, and a building gets its fire effect the first time.
    static void setFireTarget(AgentObject* agent, AgentObject* defence, bool on);

    // The class key of the scene object: its record's id (the hashed record name, such
    // as "Moat"); 0 without one.
    uint32_t classKey() const;

    kestrel::ref_ptr<Behavior> behavior;
    std::unique_ptr<TargetingSystem> targetingSystem;
    // Units: set, the move body stops; traps: armed. The factory sets it once the agent
    // is made; "setAble" writes it.
    uint8_t hold = 0;
    // Hidden agents are not targeted.
    uint8_t visible = 1;
    uint32_t markerFlags = 0;
    // A unit's height above its cell in scene placement.
    float hoverHeight = 0.0f;
    // Handed on to the scene object's attack by the healer.
    float attackParam = 5.0f;
    // The walkable strip along the footprint's edge, in cells.
    float margin = 0.2f;
    // Cells per second.
    float speed = 0.0f;
    // Degrees.
    float angle = 0.0f;
    // 0 other buildings, 1 units, 2 towers, 3 resource buildings, 4 town hall and army
    // buildings, 6 traps and moat pieces, 9 farmers, 10 workers, 13 villagers.
    int32_t kind = 0;
    // 1 attacker, 2 defender, 3 none.
    int32_t side = 3;
    // Cell coordinates; the footprint's centre for objects that occupy cells.
    XPoint<float> position;
    // Cells per second.
    XPoint<float> velocity;
    // The footprint's lowest cell for objects that occupy cells, else the cell under
    // the position.
    XPoint<int> cell;
    Footprint footprint;
    // The scene object the agent acts for; it clears this when it lets the agent go.
    GameObject* gameObject = nullptr;
    uint8_t dead = 0;
    // The heal effect is attached.
    uint8_t healShown = 0;
    // A strengthen spell raised the hit points (the mark stays once it is over).
    uint8_t strengthened = 0;
    // 1 once a heal has ended.
    int32_t healEndRequest = -1;
    int32_t maxHp = 0;
    // How many defences aim at the agent (setFireTarget); die() lowers it once.
    int32_t fireCount = 0;
    float hp = 0.0f;
    // The last damage over maxHp (negative after a heal).
    float lastDamageFraction = 0.0f;
    // 1 for a unit that walks about the home scene (GameObject::moveTo acts on it).
    int32_t moveKind = 0;
    // The agent's number in the registry, counted from 0 by every battle; -1 until it
    // is registered. Replay checks name an agent's target by it, never by address.
    int32_t registration = -1;

protected:
    // Only create() makes agents, so every agent class is checked against its block.
    static void* operator new(size_t size);
};
