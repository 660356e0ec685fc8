/*
 * Drives the home scene's agents from one waypoint to the next. A request that starts a walk
 * chooses a destination, plans a path or drops the old one, sets the waypoint and calls startWalk,
 * which derives velocity and facing from it, so the waypoint has to be set first. While the
 * walking flag is set, update hands each tick to walk, which moves the agent, takes the next path
 * cell or detour point when a waypoint is met, and ends in arrive. Arriving restarts the wander
 * timer, and update uses the pause that follows to rest a farmer or to begin the next walk.
 */
#include "src/fight/obj/movement/HomeMoveBody.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/SPFA.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/Facing.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/movement/AxisArrival.h"
#include "src/world/objects/GameObject.h"

namespace {

// rand() as a value in [0, 1).
float rand01() { return static_cast<float>(std::rand()) * 4.656613e-10f; }

// Which ring entry the next unit sent to a building takes; shared by every body.
int32_t ringCounter = 0;

constexpr int32_t kFarmerKind = 9;
constexpr int32_t kWorkerKind = 10;

// The agent standing on the cell, or null.
AgentObject* occupantOf(int32_t x, int32_t y) {
    const SCellInfo* cell = MapGrid::instance().cellAt(x, y);
    return cell ? cell->agent.get() : nullptr;
}

// The search is rooted at the destination, so this asks whether the unit's cell was reached from
// there. A cost of FLT_MAX counts as not reached, and callers test this before they read a path
// out.
bool reachable(const SPFA& search, const XPoint<int>& cell) {
    float cost = 0.0f;
    return search.getCost(cell, cost) && cost < FLT_MAX;
}

void showObject(AgentObject* agent, bool shown) {
    agent->visible = shown ? 1 : 0;
    if (agent->gameObject) agent->gameObject->setVisible(shown);
}

}  // namespace

HomeMoveBody::HomeMoveBody(SoldierBase* soldier) : MoveBodyBase(soldier, MoveBodyGroups::Kind::Home) {}

HomeMoveBody::~HomeMoveBody() = default;

SoldierBase* HomeMoveBody::soldier() const { return static_cast<SoldierBase*>(getBody()); }

void HomeMoveBody::onTargetChanged() {}

void HomeMoveBody::restartRing() { ringCounter = 0; }

XPoint<int> HomeMoveBody::ringOffset(int32_t index) {
    // (i, j) over -2..2 each, i outer, the centre left out.
    const int32_t n = index < 12 ? index : index + 1;
    // The 24 entries number a 5 by 5 block with its centre, n = 12, skipped. Entry 11 gives (0,
    // -1), entry 12 becomes n = 13 and gives (0, 1), and entry 23 gives (2, 2).
    return {n / 5 - 2, n % 5 - 2};
}

void HomeMoveBody::setVelocityTowardWaypoint() {
    AgentObject* agent = getBody();
    agent->velocity = scaledTo({waypoint_.x - agent->position.x, waypoint_.y - agent->position.y}, agent->speed);
}

// Needs waypoint_ to be final, as velocity, facing and animation all follow from it. A waypoint
// equal to the position gives zero velocity, which walk treats as already arrived on the next
// tick.
void HomeMoveBody::startWalk() {
    AgentObject* agent = getBody();
    active = 1;
    setVelocityTowardWaypoint();
    agent->angle = angleOf(agent->velocity);
    walking = 1;
    if (agent->gameObject) {
        objectview::playAction(agent->gameObject, objectview::Action::Walk, directionOfAngle(agent->angle), true,
                               agent->speed * 1.5f);
    }
}

void HomeMoveBody::walkStraightTo(const XPoint<float>& point) {
    path_.reset();
    waypoint_ = point;
    startWalk();
}

void HomeMoveBody::pickPointIn(const AgentObject& target) {
    const float w = static_cast<float>(target.footprint.width);
    const float h = static_cast<float>(target.footprint.height);
    float fx = 0.0f;
    float fy = 0.0f;
    // Not the middle of a big footprint, where its body stands.
    do {
        fx = w * rand01();
        fy = h * rand01();
    } while (fx > 1.5f && fx < 3.5f && fy > 1.5f && fy < 3.5f);
    // Keeps the point off the footprint's rim. The upper bound is fixed at 4.8, which suits a
    // footprint five cells wide, and does not shrink with a smaller one.
    const auto clampEdge = [](float v) { return v < 0.1f ? 0.2f : (v > 4.8f ? 4.8f : v); };
    fx = clampEdge(fx);
    fy = clampEdge(fy);
    if (soldier()->soldierType == 2) {
        // Flyers get a narrower band across the width: on a footprint 5 wide, anything above 3.8
        // becomes 3.5 and anything below 2.3 becomes 2.3.
        if (fx > w - 1.2f) {
            fx = w - 1.5f;
        } else if (fx < 2.3f) {
            fx = 2.3f;
        }
        if (fy > h - 0.1f) {
            fy = h + 0.3f;
        } else if (fy < 2.3f) {
            fy = 2.3f;
        }
    }
    // The target's position is its centre, so half the footprint is taken off before the offset is
    // added. For a 5 by 5 target at (10, 10), a walker's offset (1, 4) gives (8.5, 11.5).
    waypoint_ = {target.position.x - w / 2.0f + fx, target.position.y - h / 2.0f + fy};
}

void HomeMoveBody::goToAgent(int32_t x, int32_t y, int32_t mode) {
    if (mode == 0) {
        placeIn(x, y);
    } else if (soldier()->soldierType == 1) {
        // Passes the current flag back in, because walkToAgent overwrites faceOnArrival with its
        // argument.
        walkToAgent(x, y, faceOnArrival != 0);
    } else {
        AgentObject* target = occupantOf(x, y);
        if (!target) return;
        setTarget(target);
        pickPointIn(*target);
        path_.reset();
        startWalk();
    }
}

void HomeMoveBody::placeIn(int32_t x, int32_t y) {
    AgentObject* target = occupantOf(x, y);
    if (!target) return;
    setTarget(target);
    pickPointIn(*target);
    AgentObject* agent = getBody();
    agent->position = waypoint_;
    agent->updateCell();
    agent->angle = 300.0f;
    // The next update wanders at once.
    wanderTimer = 888888.0f;
    // updateView places the scene object but also plays the walk, so faceIdle has to come after
    // it.
    updateView(FightModel::instance().getState());
    faceIdle();
}

void HomeMoveBody::placeBeside(const AgentObject& target) {
    AgentObject* agent = getBody();
    // A building 5 wide is treated as 2 wide here. At (10, 10) the unit then lands on x 9 or 10
    // and y 8.7, while a building 3 wide gives x 8.5, 9.5 or 10.5 and y 8.5. The test on s below
    // keeps a zero width out of the modulo.
    const int32_t s = target.footprint.width == 5 ? 2 : target.footprint.width;
    const int32_t n = static_cast<int32_t>(rand01() * 100000.0f);
    const float half = static_cast<float>(s) / 2.0f;
    const int32_t along = s > 0 ? n % s : 0;
    agent->position = {target.position.x + static_cast<float>(along) - half,
                       target.position.y - (s == 2 ? 1.3f : half)};
    agent->updateCell();
    updateView(FightModel::instance().getState());
    arrive();
}

void HomeMoveBody::firstWaypoint(const AgentObject* target) {
    AgentObject* agent = getBody();
    // stepToCell shifts the waypoint it is given when a step is longer than one cell, so it must
    // start at the unit's position. With no path it stays there and the walk ends on the next
    // tick.
    waypoint_ = agent->position;
    if (!path_ || path_->cells.empty()) return;
    XPoint<int> c = path_->cells.front();
    path_->cells.pop_front();
    if (c == agent->cell) {
        if (path_->cells.empty()) {
            if (target) agent->attackPoint(*target, waypoint_);
            return;
        }
        c = path_->cells.front();
        path_->cells.pop_front();
    }
    stepToCell(agent->cell, c, waypoint_, path_.get());
}

void HomeMoveBody::walkToAgent(int32_t x, int32_t y, bool face) {
    detour_.clear();
    detouring = 0;
    AgentObject* target = occupantOf(x, y);
    if (!target) return;
    faceOnArrival = face ? 1 : 0;
    setTarget(target);
    targetIsHut = target->classKey() == DataKeys::WorkerHut ? 1 : 0;
    AgentObject* agent = getBody();
    XPoint<int> d{x, y};
    if (agent->kind == 1) {
        // Units sent to one building spread round the cell.
        ringCounter = (ringCounter + 1) % 24;
        // The counter has moved on before it is read, so the first unit after restartRing takes
        // entry 1, offset (-2, -1), and entry 0 comes round as the 24th.
        const XPoint<int> o = ringOffset(ringCounter);
        d = {x + o.x, y + o.y};
    } else if (agent->kind == kWorkerKind) {
        const XPoint<float>& p = target->position;
        const int32_t h = target->footprint.height;
        // Workers head for a cell on the low y side of the target. With the target at (10.5,
        // 10.5), a height of 5 gives (10, 8) and a height of 3 gives (10, 9), as h / 2 is
        // whole-number division and the casts drop fractions.
        d = h == 5 ? XPoint<int>{static_cast<int>(p.x), static_cast<int>(p.y - 2.0f)}
                   : XPoint<int>{static_cast<int>(p.x + static_cast<float>(h / 2) - 1.0f),
                                 static_cast<int>(p.y - static_cast<float>(h / 2))};
    }
    destination_ = d;
    SpfaCache& cache = SpfaCache::instance();
    const SPFA& search = *cache.getGround(d);
    const XPoint<int> s{agent->cell.x + agent->footprint.width / 2, agent->cell.y};
    if (!reachable(search, s)) {
        path_.reset();
        placeBeside(*target);
        return;
    }
    path_.reset();
    search.getPathToSource(s, &path_);
    if (path_) cache.shortenPath(*path_);
    firstWaypoint(target);
    startWalk();
}

void HomeMoveBody::goToCell(int32_t x, int32_t y) {
    SoldierBase* unit = soldier();
    if (unit->soldierType == 2) {
        // Marks the unit so that arrive ends it at the cell. For a walker the same flag is set
        // only after the reachability test, so one that has to stay is not marked.
        unit->fleeing = 1;
        walkStraightTo({static_cast<float>(x), static_cast<float>(y)});
        return;
    }
    SpfaCache& cache = SpfaCache::instance();
    const SPFA& search = *cache.getGround({x, y});
    // The read-out knows only reached cells: a unit the cell cannot be reached from
    // stays where it is.
    if (!reachable(search, unit->cell)) return;
    unit->fleeing = 1;
    destination_ = {x, y};
    detour_.clear();
    detouring = 0;
    path_.reset();
    search.getPathToSource(unit->cell, &path_);
    if (path_) cache.shortenPath(*path_);
    firstWaypoint(getTarget());
    startWalk();
}

void HomeMoveBody::patrol() {
    AgentRegistry& registry = AgentRegistry::instance();
    AgentObject* target = nullptr;
    // If each trip ends on its path, four strolls take tripsLeft from 4 to 0. The next call then
    // picks the town hall, and arriving there makes it -1, which starts the rest in walk.
    if (tripsLeft != 0) {
        const AgentList& buildings = registry.buildings();
        if (!buildings.empty()) {
            const size_t index = static_cast<size_t>(static_cast<int64_t>(rand01() * 1000000.0f)) % buildings.size();
            auto it = buildings.begin();
            std::advance(it, static_cast<std::ptrdiff_t>(index));
            target = it->get();
        }
    } else {
        target = registry.townHall();
    }
    if (!target) {
        // Nowhere to stroll to: idle until the next period.
        wanderTimer = 0.0f;
        return;
    }
    setTarget(target);
    AgentObject* agent = getBody();
    const XPoint<int> d{target->cell.x + 1, target->cell.y};
    const XPoint<int> s{agent->cell.x + 2, agent->cell.y};
    destination_ = d;
    SpfaCache& cache = SpfaCache::instance();
    const SPFA& search = *cache.getGround(d);
    path_.reset();
    if (reachable(search, s)) {
        search.getPathToSource(s, &path_);
        if (path_) {
            cache.shortenPath(*path_);
            if (!path_->cells.empty()) firstWaypoint(target);
        }
    } else {
        // Standing still as a walk of no length: the next tick arrives at once, restarts the
        // wander timer and, having no path, uses up no trip.
        waypoint_ = agent->position;
    }
    startWalk();
}

void HomeMoveBody::update(int32_t state, float dt) {
    if (!active) return;
    // Arriving can end the unit, which may let go of this body, so it is held until the update
    // returns. With a count of zero the temporary reference would be the sole owner and its
    // release would destroy the body.
    const kestrel::ref_ptr<MoveBodyBase> keep = getRefCount() > 0 ? this : nullptr;
    AgentObject* agent = getBody();
    if (!agent || agent->dead) return;
    if (walking) {
        walk(state, dt);
        return;
    }
    wanderTimer += dt;
    if (agent->kind == kFarmerKind && resting) {
        // Inside the town hall; the count waits while the base is attacked.
        if (state != FightModel::kStateRunning) restCountdown -= dt;
        if (restCountdown <= 0.0f) {
            // The wander timer kept running during the rest, so with the default period of 2
            // seconds the next update starts a stroll right away.
            resting = 0;
            restCountdown = 16.0f;
            tripsLeft = 4;
            showObject(agent, true);
        }
        return;
    }
    if (wanderTimer < wanderPeriod) return;
    if (agent->kind == kFarmerKind) {
        if (tripsLeft >= 0) {
            patrol();
        } else if (AgentObject* hall = AgentRegistry::instance().townHall()) {
            walkToAgent(hall->cell.x + 1, hall->cell.y, true);
        } else {
            wanderTimer = 0.0f;
        }
        return;
    }
    AgentObject* target = getTarget();
    if (!target) return;
    pickPointIn(*target);
    path_.reset();
    startWalk();
    // A whole number of seconds from 8 to 17. It governs the pause after this walk, since arrive
    // sets the timer back to zero.
    wanderPeriod = static_cast<float>(static_cast<int32_t>(rand01() * 10000000.0f) % 10 + 8);
}

void HomeMoveBody::walk(int32_t state, float dt) {
    AgentObject* agent = getBody();
    agent->position.x += agent->velocity.x * dt;
    agent->position.y += agent->velocity.y * dt;
    // Taken before the velocity may be zeroed below, because stepping back from the building needs
    // the full step.
    const XPoint<float> moved{agent->velocity.x * dt, agent->velocity.y * dt};
    // Each axis finishes by itself: at velocity 2 a step from 9.9 to 10.1 past waypoint 10 is put
    // back to 10 and that axis stops, while the other carries on.
    if (arrivedOnAxis(agent->velocity.x, agent->position.x, waypoint_.x)) {
        agent->velocity.x = 0.0f;
        agent->position.x = waypoint_.x;
    }
    if (arrivedOnAxis(agent->velocity.y, agent->position.y, waypoint_.y)) {
        agent->velocity.y = 0.0f;
        agent->position.y = waypoint_.y;
    }
    const XPoint<int> before = agent->cell;
    agent->updateCell();
    if (agent->cell != before) agent->angle = angleOf(agent->velocity);

    AgentObject* target = getTarget();
    // Tested only on the last leg, when no path cells are left. The detouring flag must be checked
    // too: two of the detour points lie within the same distance of the middle, about 1.14 cells,
    // and would otherwise restart the detour.
    if ((!path_ || path_->cells.empty()) && agent->kind != kWorkerKind && !detouring && target &&
        soldier()->soldierType == 1) {
        const float dx = agent->position.x - target->position.x;
        const float dy = agent->position.y - target->position.y;
        if (dx * dx + dy * dy < 1.3f) {
            // Too close to the building's middle: back out of this step and go round.
            agent->position.x -= moved.x;
            agent->position.y -= moved.y;
            agent->updateCell();
            buildDetour(*target);
            nextDetourPoint();
            return;
        }
    }

    updateView(state);
    // A finished axis has zero velocity and cannot hold this back, so the waypoint counts as met
    // once neither axis is still approaching it.
    if (agent->velocity.x * (agent->position.x - waypoint_.x) < 0.0f ||
        agent->velocity.y * (agent->position.y - waypoint_.y) < 0.0f) {
        return;
    }
    if (!detouring && path_) {
        if (!path_->cells.empty()) {
            XPoint<int> next = path_->cells.front();
            path_->cells.pop_front();
            // Reset for the same reason as in firstWaypoint. stepToCell may also put the cell back
            // on the path and lead to a corner first.
            waypoint_ = agent->position;
            stepToCell(agent->cell, next, waypoint_, path_.get());
            setVelocityTowardWaypoint();
            return;
        }
        if (agent->kind == kFarmerKind) --tripsLeft;
        arrive();
        if (agent->kind == kFarmerKind && tripsLeft == -1) {
            // Inside the town hall.
            showObject(agent, false);
            resting = 1;
        }
        return;
    }
    if (detour_.empty()) {
        arrive();
    } else {
        nextDetourPoint();
    }
}

void HomeMoveBody::buildDetour(const AgentObject& target) {
    AgentObject* agent = getBody();
    detour_.push_back(waypoint_);
    detouring = 1;
    const float x = target.position.x;
    const float y = target.position.y;
    // One point on each side of the building, in order round it, so neighbours in the array are
    // neighbours on the ground and the index wraps modulo 4.
    const XPoint<float> p[4] = {{x + 1.0f, y + 0.5f}, {x - 0.2f, y + 1.0f}, {x - 1.5f, y - 0.2f}, {x - 0.2f, y - 1.5f}};
    const auto distSq = [](const XPoint<float>& a, const XPoint<float>& b) {
        return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    };
    int32_t t = 0;
    for (int32_t i = 1; i < 4; ++i) {
        if (distSq(p[i], agent->position) < distSq(p[t], agent->position)) t = i;
    }
    const XPoint<float>& before = p[(t + 3) % 4];
    const XPoint<float>& after = p[(t + 1) % 4];
    // The route is built back to front: nearest side, the neighbouring side closer to the goal,
    // then the old waypoint. For a target at (10, 10), a unit at (11.2, 10.2) and a waypoint of
    // (9, 10.5), it is (11, 10.5), (9.8, 11), (9, 10.5).
    detour_.push_front(distSq(before, waypoint_) < distSq(after, waypoint_) ? before : after);
    detour_.push_front(p[t]);
}

void HomeMoveBody::nextDetourPoint() {
    AgentObject* agent = getBody();
    // The detour must not be empty here; walk checks that, and buildDetour has just filled it.
    waypoint_ = detour_.front();
    detour_.pop_front();
    setVelocityTowardWaypoint();
    agent->angle = angleOf(agent->velocity);
}

void HomeMoveBody::arrive() {
    AgentObject* agent = getBody();
    detouring = 0;
    walking = 0;
    wanderTimer = 0.0f;
    // A unit that reaches a hut disappears and goes inactive, so update skips it until a new walk
    // sets active again.
    if (targetIsHut) {
        if (agent->gameObject) agent->gameObject->setVisible(false);
        active = 0;
        faceOnArrival = 0;
    } else if (faceOnArrival) {
        agent->angle = agent->kind == kWorkerKind ? 120.0f : 300.0f;
    }
    if (GameObject* object = agent->gameObject) {
        object->stopAction();
        objectview::playAction(object, objectview::Action::Idle, directionOfAngle(agent->angle), true, 1.0f);
    }
    // Set by goToCell: reaching the cell is the end of this unit.
    if (soldier()->fleeing) {
        active = 0;
        agent->die();
    }
}
