#pragma once

#include <cstdint>
#include <vector>

#include "src/fight/obj/agents/AgentObject.h"

class HomeMoveBody;
class MoveBodyBase;

// The agent of everything that walks or flies: the troops of a battle and the people
// of the home scene. It adds the move body that steers it, the record values every
// unit needs and the small state that traps, buffs and the battle video read.
//
// A battle unit is made held (hold 1). On its first update in a running battle its
// targeting system either fires at a target in reach or, finding none, activates it,
// which makes its move body and starts it; the body stops it at its target.
class SoldierBase : public AgentObject {
public:
    explicit SoldierBase(GameObject* object);
    ~SoldierBase() override;

    // Clears hold and shows the unit; makes the move body when there is none, then
    // (re)starts it.
    void activate(int32_t state) override;
    // In a running battle the targeting system; in other states the move body; then
    // the behaviour. An air ship does nothing.
    void update(int32_t state, float dt) override;
    // Stops the unit: hold set, the move body inactive.
    virtual void deactivate();
    // The same as deactivate.
    virtual void halt();

    // Drops the current move body and makes the battle body of the unit's kind
    // (healer, ground or flying), inactive.
    void createMoveBody();
    // Home-scene walking orders, through the unit's home body (made on the first one):
    // to the agent on the cell (mode 0 places the unit there at once), or to the cell,
    // where the unit vanishes.
    void moveToAgent(int32_t x, int32_t y, int32_t mode);
    void moveToPosition(int32_t x, int32_t y);
    // The world's walking order: to the agent on the cell.
    void walkTo(int32_t x, int32_t y, int32_t mode) override;
    void addTrapKey(int32_t key);
    bool hasTrapKey(int32_t key) const;

    // The body that moves the unit, or null. The body's group owns it; the body
    // clears this when it goes, so the unit and its body never keep each other alive.
    MoveBodyBase* moveBody = nullptr;
    // The serial numbers of the traps the unit has set off, each once.
    std::vector<int32_t> trapKeys;
    // 1 ground unit, 2 flying unit.
    int32_t soldierType = 0;
    int32_t housingSpace = 0;
    // The key the unit's drop is recorded under in the battle video.
    int32_t videoKey = 0;
    // The unit stands on a moat cell.
    uint8_t onMoat = 0;
    // Sent away: the unit dies when its walk arrives.
    uint8_t fleeing = 0;
    uint8_t isAirShip = 0;
    // The ground body searches the air grid instead.
    uint8_t airPath = 0;

protected:
    // The unit's home body, made (in place of a battle body) when it has none.
    HomeMoveBody* homeMoveBody();
};

// A unit's soldier type (1 ground, 2 flying); 0 for an agent that is no soldier.
int32_t soldierTypeOf(const AgentObject* agent);
// The agent as a soldier, or null.
SoldierBase* asSoldier(AgentObject* agent);
