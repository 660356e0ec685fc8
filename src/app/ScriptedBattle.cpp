/*
 * Stages a fight on the shared FightModel: start resets it, builds the base and registers this
 * object as a tick listener. Each tick then drives the model's timer, and the listener makes the
 * drops that are due and decides the end. The end is told through the model's state, which over
 * reads back.
 */
#include "src/app/ScriptedBattle.h"

#include <utility>

#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/obj/AgentObject.h"
#include "src/fight/obj/MoveRand.h"
#include "src/world/GameObject.h"

namespace {

// With buildingsOnly just kinds 2, 3 and 4 count, so other living targets do not keep the battle
// going.
bool anyLiving(const AgentList& list, bool buildingsOnly) {
    for (const auto& agent : list) {
        if (!agent || agent->dead) continue;
        if (!buildingsOnly || agent->kind == 2 || agent->kind == 3 || agent->kind == 4) return true;
    }
    return false;
}

}  // namespace

ScriptedBattle::ScriptedBattle(Records records, std::vector<Placement> base, std::vector<Drop> drops,
                               size_t longestTicks)
    : records_(std::move(records)), base_(std::move(base)), drops_(std::move(drops)), longestTicks_(longestTicks) {}

ScriptedBattle::~ScriptedBattle() {
    if (listening_) FightModel::instance().removeTickListener(this);
    // The agents go with the scene before their objects.
    FightModel::instance().reset();
    objects_.clear();
}

// Null without a record, and no id is used up then. The pointer is borrowed: objects_ holds the
// reference.
GameObject* ScriptedBattle::make(const std::string& name, int32_t level, uint32_t tag) {
    const IDatabaseObject* record = records_ ? records_(name) : nullptr;
    if (!record) return nullptr;
    kestrel::ref_ptr<GameObject> object = new GameObject();
    object->init(record, nextObjectId_++, level, 1, false);
    object->setUserData(tag);
    objects_.push_back(object);
    return object.get();
}

void ScriptedBattle::start() {
    FightModel& fight = FightModel::instance();
    if (listening_) fight.removeTickListener(this);
    fight.reset();
    objects_.clear();
    nextDrop_ = 0;
    ticks_ = 0;
    nextObjectId_ = 1;
    fight.setState(FightModel::kStateRunning);
    for (const Placement& p : base_) {
        GameObject* object = make(p.name, p.level, p.tag);
        if (!object) continue;
        const bool unit = object->size() <= 0;
        // The placement names the lowest cell but the object is set by its middle: size 3 at x 10
        // goes to 11, size 4 to 12.
        const int32_t half = unit ? 0 : object->size() / 2;
        object->setCoord({p.x + half, p.y + half, true}, false);
        object->attachAI(2);
    }
    // What launching the air ships and starting the battle do.
    MoveRand::getSingleton() = 0;
    VideoMgr::instance().startRecording();
    fight.addTickListener(this);
    listening_ = true;
}

bool ScriptedBattle::over() const { return FightModel::instance().getState() == FightModel::kStateOver; }

bool ScriptedBattle::tick(uint64_t milliseconds) {
    if (over()) return false;
    FightModel::instance().onTimer(milliseconds);
    return !over();
}

bool ScriptedBattle::onTimer(uint64_t) {
    ++ticks_;
    const int32_t clock = VideoMgr::instance().clock;
    // Needs drops_ sorted by clock, as a later one holds back those behind it. With clocks 5, 5
    // and 9, clock 6 makes the first two.
    while (nextDrop_ < drops_.size() && drops_[nextDrop_].clock <= clock) {
        const Drop& drop = drops_[nextDrop_++];
        if (GameObject* unit = make(drop.name, drop.level, 0)) {
            unit->setCoord({drop.x, drop.y, true}, false);
            unit->attachAI(1);
        }
    }
    const AgentRegistry& registry = AgentRegistry::instance();
    const bool dropsDone = nextDrop_ >= drops_.size();
    // Having no living attacker counts only after the last drop, since more may still come before
    // it.
    if ((dropsDone && !anyLiving(registry.attackerUnits(), false)) || !anyLiving(registry.attackTargets(), true) ||
        ticks_ >= longestTicks_) {
        finish();
    }
    return true;
}

void ScriptedBattle::finish() {
    FightModel::instance().setState(FightModel::kStateOver);
}
