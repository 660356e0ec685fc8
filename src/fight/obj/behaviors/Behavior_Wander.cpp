/*
 * Keeps an agent strolling by driving one reused walking child. Entering places the agent on a
 * random cell and starts a walk; each update then advances that walk, counts down a pause or picks
 * what follows a finished walk. The child's result of 0 means it is still walking, and only after
 * that does the pause flag matter. result_ stays 0 from enter until exit sets it to 1.
 */
#include "src/fight/obj/behaviors/Behavior_Wander.h"

#include "Kestrel/src/common/MathUtil.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/Facing.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/behaviors/Behavior_MoveToPosition.h"
#include "src/world/objects/GameObject.h"

Behavior_Wander::Behavior_Wander(AgentObject* agent)
    : Behavior(agent, nullptr), child_(new Behavior_MoveToPosition(agent)) {}

Behavior_Wander::~Behavior_Wander() = default;

const kestrel::HashString& Behavior_Wander::name() {
    static const kestrel::HashString name("Wander");
    return name;
}

Behavior_MoveToPosition* Behavior_Wander::child() const { return static_cast<Behavior_MoveToPosition*>(child_.get()); }

XPoint<int> Behavior_Wander::pickCell() {
    const int32_t x = kestrel::randomInt(0, 39);
    const int32_t y = kestrel::randomInt(0, 39);
    const SCellInfo* cell = MapGrid::instance().cellAt(x, y);
    if (const AgentObject* occupant = cell ? cell->agent.get() : nullptr) {
        const int32_t h = occupant->footprint.height;
        // The halves are whole numbers: an occupant at cell (10, 20) with height 3 gives (11, 19).
        return {occupant->cell.x + h / 2, occupant->cell.y - h / 2};
    }
    return {x, y};
}

void Behavior_Wander::nextLeg() {
    const kestrel::ref_ptr<Behavior> walk = child_;
    // The walk reads its destination on entering, so this comes first.
    child()->destination = pickCell();
    walk->enter();
}

void Behavior_Wander::enter() {
    result_ = 0;
    pausing_ = 0;
    agent_->visible = 1;
    if (agent_->gameObject) agent_->gameObject->setVisible(true);
    const XPoint<int> start = pickCell();
    // The half puts the agent in the middle of the cell: x 7 becomes 7.5.
    agent_->position = {static_cast<float>(start.x) + 0.5f, static_cast<float>(start.y) + 0.5f};
    agent_->updateCell();
    nextLeg();
}

void Behavior_Wander::exit() {
    agent_->visible = 0;
    if (agent_->gameObject) agent_->gameObject->setVisible(false);
    result_ = 1;
}

int32_t Behavior_Wander::update(int32_t state, float seconds) {
    if (result_ != 0) return result_;
    const kestrel::ref_ptr<Behavior> walk = child_;
    if (walk->result() == 0) {
        walk->update(state, seconds);
    } else if (pausing_) {
        pauseLeft_ -= seconds;
        if (pauseLeft_ < 0.0f) {
            pausing_ = 0;
            nextLeg();
        }
    } else if (kestrel::randomInt(0, 6) > 1) {
        // Draws of 2 to 6 walk on at once; 0 and 1 fall to the pause below.
        nextLeg();
    } else {
        pauseLeft_ = kestrel::randomFloat(3.0f, 5.0f);
        pausing_ = 1;
        objectview::playAction(agent_->gameObject, objectview::Action::Idle, directionOfAngle(agent_->angle), true,
                               1.0f);
    }
    return result_;
}
