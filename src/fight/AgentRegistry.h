#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/fight/obj/agents/AgentObject.h"

class IDatabaseObject;

// One of the registry's lists: counted references in the order the agents came.
// Readers walk it with its iterators or, when what they call may reach other code
// (the scripts, a scene change), with forEach.
class AgentList {
public:
    using Items = std::list<kestrel::ref_ptr<AgentObject>>;

    Items::const_iterator begin() const { return items_.begin(); }
    Items::const_iterator end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool contains(const AgentObject* agent) const;

    // Calls `visit` with every agent of the list, each held for its call. A list
    // emptied during the walk ends it; agents added meanwhile are visited too.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        const uint32_t epoch = epoch_;
        for (auto it = items_.begin(); it != items_.end() && epoch == epoch_;) {
            const kestrel::ref_ptr<AgentObject> agent = *it;
            if (agent) visit(agent.get());
            if (epoch != epoch_) break;
            ++it;
        }
    }

private:
    friend class AgentRegistry;

    void push(AgentObject* agent) { items_.emplace_back(agent); }
    // The first node holding the agent leaves; false when there is none.
    bool removeFirst(const AgentObject* agent);
    void clear();

    Items items_;
    // Grows whenever the list is emptied, so that walks know their place is gone.
    uint32_t epoch_ = 0;
};

// How the live defence screen follows the moat spells' buttons.
class MoatBtnListener {
public:
    // `burn` and `freeze` say which button's cooldown is reported; its ratio runs from
    // 0 to 1 (usable again).
    virtual void progress(int32_t burn, int32_t freeze, float burnRatio, float freezeRatio) = 0;
    // The running moat spell is over.
    virtual void spellEnded() = 0;

protected:
    ~MoatBtnListener() = default;
};

// The battle's agents by role and side, in ten lists, updated in a fixed order once
// per fight tick; dead agents leave their lists on the next walk. It answers the
// target searches, shows the range markers of towers and units, runs the moat
// spells' timers and performs the battle-wide orders: villagers retreat when the
// attack starts, hidden towers are revealed, everybody idles when the battle is
// over, towers fire at a tapped unit.
class AgentRegistry {
public:
    static AgentRegistry& instance();

    // Files the agent in its lists and counts it (objects marked as camp or stored
    // troops are neither) and gives it the next registration number.
    void add(AgentObject* agent);
    // Takes the agent out of the view lists (the others drop it on their walk).
    void remove(AgentObject* agent);
    // The agent's object left the scene: the agent leaves the battle with it, dead
    // without dying (nothing counts it, nothing falls), so that no agent without a body
    // stays a target or a fighter.
    void withdraw(AgentObject* agent);
    // The battle is launched: its agents are numbered again from 0 in the order they
    // came, so that what stood before the battle and is gone (the preparation's
    // preview ship and figures, the people of a base loaded for it) leaves no gap, and
    // a battle and its replay, which builds only the battle's base, number alike. The
    // dead that are still listed get none.
    void renumber();
    // One tick of all agents (`state` the fight state, `dt` in seconds).
    void update(int32_t state, float dt);
    // Between scenes: every list let go, the statistics reset, the moat spells ended.
    void clear();
    // Lets the defending units go (the world destroyed its troops).
    void clearDefenderUnits();

    // The target of a unit with that record standing on the cell: mode 2 prefers
    // resource buildings, 3 towers, 4 attacking agents, -1 the record's own preference;
    // null when nothing can be reached.
    AgentObject* findTarget(const IDatabaseObject* record, int32_t cellX, int32_t cellY, int32_t mode);
    // The same for the agent's cell, marking the target found ("circle_building_red").
    void markTarget(const IDatabaseObject* record, AgentObject* agent, int32_t mode);
    // The list a moving unit picks its targets from; `preferred` tells a preferred list
    // that may fall back to every attackable agent.
    const AgentList& targetListFor(const AgentObject* agent, bool& preferred) const;
    // The defender tapped at the scene point: the towers in reach fire at the nearest
    // attacking unit.
    void controlFire(const kestrel::Vector2F& scenePoint);
    void revealTowers();
    // The battle-over pose, once until the next clear.
    void faceIdle();
    void retreatVillagers();
    void setMoatBtnListener(MoatBtnListener* listener) { moatBtnListener_ = listener; }
    MoatBtnListener* moatBtnListener() const { return moatBtnListener_; }
    void endMoatSpell();

    // True on the first agent of the list for which (object->*predicate)(agent,
    // extra...) is true.
    template <typename Object, typename... Params, typename... Args>
    static bool anyOf(const AgentList& list, Object* object, bool (Object::*predicate)(AgentObject*, Params...),
                      Args&&... extra) {
        for (const auto& agent : list) {
            if ((object->*predicate)(agent.get(), extra...)) return true;
        }
        return false;
    }

    const AgentList& defenderUnits() const { return defenderUnits_; }
    const AgentList& attackerUnits() const { return attackerUnits_; }
    const AgentList& buildings() const { return buildings_; }
    const AgentList& resourceBuildings() const { return resourceBuildings_; }
    const AgentList& coreBuildings() const { return coreBuildings_; }
    const AgentList& towers() const { return towers_; }
    const AgentList& attackerSide() const { return attackerSide_; }
    const AgentList& attackTargets() const { return attackTargets_; }
    const AgentList& villagers() const { return villagers_; }
    const AgentList& traps() const { return traps_; }
    // Traps put themselves there when they are made.
    void addTrap(AgentObject* trap);

    AgentObject* townHall() const { return townHall_.get(); }
    float moatSpellTime() const { return moatSpellTime_; }
    bool facingDone() const { return facingDone_ != 0; }
    bool villagersRetreated() const { return villagersRetreated_ != 0; }

private:
    // The agents' pool is made first, so that at exit it goes after the agents held here.
    AgentRegistry();

    void updateList(AgentList& list, int32_t state, float dt);
    void updateMarkers();
    void updateMoatTimers(float dt);

    uint8_t facingDone_ = 0;
    uint8_t villagersRetreated_ = 0;
    float moatSpellTime_ = 0.0f;
    MoatBtnListener* moatBtnListener_ = nullptr;
    // Held: the town hall's agent may leave every list while the battle still asks
    // where it stood.
    kestrel::ref_ptr<AgentObject> townHall_;
    AgentList defenderUnits_;
    AgentList attackerUnits_;
    AgentList buildings_;
    AgentList resourceBuildings_;
    AgentList coreBuildings_;
    AgentList towers_;
    AgentList attackerSide_;
    AgentList attackTargets_;
    AgentList villagers_;
    AgentList traps_;
    int32_t nextRegistration_ = 0;
};
