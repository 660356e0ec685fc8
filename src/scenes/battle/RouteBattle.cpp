/*
 * Fights a battle live or replays a kept video over the same base, stepped one tick at a time so
 * that the two outcomes can be compared. startLive() and startReplay() both drop the previous
 * battle, build the base and launch, then differ in where the routes come from: routes_ or the
 * video's own text. After either, tick() advances the fight model, which calls back onTimer() to
 * run the battle centre. The battle's state sits in shared singletons, so only one such battle can
 * run at a time, and outcome() has to be read before the next start or the destructor clears it.
 */
#include "src/scenes/battle/RouteBattle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Kestrel/src/common/HashString.h"
#include "src/data/DataCenter.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/routes/SplineRoute.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"

namespace {

// Live runs and replays use the same step, so a given tick number covers the same stretch of fight
// time in both.
constexpr uint64_t kRouteTickMs = 60;
// The crystal the sample's store holds, for the plunder books.
constexpr uint32_t kCrystal = 1;

// Records are looked up by the hash of their name, so a name has to match its record exactly.
uint32_t routeRecordId(const std::string& name) { return kestrel::HashString(name).id(); }
BattleCenter& routeBattleCentre() { return *GameWorld::instance().battleCenter(); }
RouteController& routeControllerOf() { return GameController::instance().routeController(); }

army_t routeUnits(const char* name, std::vector<uint32_t> times) {
    army_t a;
    a.type = routeRecordId(name);
    a.dropTimes = std::move(times);
    return a;
}

// `count` drop times from `first`, one every `step` milliseconds of flight.
std::vector<uint32_t> dropTimesEvery(uint32_t first, uint32_t step, int count) {
    // A first time of 200, a step of 100 and a count of 12 give 200, 300 and so on up to 1300. A
    // count of zero gives no drops.
    std::vector<uint32_t> times;
    for (int i = 0; i < count; ++i) times.push_back(first + step * uint32_t(i));
    return times;
}

}  // namespace

// Only stores the script; no shared state is touched until a start. The orders must come sorted by
// clock, because tick() stops at the first one that is not yet due.
RouteBattle::RouteBattle(std::vector<Placement> base, std::vector<Route> routes, std::vector<Order> orders,
                         size_t longestTicks)
    : base_(std::move(base)), routes_(std::move(routes)), orders_(std::move(orders)), longestTicks_(longestTicks) {}

// The fight model holds a plain pointer to this object, so the listener has to come off before the
// object goes. The idle state is set last, after reset() has cleared the battle.
RouteBattle::~RouteBattle() {
    if (listening_) FightModel::instance().removeTickListener(this);
    VideoMgr::instance().stopPlayVideo();
    reset();
    FightModel::instance().setState(FightModel::kStateIdle);
}

RouteBattle* RouteBattle::makeSample() {
    // Cells here are the lowest corner of each footprint; buildBase() moves them to the centre. A
    // level left out is 0.
    std::vector<Placement> base = {
        {"TownHall", 18, 18}, {"Tower", 11, 12},      {"Cannon", 26, 13},         {"ArrowTower", 24, 20},
        {"Mortar", 8, 17},    {"ChainTower", 24, 8},  {"CrystalStorage", 11, 24}, {"WorkerHut", 27, 25},
        {"LaserTower", 14, 24},
    };
    // Sixteen moat pieces of level 2, one on each cell from x 12 to x 27.
    for (int32_t x = 12; x <= 27; ++x) base.push_back({"Moat", x, 30, 2});
    // The first route is bound first but launches last; the others launch together.
    std::vector<Route> routes = {
        {36.0f, 36.0f, 4.0f, 4.0f, 2400, 1.0f,
         {routeUnits("Archers", dropTimesEvery(200, 100, 12)), routeUnits("HealingSpell", {1500})}},
        {2.0f, 20.0f, 34.0f, 22.0f, 0, 1.0f,
         {routeUnits("Infantry", dropTimesEvery(100, 60, 30)), routeUnits("Griffin", {900, 1800}), routeUnits("Archers", dropTimesEvery(300, 200, 6))}},
        {20.0f, 38.0f, 20.0f, 2.0f, 0, 1.0f,
         {routeUnits("Infantry", dropTimesEvery(150, 50, 16)), army_t{250, 0, 0, {0}}, routeUnits("Infantry", {0, 0, 0})}},
        // A fourth ship from far beyond the view's right edge, its units put down once over the grid.
        {kFarShipX, kFarShipY, 30.0f, 20.0f, 0, 1.0f, {routeUnits("Infantry", {20000, 20500})}},
    };
    // Four orders share clock 600, so one tick() queues them all, in this order.
    std::vector<Order> orders = {
        {600, Order::kTap, "", 4.0f, 20.5f},
        {600, Order::kTap, "", 20.5f, 37.0f},
        {600, Order::kSpell, "StrengthenSpell", 12.0f, 13.0f},
        {600, Order::kSpell, "FireBallSpell", 22.0f, 30.0f},
        {900, Order::kBurnMoats, "", 0.0f, 0.0f},
        {1200, Order::kDrop, "Infantry", 20.0f, 27.0f},
        {1200, Order::kGuildDrop, "Infantry", kGuildDropX, kGuildDropY},
    };
    // The caller owns the battle. Its 1500 ticks of 60 ms allow at most 90 seconds of fight time.
    return new RouteBattle(std::move(base), std::move(routes), std::move(orders), 1500);
}

// Clears listening_ without taking the listener off, so callers remove it first, while the flag
// still tells them to. The routes are cleaned up before the troops and buildings are cleared.
// replaying_ is left alone; each start sets it afterwards.
void RouteBattle::reset() {
    RouteController& routes = routeControllerOf();
    routes.cleanUp();
    routes.unBindRoute(-1);
    FightModel::instance().reset();
    listening_ = false;
    GameWorld& world = GameWorld::instance();
    if (TroopCenter* troops = world.troopCenter()) troops->clear(true);
    if (BuildingCenter* buildings = world.buildingCenter()) buildings->clearAll();
    GameController::instance().setMoatSpellState(0);
    MoatSpellConfig::instance().resetTimers();
    routeBattleCentre().clearResources();
    nextOrder_ = 0;
    ticks_ = 0;
    downed_ = false;
}

void RouteBattle::buildBase() {
    GameWorld& world = GameWorld::instance();
    BuildingCenter* buildings = world.buildingCenter();
    if (!buildings) return;
    // The moat spells read their table from the base's moat record.
    if (DataCenter* data = world.dateCenter()) MoatSpellConfig::instance().load(data->data(routeRecordId("Moat")));
    MoatSpellConfig::instance().resetTimers();
    FightModel::instance().setState(FightModel::kStateViewing);
    // An id is used up even when its building cannot be made, so an object's id depends only on
    // its place in base_ and comes out the same live and in a replay.
    uint32_t objectId = 1;
    for (const Placement& p : base_) {
        kestrel::ref_ptr<GameObject> made =
            buildings->createBuilding(world.race(), routeRecordId(p.name), p.level, objectId++, false);
        if (!made || !buildings->addBuilding(made.get())) continue;
        // Placement wants the centre cell: a building of size 3 listed at 18 has a half of 1 and
        // goes to 19.
        const int32_t half = made->size() / 2;
        // A building that finds no room is taken out of the building centre again, and the rest of
        // the base is still built.
        if (!buildings->placeBuilding(made.get(), {p.x + half, p.y + half, true}, true)) {
            buildings->destroyBuilding(made.get());
            continue;
        }
        // Side 2 is the defender's.
        made->attachAI(2);
    }
}

void RouteBattle::launch() {
    // The endless length keeps the battle centre from timing the battle out by itself; tick()
    // counts the longest run instead.
    routeBattleCentre().startBattle(std::numeric_limits<double>::infinity(), "");
    routeBattleCentre().addHarriableResouce(kCrystal, 5000);
}

void RouteBattle::startLive() {
    if (listening_) FightModel::instance().removeTickListener(this);
    VideoMgr::instance().stopPlayVideo();
    reset();
    replaying_ = false;
    buildBase();
    launch();
    RouteController& routes = routeControllerOf();
    for (const Route& r : routes_) {
        const int32_t index = routes.bindRoute(uint32_t(GameWorld::instance().race()), 0);
        RouteRecord record;
        const kestrel::Vector2F a = cellToScene(r.fromX, r.fromY);
        const kestrel::Vector2F b = cellToScene(r.toX, r.toY);
        // A point every 0.4 scene units or so, as drawing samples them.
        const float dx = b.x - a.x, dy = b.y - a.y;
        // The n steps give n + 1 points, both ends included: a distance of 6.2 gives 15 steps and
        // 16 points. The minimum of 2 also keeps the divisions below from dividing by zero when
        // both ends are the same point.
        const int n = std::max(2, int(std::sqrt(dx * dx + dy * dy) / 0.4f));
        for (int i = 0; i <= n; ++i) record.points.emplace_back(a.x + dx * float(i) / float(n), a.y + dy * float(i) / float(n));
        record.troops = r.troops;
        record.launchDelay = r.delay;
        record.speed = r.speed;
        // The route is filled through the same record form a recorded one has, in the slot
        // bindRoute() returned.
        routes.routes()[size_t(index)]->readRecord(record);
    }
    routes.startState(4);
    routes.translateShips(1.0f, -1, 0);
    FightModel::instance().addTickListener(this);
    listening_ = true;
}

// When this returns false the previous battle is already gone and the base rebuilt, but no
// listener is registered, so the battle centre gets no ticks from this object.
bool RouteBattle::startReplay(const std::string& name) {
    if (listening_) FightModel::instance().removeTickListener(this);
    VideoMgr& video = VideoMgr::instance();
    video.stopPlayVideo();
    reset();
    replaying_ = true;
    buildBase();
    launch();
    // Re-enacted, not fought: the video's clock ends it, and the replay screen takes
    // its end from the time left.
    routeBattleCentre().setFighting(false);
    video.addVideo(name.c_str());
    if (!video.readVideo(name)) return false;
    video.playing = 1;
    RouteController& routes = routeControllerOf();
    // The recorded routes are used here and routes_ is not read; tick() likewise passes over
    // orders_, since the inputs are in the video.
    if (!routes.deSerialize(video.routeText)) return false;
    routes.startState(4);
    routes.translateShips(1.0f, -1, 0);
    FightModel::instance().addTickListener(this);
    listening_ = true;
    return true;
}

bool RouteBattle::over() const { return FightModel::instance().getState() == FightModel::kStateOver; }

bool RouteBattle::tick() {
    if (over()) return false;
    VideoMgr& video = VideoMgr::instance();
    // Orders are compared with the clock as the last tick left it, so they are queued before the
    // fight model moves on. At a clock of 540 an order for 600 waits; at 600 it is queued and
    // takes effect in the step below.
    if (!replaying_) {
        // What the defender does once the clock shows the time: between two ticks, so it
        // is made at the next one.
        while (nextOrder_ < orders_.size() && orders_[nextOrder_].clock <= video.clock) {
            const Order& order = orders_[nextOrder_++];
            switch (order.kind) {
            case Order::kTap: video.queueControlFire(cellToScene(order.x, order.y)); break;
            // A spell is given in cells, while taps and drops are turned into scene points.
            case Order::kSpell: video.queueDefenderSpell(routeRecordId(order.name), 0, order.x, order.y); break;
            case Order::kBurnMoats: video.queueMoatSpell(VideoMgr::kMoatBurnStarted); break;
            case Order::kDrop:
            case Order::kGuildDrop:
                video.queueDrop(GameWorld::instance().race(), routeRecordId(order.name), 0,
                                order.kind == Order::kDrop ? 1 : 2, cellToScene(order.x, order.y));
                break;
            }
        }
        // Its time is up: the battle centre ends it as it would at the end of its length.
        if (ticks_ + 1 >= longestTicks_) routeBattleCentre().finishNow();
    }
    ++ticks_;
    FightModel::instance().onTimer(kRouteTickMs);
    // Looked at after every step and kept in downed_ until the next reset, so a ship lost early
    // still counts at the end. A route may have no ship, hence the null check.
    for (const SplineRoute* route : routeControllerOf().routes()) {
        const GameObject* ship = route->airShip();
        if (ship && ship->getStatus() == STATUS_DESTROYED) downed_ = true;
    }
    // The tick that ends the battle returns false but has been run and counted.
    return !over();
}

// Reached from FightModel::onTimer() inside tick(), and only while this object is registered as a
// listener.
bool RouteBattle::onTimer(uint64_t milliseconds) {
    routeBattleCentre().onTimer(milliseconds);
    return true;
}

// Outcomes are compared field by field, the percentage exactly, so a replay matches only if it
// reproduces the live run to the last bit.
RouteBattle::Outcome RouteBattle::outcome() const {
    Outcome out;
    const FightResult& result = FightResult::instance();
    out.clock = VideoMgr::instance().clock;
    out.result = result.destroyedCount;
    out.stars = result.stars;
    out.percentage = result.percentage();
    out.plundered = routeBattleCentre().plundered();
    out.destroyed = routeBattleCentre().buildingDestoryJson();
    return out;
}
