/*
 * Drives a builder's agent: picks its target, sets its velocity and angle, and shows its scene
 * object walking or at work. The thinking behavior made in the constructor gets the target through
 * setTargetCell. headFor sets the angle that showWalk turns into a direction, so it has to run
 * first when the heading changes.
 */
#include "src/world/objects/Worker.h"

#include <cmath>

#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/Facing.h"
#include "src/fight/obj/behaviors/Behavior_WorkerThink.h"
#include "src/world/objects/GameObject.h"

namespace {

// The direction the work plays in: toward the building behind the worker.
constexpr int32_t kWorkDirection = 8;

}  // namespace

Worker::Worker(GameObject* object) : SoldierBase(object) {
    kind = 9;
    side = 2;
    moveKind = 1;
    // The soldier read the record's speed; a worker without one still gets to its site.
    if (!(speed > 0.0f)) speed = 1.0f;
    behavior = new Behavior_WorkerThink(this);
}

Worker::~Worker() = default;

void Worker::update(int32_t state, float seconds) {
    // A worker whose object went stands still.
    if (gameObject) AgentObject::update(state, seconds);
}

void Worker::setTargetCell(int32_t x, int32_t y) {
    const SCellInfo* cell = MapGrid::instance().cellAt(x, y);
    target_ = cell ? cell->agent : nullptr;
    if (!target_) return;
    // Holds the behavior for the length of goTo, even if the member is replaced during the call.
    const kestrel::ref_ptr<Behavior> think = behavior;
    if (auto* worker = dynamic_cast<Behavior_WorkerThink*>(think.get())) worker->goTo(target_.get());
}

void Worker::setTargetAgent(AgentObject* agent) { target_ = agent; }

void Worker::placeView() {
    if (!gameObject) return;
    // A worker at (10.5, 7.5) is drawn at the scene point of cell coordinates (10, 7).
    gameObject->setPositon(cellToScene(position.x - 0.5f, position.y - 0.5f), true);
}

void Worker::showWalk() {
    placeView();
    if (gameObject) gameObject->playAction(&GameObject::PeopleAction::walk(), directionOfAngle(angle), true, 1.0f);
}

void Worker::showWork() {
    placeView();
    if (!gameObject) return;
    gameObject->stopAction();
    gameObject->playAction(&GameObject::PeopleAction::work(), kWorkDirection, true, 1.0f);
}

void Worker::headFor(const XPoint<float>& point) {
    float vx = point.x - position.x;
    float vy = point.y - position.y;
    const float lengthSq = vx * vx + vy * vy;
    // Skips the division when the point is practically reached. From (2, 3) to (5, 7) at speed 2
    // the length is 5, the velocity (1.2, 1.6) and the angle about 53 degrees.
    if (!(lengthSq > -1e-7f && lengthSq < 1e-7f)) {
        const float length = std::sqrt(lengthSq);
        vx /= length;
        vy /= length;
    }
    velocity = {vx * speed, vy * speed};
    angle = static_cast<float>(std::atan2(velocity.y, velocity.x) * 180.0 / 3.14159265358979323846);
}
