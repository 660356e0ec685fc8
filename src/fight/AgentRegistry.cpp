#include "src/fight/AgentRegistry.h"

#include "src/world/GameObject.h"
#include "src/world/WorldConstants.h"

AgentRegistry::AgentRegistry() { MemoryNodeMgr::agentPool(); }

AgentRegistry& AgentRegistry::instance() {
    static AgentRegistry registry;
    return registry;
}

void AgentRegistry::add(AgentObject* agent) {
    if (!agent) return;
    if (agent->gameObject) {
        const uint32_t mark = agent->gameObject->userData();
        if (mark == kCampTroopMark || mark == kStoredTroopMark) return;
    }
    agents_.emplace_back(agent);
    if (agent->kind == 1 && agent->side == 2) defenderUnits_.emplace_back(agent);
}

void AgentRegistry::clearDefenders() { defenderUnits_.clear(); }

void AgentRegistry::addWorker(SoldierBase* worker) {
    if (worker) workers_.emplace_back(worker);
}

void AgentRegistry::updateWorkers(int32_t state, float seconds) {
    // A copy: a worker's update may reach the scripts, which may make or clear workers.
    const std::vector<kestrel::ref_ptr<SoldierBase>> workers = workers_;
    for (const auto& worker : workers) {
        // A worker whose object went stands still.
        if (worker->gameObject) worker->update(state, seconds);
    }
}

void AgentRegistry::findTargetFor(const IDatabaseObject* record, AgentObject* agent, int32_t mode) {
    // Only the last few searches matter to anyone reading them.
    if (targetSearches_.size() >= 64) targetSearches_.erase(targetSearches_.begin());
    targetSearches_.push_back({record, agent, mode});
}

void AgentRegistry::clear() {
    agents_.clear();
    defenderUnits_.clear();
    targetSearches_.clear();
    workers_.clear();
}
