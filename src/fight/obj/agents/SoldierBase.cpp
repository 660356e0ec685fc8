/*
 * Gives a unit its record values and manages the one move body it has at a time: a home body for
 * walks about the base, or a healer, ground or air body for battle. activate starts the body and
 * makes or swaps it when needed, deactivate pauses it, and the walking calls switch to a home body
 * first. Whoever sets a body going also sets its active flag, since creation here does not.
 */
#include "src/fight/obj/agents/SoldierBase.h"

#include <algorithm>

#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/agents/NannyBase.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/movement/AirmanMoveBody.h"
#include "src/fight/obj/movement/ArmyMoveBody.h"
#include "src/fight/obj/movement/HomeMoveBody.h"
#include "src/fight/obj/movement/MoveBodyGroups.h"
#include "src/fight/obj/movement/NannyMoveBody.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/GameObject.h"

SoldierBase::SoldierBase(GameObject* object) : AgentObject(object) {
    using namespace record;
    kind = 1;
    const IDatabaseObject* record = object ? object->database() : nullptr;
    const int32_t level = object ? object->level() : 0;
    maxHp = toInt(record, DataKeys::HitPoint, level);
    hp = static_cast<float>(maxHp);
    // Speed is read at level 0 whatever the unit's level, while hit points follow the level.
    speed = toFloat(record, DataKeys::Speed, 0) * MapGrid::instance().cellSize();
    soldierType = toInt(record, DataKeys::SoldierType, 0);
    housingSpace = toInt(record, DataKeys::HousingSpace, 0);
    // Ground units walk the home scene when sent (1); flyers (2) stay where they are put.
    moveKind = soldierType;
    isAirShip = classKey() == DataKeys::AirShip ? 1 : 0;
    // Made last, when the fields above are filled; constructors of derived classes have not run
    // yet and may still change them, as kind does for villagers.
    targetingSystem = std::make_unique<TargetingSystem>(this);
}

SoldierBase::~SoldierBase() = default;

void SoldierBase::createMoveBody() {
    if (MoveBodyBase* old = moveBody) {
        // The old body leaves its group, which held it; it clears this pointer as it
        // goes, unless something still runs it.
        old->active = 0;
        moveBody = nullptr;
        // The group may hold the last reference, so old must not be touched after this call.
        MoveBodyGroups::remove(old->kind(), old);
    }
    MoveBodyBase* body = nullptr;
    // Both tests must pass: an Oracle agent that is not a NannyBase gets a body by its soldierType
    // instead.
    auto* healer = classKey() == DataKeys::Oracle ? dynamic_cast<NannyBase*>(this) : nullptr;
    if (healer) {
        body = MoveBodyBase::create<NannyMoveBody>(healer);
    } else if (soldierType == 1) {
        body = MoveBodyBase::create<ArmyMoveBody>(this);
    } else {
        // Takes every soldierType other than 1, including 0.
        body = MoveBodyBase::create<AirmanMoveBody>(this);
    }
    moveBody = body;
    // The new body waits until activate switches it on.
    body->active = 0;
}

void SoldierBase::activate(int32_t state) {
    hold = 0;
    // Outside a running battle an existing home body is kept and simply started again.
    visible = 1;
    // A unit that walked the home scene fights with a battle body.
    if (!moveBody || (state == FightModel::kStateRunning && moveBody->kind() == MoveBodyGroups::Kind::Home)) {
        createMoveBody();
    }
    if (MoveBodyBase* body = moveBody) {
        const kestrel::ref_ptr<MoveBodyBase> keep = body;
        body->active = 1;
        body->start();
    }
}

void SoldierBase::update(int32_t state, float dt) {
    // An air ship gets no targeting, body or behaviour step from here.
    if (isAirShip) return;
    const kestrel::ref_ptr<AgentObject> keep = getRefCount() > 0 ? this : nullptr;
    if (state == FightModel::kStateRunning) {
        // In a running battle only the targeting system is stepped here; the body's update is
        // called in the other states.
        if (targetingSystem) targetingSystem->update(dt);
    } else if (MoveBodyBase* body = moveBody; body && body->kind() != MoveBodyGroups::Kind::Home) {
        // A home body is stepped by its group, once a tick.
        const kestrel::ref_ptr<MoveBodyBase> keepBody = body;
        body->update(state, dt);
    }
    AgentObject::update(state, dt);
}

// Returns the present home body with its state intact, or replaces a battle body. The kind test is
// what makes the unchecked cast valid.
HomeMoveBody* SoldierBase::homeMoveBody() {
    if (moveBody && moveBody->kind() == MoveBodyGroups::Kind::Home) return static_cast<HomeMoveBody*>(moveBody);
    if (MoveBodyBase* old = moveBody) {
        old->active = 0;
        moveBody = nullptr;
        MoveBodyGroups::remove(old->kind(), old);
    }
    HomeMoveBody* body = MoveBodyBase::create<HomeMoveBody>(this);
    moveBody = body;
    return body;
}

void SoldierBase::moveToAgent(int32_t x, int32_t y, int32_t mode) {
    HomeMoveBody* body = homeMoveBody();
    // Keeps the body alive through the call, so active can still be written if the unit drops it
    // meanwhile.
    const kestrel::ref_ptr<MoveBodyBase> keep = body;
    body->goToAgent(x, y, mode);
    body->active = 1;
}

void SoldierBase::moveToPosition(int32_t x, int32_t y) {
    HomeMoveBody* body = homeMoveBody();
    const kestrel::ref_ptr<MoveBodyBase> keep = body;
    body->goToCell(x, y);
    body->active = 1;
}

void SoldierBase::walkTo(int32_t x, int32_t y, int32_t mode) { moveToAgent(x, y, mode); }

// The body is kept rather than removed, so activate can carry on with it.
void SoldierBase::deactivate() {
    hold = 1;
    if (moveBody) moveBody->active = 0;
}

// The qualified call runs this class's deactivate even where a subclass overrides it.
void SoldierBase::halt() { SoldierBase::deactivate(); }

void SoldierBase::addTrapKey(int32_t key) {
    // Each key is stored once, so adding it again changes nothing.
    if (!hasTrapKey(key)) trapKeys.push_back(key);
}

bool SoldierBase::hasTrapKey(int32_t key) const {
    return std::find(trapKeys.begin(), trapKeys.end(), key) != trapKeys.end();
}

// Answers 0 for null and for agents that are not soldiers, since dynamic_cast gives null for both.
int32_t soldierTypeOf(const AgentObject* agent) {
    const auto* soldier = dynamic_cast<const SoldierBase*>(agent);
    return soldier ? soldier->soldierType : 0;
}

SoldierBase* asSoldier(AgentObject* agent) { return dynamic_cast<SoldierBase*>(agent); }
