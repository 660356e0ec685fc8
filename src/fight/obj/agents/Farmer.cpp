#include "src/fight/obj/agents/Farmer.h"

#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/obj/movement/HomeMoveBody.h"
#include "src/world/objects/GameObject.h"

Farmer::Farmer(GameObject* object) : SoldierBase(object) {
    kind = 9;
    side = 2;
    speed = 1.0f;
}

Farmer::~Farmer() = default;

void Farmer::update(int32_t state, float) {
    const bool fresh = !moveBody;
    HomeMoveBody* body = homeMoveBody();
    const kestrel::ref_ptr<MoveBodyBase> keep = body;
    if (fresh) body->active = 1;
    if (fled || state != FightModel::kStateRunning) return;
    fled = 1;
    if (body->resting) return;  // already inside, its rest waiting for the battle's end
    // It stops wandering for good: below 0 trips it neither strolls nor goes in to rest,
    // it keeps to the town hall's door (a count of 0 would take it in, and the end of
    // that rest would send it strolling again).
    body->tripsLeft = -1;
    AgentObject* hall = AgentRegistry::instance().townHall();
    if (!hall) {
        // Nowhere to run to: it stays where it is.
        body->walking = 0;
        velocity = {0.0f, 0.0f};
        body->faceIdle();
        return;
    }
    speed = 4.0f;
    walkTo(hall->cell.x + 1, hall->cell.y, 1);
}

void Farmer::walkTo(int32_t x, int32_t y, int32_t flag) {
    HomeMoveBody* body = homeMoveBody();
    const kestrel::ref_ptr<MoveBodyBase> keep = body;
    body->walkToAgent(x, y, flag != 0);
    visible = 1;
    if (gameObject) gameObject->setVisible(true);
    body->active = 1;
}
