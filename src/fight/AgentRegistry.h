#pragma once

#include <cstdint>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/obj/AgentObject.h"
#include "src/fight/obj/SoldierBase.h"

class IDatabaseObject;

// The battle's agents by role. For now it files the agents it is given, keeps the
// defending units apart for the world to clear and the workers for the fight tick,
// and records the first-target searches asked of it.
class AgentRegistry {
public:
    // A first-target search asked after a unit was dropped.
    struct TargetSearch {
        const IDatabaseObject* record = nullptr;
        AgentObject* agent = nullptr;
        int32_t mode = 0;
    };

    static AgentRegistry& instance();

    // Objects marked as camp or stored troops are never filed.
    void add(AgentObject* agent);
    // Lets the defending units go.
    void clearDefenders();
    // The builders of the home base, run by the fight tick.
    void addWorker(SoldierBase* worker);
    // One fight tick of every worker, in the order they came.
    void updateWorkers(int32_t state, float seconds);
    // Searches the new unit's first target and marks it.
    void findTargetFor(const IDatabaseObject* record, AgentObject* agent, int32_t mode);
    // Every agent and record let go (between scenes).
    void clear();

    const std::vector<kestrel::ref_ptr<AgentObject>>& agents() const { return agents_; }
    const std::vector<kestrel::ref_ptr<AgentObject>>& defenderUnits() const { return defenderUnits_; }
    const std::vector<TargetSearch>& targetSearches() const { return targetSearches_; }
    const std::vector<kestrel::ref_ptr<SoldierBase>>& workers() const { return workers_; }

private:
    // The agents' pool is made first, so that at exit it goes after the agents held here.
    AgentRegistry();

    std::vector<kestrel::ref_ptr<AgentObject>> agents_;
    std::vector<kestrel::ref_ptr<AgentObject>> defenderUnits_;
    std::vector<TargetSearch> targetSearches_;
    std::vector<kestrel::ref_ptr<SoldierBase>> workers_;
};
