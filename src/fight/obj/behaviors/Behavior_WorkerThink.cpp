/*
 * Runs a worker's errand as a chain of children: a walk to the target, a build if that target is
 * no hut, a walk home, then hiding. goTo starts a walk, and update ticks the child and chooses the
 * next link when it returns 2 or 3. After a walk it is the worker's target agent, not the walk,
 * that decides what comes next, so the two have to be set together.
 */
#include "src/fight/obj/behaviors/Behavior_WorkerThink.h"

#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/fight/obj/behaviors/Behavior_MoveToAgent.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/Behavior_Build.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/Worker.h"

namespace {

bool isHut(const AgentObject* agent) { return agent && agent->classKey() == DataKeys::WorkerHut; }

}  // namespace

Behavior_WorkerThink::Behavior_WorkerThink(Worker* worker) : Behavior(worker, nullptr) {}

Behavior_WorkerThink::~Behavior_WorkerThink() = default;

const kestrel::HashString& Behavior_WorkerThink::name() {
    static const kestrel::HashString name("WorkerThink");
    return name;
}

Worker* Behavior_WorkerThink::worker() const { return static_cast<Worker*>(agent_); }

AgentObject* Behavior_WorkerThink::hutAgent() const {
    const GameObject* self = worker()->gameObject;
    const GameObject* hut = self ? GameWorld::instance().buildingById(self->userData()) : nullptr;
    return hut && hut->objInfo() == DataKeys::WorkerHut ? hut->agent() : nullptr;
}

void Behavior_WorkerThink::dropChild() {
    // The slot is emptied before exit runs, so a call back into this behaviour finds no child to
    // drop twice.
    const kestrel::ref_ptr<Behavior> child = std::move(child_);
    if (child) child->exit();
}

void Behavior_WorkerThink::goTo(AgentObject* target) {
    dropChild();
    if (!target) return;
    walkTarget_ = target->cell;
    const kestrel::ref_ptr<Behavior> walk = new Behavior_MoveToAgent(worker(), target);
    child_ = walk;
    walk->enter();
}

void Behavior_WorkerThink::setTarget(Behavior* child) { child_ = child; }

int32_t Behavior_WorkerThink::update(int32_t state, float seconds) {
    Worker* w = worker();
    if (state == FightModel::kStateRunning) {
        // A battle: the worker drops its work and heads home, once.
        AgentObject* hut = hutAgent();
        // Without this test the walk home would be started afresh on every tick of the battle.
        const bool walkingHome = hut && child_ && child_->getName() == Behavior_MoveToAgent::name() &&
                                 child_->target() == hut;
        if (!walkingHome) {
            dropChild();
            // A worker at rest has no target agent, so a battle does not call it out.
            if (hut && w->targetAgent()) {
                w->setTargetAgent(hut);
                goTo(hut);
            }
        }
    }
    // Held for the call: the child may end the worker's target or replace itself.
    const kestrel::ref_ptr<Behavior> child = child_;
    if (!child) return result_;
    const int32_t r = child->update(state, seconds);
    if (r != 2 && r != 3) return result_;
    // The child was replaced during its own update; the new one must be neither exited nor cleared
    // here.
    if (child_ != child) return result_;
    child->exit();
    child_ = nullptr;
    if (child->getName() == Behavior_Build::name()) {
        // The work ended: home.
        if (AgentObject* hut = hutAgent()) {
            // The target is set before the walk, whose end reads it to tell the hut from a
            // building.
            w->setTargetAgent(hut);
            goTo(hut);
        }
        return result_;
    }
    // A walk ended.
    AgentObject* target = w->targetAgent();
    if (target && !isHut(target)) {
        const kestrel::ref_ptr<Behavior> build = new Behavior_Build(w, target);
        child_ = build;
        build->enter();
        return result_;
    }
    // Home: the worker rests out of sight, where no search finds it.
    w->visible = 0;
    if (w->gameObject) w->gameObject->setVisible(false);
    // With no target left, the worker counts as resting until it is given another.
    w->setTargetAgent(nullptr);
    return result_;
}
