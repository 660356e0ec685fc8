/*
 * Walks an agent to the destination cell in legs that are measured by time. Entering looks up a
 * path and starts the first leg; update counts the leg's time down, moves the agent, and starts
 * the next leg or finishes when the time is used up. The destination has to be set before enter,
 * which reads it for the search.
 */
#include "src/fight/obj/behaviors/Behavior_MoveToPosition.h"

#include <cfloat>
#include <cmath>

#include "src/fight/grid/MapTransforms.h"
#include "src/fight/grid/SPFA.h"
#include "src/fight/grid/SpfaCache.h"
#include "src/fight/obj/Facing.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/movement/MoveBodyBase.h"
#include "src/world/objects/GameObject.h"

Behavior_MoveToPosition::Behavior_MoveToPosition(AgentObject* agent) : Behavior(agent, nullptr) {}

Behavior_MoveToPosition::~Behavior_MoveToPosition() = default;

const kestrel::HashString& Behavior_MoveToPosition::name() {
    static const kestrel::HashString name("MoveToPosition");
    return name;
}

void Behavior_MoveToPosition::showWalk(AgentObject* agent) {
    GameObject* object = agent->gameObject;
    if (!object) return;
    // Cell centres lie at half coordinates, so the half is taken off before conversion: position
    // 7.5 becomes cell coordinate 7.
    object->setPositon(cellToScene(agent->position.x - 0.5f, agent->position.y - 0.5f), true);
    objectview::playAction(object, objectview::Action::Walk, directionOfAngle(agent->angle), true, agent->speed);
}

void Behavior_MoveToPosition::headForWaypoint() {
    AgentObject* a = agent_;
    velocity_ = {waypoint_.x - a->position.x, waypoint_.y - a->position.y};
    // The length is needed before velocity_ is rescaled, since it gives the leg's duration: an
    // offset of (3, 4) is 5 long and takes 2.5 seconds at speed 2.
    const float length = std::sqrt(velocity_.x * velocity_.x + velocity_.y * velocity_.y);
    // A villager without a speed steps straight onto the waypoint.
    legTime_ = a->speed > 0.0f ? length / a->speed : 0.0f;
    velocity_ = MoveBodyBase::scaledTo(velocity_, a->speed);
    a->angle = std::atan2(velocity_.y, velocity_.x) * 180.0f / 3.1415927f;
}

void Behavior_MoveToPosition::startLeg(XPoint<int> cell) {
    waypoint_ = agent_->position;
    MoveBodyBase::stepToCell(agent_->cell, cell, waypoint_, path_.get(), false);
    headForWaypoint();
}

void Behavior_MoveToPosition::enter() {
    AgentObject* a = agent_;
    a->visible = 1;
    if (a->gameObject) a->gameObject->setVisible(true);
    SpfaCache& cache = SpfaCache::instance();
    const SPFA& search = *cache.getGround(destination);
    a->updateCell();
    legTime_ = 0.0f;
    velocity_ = {0.0f, 0.0f};
    float cost = 0.0f;
    path_.reset();
    if (search.getCost(a->cell, cost) && cost < FLT_MAX) {
        search.getPathToSource(a->cell, &path_);
        if (path_) cache.shortenPath(*path_);
        waypoint_ = a->position;
        if (path_ && !path_->cells.empty()) {
            XPoint<int> c = path_->cells.front();
            path_->cells.pop_front();
            bool step = true;
            if (c == a->cell) {
                if (path_->cells.empty()) {
                    // The agent is already on the last cell, so the waypoint stays at its own
                    // position. The leg has length 0 and the first update finishes the walk.
                    step = false;
                } else {
                    c = path_->cells.front();
                    path_->cells.pop_front();
                }
            }
            if (step) MoveBodyBase::stepToCell(a->cell, c, waypoint_, path_.get(), false);
        }
        headForWaypoint();
        result_ = 0;
    } else {
        // An unreachable destination is not walked to: the agent is put on the cell's centre,
        // (7.5, 3.5) for cell (7, 3), and the behaviour ends.
        a->position = {static_cast<float>(destination.x) + 0.5f, static_cast<float>(destination.y) + 0.5f};
        a->updateCell();
        result_ = kFinished;
    }
    showWalk(a);
}

int32_t Behavior_MoveToPosition::update(int32_t, float seconds) {
    if (result_ == kFinished) return result_;
    AgentObject* a = agent_;
    legTime_ -= seconds;
    // A leg of 0.25 seconds with ticks of 0.1 moves at 0.15 and 0.05 left, then snaps onto the
    // waypoint. The overrun of 0.05 is dropped, not carried into the next leg.
    if (legTime_ > 0.0f) {
        a->position.x += velocity_.x * seconds;
        a->position.y += velocity_.y * seconds;
    } else {
        legTime_ = 0.0f;
        a->position = waypoint_;
    }
    a->updateCell();
    showWalk(a);
    // Less than a millisecond left counts as arrived, which avoids spending a tick on a tiny
    // remainder. The next leg is measured from the agent's actual position.
    if (legTime_ >= 0.001f) return result_;
    velocity_ = {0.0f, 0.0f};
    legTime_ = 0.0f;
    if (!path_ || path_->cells.empty()) {
        result_ = kFinished;
        return result_;
    }
    XPoint<int> next = path_->cells.front();
    path_->cells.pop_front();
    startLeg(next);
    return result_;
}
