/*
 * Keeps a worker busy at its building by alternating between working on the spot and walking to a
 * new point along the front edge. While standing, elapsed_ counts up to wait_. Then update() picks
 * a point with wanderPoint(), heads there and sets moving_, which routes the following updates
 * through the walking branch until both axes have arrived. enter() must run first, because it
 * records the building's cell that buildingStillWorked() compares on each update.
 */
#include "src/world/objects/Behavior_Build.h"

#include <cstdlib>

#include "Kestrel/src/common/MathUtil.h"
#include "src/fight/FightModel.h"
#include "src/fight/obj/movement/AxisArrival.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/Worker.h"

Behavior_Build::Behavior_Build(Worker* worker, AgentObject* building) : Behavior(worker, building) { result_ = 0; }

Behavior_Build::~Behavior_Build() = default;

const kestrel::HashString& Behavior_Build::name() {
    static const kestrel::HashString build("Build");
    return build;
}

Worker* Behavior_Build::worker() const { return static_cast<Worker*>(agent_); }

// Size 5 is drawn as if it were 2. For size 3 and r = 1073741824 the scaled draw is 50000, and
// 50000 % 3 = 2, so x is position.x + 2 - 1.5 and y is position.y - 1.5. Size 0 skips the modulo,
// which would divide by zero.
XPoint<float> Behavior_Build::wanderPoint(const XPoint<float>& position, int32_t size, int r) {
    const int32_t c = size == 5 ? 2 : size;
    int32_t k = 0;
    if (c != -1) {
        const auto drawn = static_cast<int32_t>(static_cast<double>(r) * 4.656613e-10 * 100000.0);
        k = c == 0 ? drawn : drawn % c;
    }
    const float x = position.x + static_cast<float>(k) - static_cast<float>(c) * 0.5f;
    const float y = c == 2 ? position.y - 1.3f : position.y - static_cast<float>(c) * 0.5f;
    return {x, y};
}

void Behavior_Build::enter() {
    if (target_) cell_ = target_->cell;
    Worker* w = worker();
    if (w->gameObject) {
        w->gameObject->setVisible(true);
        w->showWork();
    }
    w->visible = 1;
}

// Without a target buildingStillWorked() answers false, so a later update() finishes at once.
void Behavior_Build::exit() { target_ = nullptr; }

bool Behavior_Build::buildingStillWorked() const {
    const GameObject* building = target_ ? target_->gameObject : nullptr;
    if (!building) return false;
    const uint32_t status = building->getStatus();
    const bool worked = status == STATUS_BUILDING || status == STATUS_UPGRADE || status == STATUS_REMOVING;
    return worked && target_->cell == cell_;
}

int32_t Behavior_Build::update(int32_t state, float seconds) {
    if (state == FightModel::kStateRunning || !buildingStillWorked()) {
        result_ = kFinished;
        return result_;
    }
    Worker* w = worker();
    if (moving_) {
        w->position.x += w->velocity.x * seconds;
        w->position.y += w->velocity.y * seconds;
        // Each axis stops by itself, so the worker may finish x and go on along y alone.
        if (arrivedOnAxis(w->velocity.x, w->position.x, point_.x)) {
            w->velocity.x = 0.0f;
            w->position.x = point_.x;
        }
        if (arrivedOnAxis(w->velocity.y, w->position.y, point_.y)) {
            w->velocity.y = 0.0f;
            w->position.y = point_.y;
        }
        w->updateCell();
        w->showWalk();
        // The product is negative while the worker still approaches the point on that axis, and
        // zero once the axis has been snapped. Both must reach zero or more before the walk ends.
        if (w->velocity.x * (w->position.x - point_.x) >= 0.0f && w->velocity.y * (w->position.y - point_.y) >= 0.0f) {
            w->headFor(point_);
            moving_ = false;
            w->showWork();
        }
        return result_;
    }
    elapsed_ += seconds;
    // Walking returns earlier, so the wait counts standing time alone. target_ is not null here,
    // as buildingStillWorked() has just passed.
    if (elapsed_ >= wait_) {
        point_ = wanderPoint(target_->position, target_->footprint.width, std::rand());
        wait_ = kestrel::randomFloat(kMinWait, kMaxWait);
        elapsed_ = 0.0f;
        w->headFor(point_);
        moving_ = true;
    }
    return result_;
}
