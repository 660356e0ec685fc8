/*
 * Runs a villager on its wander behaviour until walkTo replaces that with a home move body. From
 * then on update and switchBehavior find no behaviour and do nothing.
 */
#include "src/fight/obj/agents/People.h"

#include "src/fight/obj/behaviors/Behavior_Wander.h"
#include "src/fight/obj/movement/HomeMoveBody.h"
#include "src/world/objects/GameObject.h"

People::People(GameObject* object) : SoldierBase(object) {
    // Overrides the kind 1 set by the base constructor, so range tests do not treat the villager
    // as a unit.
    kind = 9;
    side = 2;
    behavior = new Behavior_Wander(this);
}

People::~People() = default;

void People::update(int32_t state, float dt) {
    // Held because walkTo may clear behavior while it is still running.
    const kestrel::ref_ptr<Behavior> running = behavior;
    if (running) running->update(state, dt);
}

void People::switchBehavior(bool on) {
    const kestrel::ref_ptr<Behavior> running = behavior;
    if (!running) return;
    if (on) {
        running->enter();
    } else {
        running->exit();
    }
}

void People::walkTo(int32_t x, int32_t y, int32_t flag) {
    // The stroll would take the villager elsewhere; it stays shown for its run, by path.
    behavior = nullptr;
    HomeMoveBody* body = homeMoveBody();
    const kestrel::ref_ptr<MoveBodyBase> keep = body;
    body->walkToAgent(x, y, flag != 0);
    visible = 1;
    if (gameObject) gameObject->setVisible(true);
    body->active = 1;
}
