#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/MemoryNodeMgr.h"
#include "src/fight/obj/movement/MoveBodyGroups.h"

class AgentList;
class AgentObject;
struct Path;

// What steers a walking or flying unit: chooses where to go and turns the next cell
// of its path into a point to walk to. A body joins the group of its kind when made
// and is run with it every fight tick; bodies come from the move bodies' block pool,
// so make them with create().
class MoveBodyBase : public virtual kestrel::IBase {
public:
    template <typename T, typename... Args>
        requires FitsPoolBlock<T, MemoryNodeMgr::kMoveBodyBlockBytes>
    static T* create(Args&&... args) {
        return new T(std::forward<Args>(args)...);
    }

    MoveBodyBase(AgentObject* body, MoveBodyGroups::Kind kind);
    ~MoveBodyBase() override;

    static void operator delete(void* block);

    // `state` is the fight state, `dt` the tick in seconds. Nothing while not active.
    virtual void update(int32_t state, float dt);
    // Chooses a target and a route.
    virtual void start();
    // Takes the new target (letting go of the old one), then tells onTargetChanged,
    // whether or not the target changed.
    virtual void setTarget(AgentObject* agent);
    // Hands the target to the agent's targeting system.
    virtual void onTargetChanged();
    // Lets the target go and shows the idle pose.
    virtual void clearTarget();

    AgentObject* getBody() const { return body_.get(); }
    AgentObject* getTarget() const { return target_.get(); }
    MoveBodyGroups::Kind kind() const { return kind_; }

    // Turns a step from one cell to the next into the point to walk to (`waypoint`,
    // cell coordinates; the caller has set it to the unit's position).
    // - A step over more than one cell (a shortened path) moves the waypoint by the
    //   difference of the two cells, keeping its offset inside the cell.
    // - Out of a cell the unit must go round (a two-cell-wide footprint or a blocked
    //   cell without a border), a diagonal step turns into two straight ones: `to`
    //   goes back to the front of the path and the nearer open corner comes first.
    // - Otherwise the waypoint is the centre of `to`, held out of a building's solid
    //   box by its border, with an attacker's jitter along the border during a
    //   battle, and spread a little at the path's end. Only attackers draw from the
    //   battle's random sequence, one number per step.
    void stepToCell(const XPoint<int>& from, XPoint<int>& to, XPoint<float>& waypoint, Path* path);
    // The same step for any walker; only one that `draws` takes a number of the
    // battle's random sequence (the home scene's walkers take none).
    static void stepToCell(const XPoint<int>& from, XPoint<int>& to, XPoint<float>& waypoint, Path* path, bool draws);
    // The agent's idle pose in the direction it faces.
    void faceIdle();
    // Puts the agent's scene object where the agent stands (`state` is the fight state:
    // flying units are drawn higher while a battle runs) and plays its walk.
    void updateView(int32_t state);

    // `v` scaled to `length`: normalised first, unless it is too short to have a
    // direction.
    static XPoint<float> scaledTo(const XPoint<float>& v, float length);

    // 1 while the agent is active; updates do nothing otherwise.
    uint8_t active = 0;

protected:
    // Only create() makes bodies, so every body class is checked against its block.
    static void* operator new(size_t size);

    // What a ground or flying attacker chooses its target from (the common first
    // steps of both starts): the list, whether it is a preferred list that falls back
    // to every attackable agent, and the working range, the base range jittered by one
    // number of the battle's random sequence. False, nothing drawn, when the body
    // keeps the unit it already targets.
    struct TargetChoice {
        const AgentList* list = nullptr;
        bool preferred = false;
        float workingRange = 0.0f;
    };
    bool chooseTargetList(TargetChoice& choice);
    // Velocity toward the point at the agent's speed, the facing that goes with it,
    // and the walk pose at that speed.
    void headFor(const XPoint<float>& point);
    // The walk pose in the agent's facing, its speed as the animation's.
    void showWalk();
    // The facing in degrees of a velocity.
    static float angleOf(const XPoint<float>& v);

private:
    kestrel::ref_ptr<AgentObject> body_;
    kestrel::ref_ptr<AgentObject> target_;
    MoveBodyGroups::Kind kind_;
};
