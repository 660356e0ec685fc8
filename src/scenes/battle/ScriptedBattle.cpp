#include "src/scenes/battle/ScriptedBattle.h"

#include <limits>
#include <utility>

#include "src/fight/AgentRegistry.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/MoveRand.h"
#include "src/game/controller/GameController.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"

namespace {

BattleCenter& battleCenter() { return *GameWorld::instance().battleCenter(); }

}  // namespace

ScriptedBattle::ScriptedBattle(Records records, std::vector<Placement> base, std::vector<Drop> drops,
                               size_t longestTicks, std::vector<Order> orders)
    : records_(std::move(records)),
      base_(std::move(base)),
      drops_(std::move(drops)),
      orders_(std::move(orders)),
      longestTicks_(longestTicks) {}

ScriptedBattle::~ScriptedBattle() {
    if (listening_) FightModel::instance().removeTickListener(this);
    // The agents go with the scene before their objects.
    FightModel::instance().reset();
    objects_.clear();
    // No battle runs any more: the effects' own timer steps them again.
    FightModel::instance().setState(FightModel::kStateIdle);
    GameController::instance().routeController().setAllRoutesDone(true);
}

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
    nextOrder_ = 0;
    ticks_ = 0;
    nextObjectId_ = 1;
    // The base is built for viewing, as the battle screens build it.
    fight.setState(FightModel::kStateViewing);
    MoatSpellConfig::instance().resetTimers();
    GameController::instance().setMoatSpellState(0);
    for (const Placement& p : base_) {
        GameObject* object = make(p.name, p.level, p.tag);
        if (!object) continue;
        const bool unit = object->size() <= 0;
        const int32_t half = unit ? 0 : object->size() / 2;
        object->setCoord({p.x + half, p.y + half, true}, false);
        object->attachAI(2);
    }
    // What launching the air ships and starting the battle do. The battle has no
    // length of its own: the server clock the battle centre measures it by may follow
    // the wall clock, so the longest run is counted in ticks here instead.
    MoveRand::getSingleton() = 0;
    GameController::instance().routeController().setAllRoutesDone(drops_.empty());
    battleCenter().startBattle(std::numeric_limits<double>::infinity(), resultFunction_.c_str());
    fight.addTickListener(this);
    listening_ = true;
}

bool ScriptedBattle::over() const { return FightModel::instance().getState() == FightModel::kStateOver; }

bool ScriptedBattle::tick(uint64_t milliseconds) {
    if (over()) return false;
    FightModel::instance().onTimer(milliseconds);
    return !over();
}

void ScriptedBattle::give(const Order& order) {
    if (order.kind == Order::kTap) {
        const kestrel::Vector2F point = cellToScene(order.x, order.y);
        AgentRegistry::instance().controlFire(point);
        return;
    }
    // What the defence screen's burn button does.
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    moats.burnCooling = 1;
    moats.running = 1;
    GameController::instance().setMoatSpellState(1);
}

bool ScriptedBattle::onTimer(uint64_t milliseconds) {
    ++ticks_;
    const int32_t clock = VideoMgr::instance().clock;
    while (nextDrop_ < drops_.size() && drops_[nextDrop_].clock <= clock) {
        const Drop& drop = drops_[nextDrop_++];
        if (GameObject* unit = make(drop.name, drop.level, 0)) {
            unit->setCoord({drop.x, drop.y, true}, false);
            unit->attachAI(drop.side);
        }
    }
    while (nextOrder_ < orders_.size() && orders_[nextOrder_].clock <= clock) give(orders_[nextOrder_++]);
    GameController::instance().routeController().setAllRoutesDone(nextDrop_ >= drops_.size());
    // Its time is up: the battle centre ends it as it would at the end of its length.
    if (ticks_ >= longestTicks_) battleCenter().finishNow();
    battleCenter().onTimer(milliseconds);
    return true;
}
