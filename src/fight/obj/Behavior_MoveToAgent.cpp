/*
 * Moves a worker to a point on its target's low-y side. On entry it picks the waypoint and heads
 * the worker there; each update then advances the position by the velocity until both axes have
 * arrived. The target's cell is remembered, so a target that moves restarts the approach. No
 * passability is checked on the way.
 */
#include "src/fight/obj/Behavior_MoveToAgent.h"

#include "src/fight/obj/AxisArrival.h"
#include "src/world/GameObject.h"
#include "src/world/Worker.h"

Behavior_MoveToAgent::Behavior_MoveToAgent(Worker* worker, AgentObject* target) : Behavior(worker, target) {}

Behavior_MoveToAgent::~Behavior_MoveToAgent() = default;

const kestrel::HashString& Behavior_MoveToAgent::name() {
    static const kestrel::HashString name("MoveToAgent");
    return name;
}

Worker* Behavior_MoveToAgent::worker() const { return static_cast<Worker*>(agent_); }

void Behavior_MoveToAgent::enter() {
    Worker* w = worker();
    if (!target_) {
        result_ = kFinished;
        return;
    }
    w->visible = 1;
    if (w->gameObject) w->gameObject->setVisible(true);
    targetCell_ = target_->cell;
    // The cell in front of the target's footprint (its low-y side), as a point.
    const XPoint<float>& p = target_->position;
    // Integer halving: height 3 centred on (11.5, 11.5) gives cell (11, 10) and waypoint (11.5,
    // 10.5). Height 5 differs only in the column: centred on 12.5 it takes 12, where the general
    // formula would give 13.
    const int32_t h = target_->footprint.height;
    const XPoint<int> d = h == 5 ? XPoint<int>{static_cast<int>(p.x), static_cast<int>(p.y - 2.0f)}
                                 : XPoint<int>{static_cast<int>(p.x + static_cast<float>(h / 2) - 1.0f),
                                               static_cast<int>(p.y - static_cast<float>(h / 2))};
    waypoint_ = {static_cast<float>(d.x) + 0.5f, static_cast<float>(d.y) + 0.5f};
    w->headFor(waypoint_);
    result_ = 0;
    // A worker already at the waypoint finishes without waiting for an update. The test reads the
    // velocity, so it has to follow headFor.
    if (arrivedOnAxis(w->velocity.x, w->position.x, waypoint_.x) &&
        arrivedOnAxis(w->velocity.y, w->position.y, waypoint_.y)) {
        w->position = waypoint_;
        w->updateCell();
        result_ = kFinished;
    }
    w->showWalk();
}

int32_t Behavior_MoveToAgent::update(int32_t, float seconds) {
    // Once finished, updates change nothing until enter resets the result.
    if (result_ == kFinished) return result_;
    if (!target_) return result_ = kFinished;
    // The approach starts over from the worker's present position, and this tick's time is not
    // used for walking.
    if (!(target_->cell == targetCell_)) {
        enter();
        return result_;
    }
    Worker* w = worker();
    w->position.x += w->velocity.x * seconds;
    w->position.y += w->velocity.y * seconds;
    bool arrived = true;
    // Each axis stops and snaps by itself, so the worker may go on along the other one alone; the
    // behavior finishes in a tick where both tests pass.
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
    // Runs after the snapping, so that the cell matches the corrected position.
    w->updateCell();
    w->showWalk();
    if (arrived) result_ = kFinished;
    return result_;
}
