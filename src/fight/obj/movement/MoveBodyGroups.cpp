#include "src/fight/obj/movement/MoveBodyGroups.h"

#include "src/fight/obj/MemoryNodeMgr.h"
#include "src/fight/obj/movement/GroupBase.h"
#include "src/fight/obj/movement/MoveBodyBase.h"

namespace {

// The registry while it lives; bodies destroyed after it (at exit) find no group.
MoveBodyGroups* live = nullptr;

}  // namespace

MoveBodyGroups& MoveBodyGroups::instance() {
    static MoveBodyGroups groups;
    return groups;
}

MoveBodyGroups::MoveBodyGroups()
    : army_(std::make_unique<GroupBase>()),
      air_(std::make_unique<GroupBase>()),
      nanny_(std::make_unique<GroupBase>()),
      home_(std::make_unique<GroupBase>()) {
    // The groups hold bodies and, through them, agents: both pools must outlive them.
    MemoryNodeMgr::moveBodyPool();
    MemoryNodeMgr::agentPool();
    live = this;
}

MoveBodyGroups::~MoveBodyGroups() {
    live = nullptr;
    // Each group is taken out before it is emptied, so that the bodies it drops find
    // no group to leave.
    for (std::unique_ptr<GroupBase>* group : {&nanny_, &army_, &air_, &home_}) {
        std::unique_ptr<GroupBase> dying = std::move(*group);
    }
}

GroupBase* MoveBodyGroups::find(Kind kind) const {
    switch (kind) {
    case Kind::Army: return army_.get();
    case Kind::Air: return air_.get();
    case Kind::Nanny: return nanny_.get();
    case Kind::Home: return home_.get();
    }
    return nullptr;
}

GroupBase& MoveBodyGroups::group(Kind kind) {
    return *find(kind);
}

void MoveBodyGroups::add(Kind kind, MoveBodyBase* body) {
    if (GroupBase* g = find(kind)) g->addBody(body);
}

void MoveBodyGroups::remove(Kind kind, MoveBodyBase* body) {
    if (!live) return;
    if (GroupBase* g = live->find(kind)) g->removeBody(body);
}

void MoveBodyGroups::runAll(int32_t state, float dt) {
    for (Kind kind : {Kind::Nanny, Kind::Army, Kind::Air, Kind::Home}) {
        if (GroupBase* g = find(kind)) g->runAI(state, dt);
    }
}

void MoveBodyGroups::clearAll() {
    for (Kind kind : {Kind::Nanny, Kind::Army, Kind::Air, Kind::Home}) {
        if (GroupBase* g = find(kind)) g->clear();
    }
}
