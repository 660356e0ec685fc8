#pragma once

#include <cstdint>
#include <deque>

#include "src/fight/grid/Path.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/movement/MoveBodyBase.h"

class SoldierBase;

// The body of the home scene's walkers: villagers strolling between buildings and
// resting in the town hall, units walking to a building or a cell (some vanish on
// arrival), farmers running home when the base is attacked. It walks cached ground
// paths with the shared cell step, wanders at random intervals, steps round a building
// it comes too close to without a path, and faces and animates the agent. Its random
// choices draw from the platform's rand(): home movement is never replayed.
class HomeMoveBody : public MoveBodyBase {
public:
    explicit HomeMoveBody(SoldierBase* soldier);
    ~HomeMoveBody() override;

    // Home walkers aim at nothing: a building they walk to is no target of fire.
    void onTargetChanged() override;
    void update(int32_t state, float dt) override;

    // The agent on cell (x, y) becomes the target: mode 0 places the unit in it at
    // once; otherwise a walker walks there by path and a flyer flies straight to a
    // random point of it. An empty cell changes nothing.
    void goToAgent(int32_t x, int32_t y, int32_t mode);
    // Sends the unit to cell (x, y), where it vanishes. A walker whose cell the
    // destination cannot reach stays where it is.
    void goToCell(int32_t x, int32_t y);
    // Walks by path to the agent on cell (x, y); `faceOnArrival` turns it to a fixed
    // facing there. A cell it cannot reach from where it stands puts it beside the
    // target at once.
    void walkToAgent(int32_t x, int32_t y, bool faceOnArrival);
    // A villager's stroll to a random building, or home to the town hall once its
    // trips are done. Nothing to walk to leaves it idle.
    void patrol();
    // Heads straight for the point (no path).
    void walkStraightTo(const XPoint<float>& point);

    // A new process starts the spread of units sent to one cell at its first entry.
    static void restartRing();
    // The spread offset of the ring's entry `index` (0..23).
    static XPoint<int> ringOffset(int32_t index);

    uint8_t detouring = 0;
    uint8_t walking = 0;
    uint8_t faceOnArrival = 1;
    // A villager inside the town hall.
    uint8_t resting = 0;
    uint8_t targetIsHut = 0;
    // Strolls left before the villager goes home; -1 while it goes home.
    int32_t tripsLeft = 4;
    // Seconds since the last arrival.
    float wanderTimer = 0.0f;
    float wanderPeriod = 2.0f;
    // Seconds left inside the town hall.
    float restCountdown = 16.0f;

    const Path* path() const { return path_.get(); }
    // The cell the last walk by path was planned to.
    const XPoint<int>& destination() const { return destination_; }
    const XPoint<float>& waypoint() const { return waypoint_; }
    const std::deque<XPoint<float>>& detourPoints() const { return detour_; }

private:
    SoldierBase* soldier() const;
    void startWalk();
    void pickPointIn(const AgentObject& target);
    void placeIn(int32_t x, int32_t y);
    void placeBeside(const AgentObject& target);
    // The first waypoint of a fresh path: its first cell, skipping the unit's own.
    void firstWaypoint(const AgentObject* target);
    void walk(int32_t state, float dt);
    void buildDetour(const AgentObject& target);
    // The next waypoint of the detour, headed for.
    void nextDetourPoint();
    void arrive();
    void setVelocityTowardWaypoint();

    PathPtr path_;
    XPoint<int> destination_{0, 0};
    XPoint<float> waypoint_;
    std::deque<XPoint<float>> detour_;
};
