/*
 * Plans a worker's walk to an agent and carries it out in steps. Entering looks up a path and sets
 * the first waypoint; each update moves the worker, and on reaching the waypoint takes the next
 * cell until the path is empty. The result is 0 while walking and kFinished at the end, and a
 * target that changes cell sends the walk back through enter.
 */
#include "src/fight/obj/behaviors/Behavior_MoveToAgent.h"

#include <cfloat>
#include <cstdlib>

#include "src/fight/grid/SPFA.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/movement/AxisArrival.h"
#include "src/fight/obj/movement/MoveBodyBase.h"
#include "src/world/objects/Behavior_Build.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/Worker.h"

Behavior_MoveToAgent::Behavior_MoveToAgent(Worker* worker, AgentObject* target) : Behavior(worker, target) {}

Behavior_MoveToAgent::~Behavior_MoveToAgent() = default;

const kestrel::HashString& Behavior_MoveToAgent::name() {
    static const kestrel::HashString name("MoveToAgent");
    return name;
}

Worker* Behavior_MoveToAgent::worker() const { return static_cast<Worker*>(agent_); }

void Behavior_MoveToAgent::stepTo(XPoint<int> cell) {
    Worker* w = worker();
    MoveBodyBase::stepToCell(w->cell, cell, waypoint_, path_.get(), false);
    w->headFor(waypoint_);
}

void Behavior_MoveToAgent::enter() {
    Worker* w = worker();
    path_.reset();
    if (!target_) {
        result_ = kFinished;
        return;
    }
    w->visible = 1;
    if (w->gameObject) w->gameObject->setVisible(true);
    // Remembered so that update can notice the target moving to another cell.
    targetCell_ = target_->cell;
    // The cell in front of the target's footprint (its low-y side).
    const XPoint<float>& p = target_->position;
    const int32_t h = target_->footprint.height;
    // Halves are whole-number divisions. For a target at (10, 10), height 3 gives cell (10, 9) and
    // height 4 gives (11, 8); height 5 has its own case and gives (10, 8), where the general
    // formula would give (11, 8).
    const XPoint<int> d = h == 5 ? XPoint<int>{static_cast<int>(p.x), static_cast<int>(p.y - 2.0f)}
                                 : XPoint<int>{static_cast<int>(p.x + static_cast<float>(h / 2) - 1.0f),
                                               static_cast<int>(p.y - static_cast<float>(h / 2))};
    SpfaCache& cache = SpfaCache::instance();
    // The search is rooted at the destination, so the worker's cell is the one looked up in it,
    // and the path is read from there back to the source.
    const SPFA* search = cache.getGround(d);
    w->updateCell();
    const XPoint<int> start{w->cell.x + w->footprint.width / 2, w->cell.y};
    float cost = 0.0f;
    if (search && search->getCost(start, cost) && cost < FLT_MAX) {
        search->getPathToSource(start, &path_);
        if (path_) cache.shortenPath(*path_);
        waypoint_ = w->position;
        if (path_ && !path_->cells.empty()) {
            XPoint<int> c = path_->cells.front();
            path_->cells.pop_front();
            bool step = true;
            // The path may begin with the cell the worker already stands on. That cell is skipped;
            // if it was the last one, the worker heads for an attack point of the target instead.
            if (c == w->cell) {
                if (path_->cells.empty()) {
                    w->attackPoint(*target_, waypoint_);
                    step = false;
                } else {
                    c = path_->cells.front();
                    path_->cells.pop_front();
                }
            }
            if (step) MoveBodyBase::stepToCell(w->cell, c, waypoint_, path_.get(), false);
        }
        w->headFor(waypoint_);
        result_ = 0;
    } else {
        // Without a finite cost there is no way to walk, so the worker is placed near the target
        // and the behaviour ends at once.
        w->position = Behavior_Build::wanderPoint(p, target_->footprint.width, std::rand());
        w->updateCell();
        result_ = kFinished;
    }
    w->showWalk();
}

int32_t Behavior_MoveToAgent::update(int32_t, float seconds) {
    if (result_ == kFinished) return result_;
    if (!target_) return result_ = kFinished;
    if (!(target_->cell == targetCell_)) {
        enter();
        return result_;
    }
    Worker* w = worker();
    w->position.x += w->velocity.x * seconds;
    w->position.y += w->velocity.y * seconds;
    bool arrived = true;
    // The axes finish separately: one that has arrived stops and snaps to the waypoint while the
    // other keeps moving. The next cell is taken once both have arrived.
    if (arrivedOnAxis(w->velocity.x, w->position.x, waypoint_.x)) {
        w->velocity.x = 0.0f;
        w->position.x = waypoint_.x;
    } else {
        arrived = false;
    }
    if (arrivedOnAxis(w->velocity.y, w->position.y, waypoint_.y)) {
        w->velocity.y = 0.0f;
        w->position.y = waypoint_.y;
    } else {
        arrived = false;
    }
    w->updateCell();
    w->showWalk();
    if (!arrived) return result_;
    if (path_ && !path_->cells.empty()) {
        const XPoint<int> next = path_->cells.front();
        path_->cells.pop_front();
        stepTo(next);
    } else {
        result_ = kFinished;
    }
    return result_;
}
