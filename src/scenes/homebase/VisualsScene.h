#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/grid/Coord.h"
#include "src/scenes/FixedStepTicks.h"
#include "src/scenes/homebase/BaseScene.h"

class GameObject;

// The sample home base showing what happens to its objects: the range circle of the
// first tower, the town hall's hit-point bar at 40 %, the ruin of the destroyed mine,
// the tombstone of a fallen soldier, and a bullet from the second tower in flight to
// a soldier far off, fired again each time it lands. The effects advance by a 50 ms
// tick of the scene's own, standing in for the battle's fight tick, the building
// animations by theirs of 60 ms, and the layer's scene by its 40 ms tick; in fixed-step
// runs each sees exactly its share of a 60th of a second per frame.
class VisualsScene : public BaseScene {
public:
    static constexpr const char* kEffectFile = "datafiles/effect/sample.eft";
    static constexpr uint64_t kFightTickMs = 50;
    static constexpr float kHallHitPoints = 0.4f;
    // Where the pieces stand (the sample layout's cells, and two soldiers').
    static constexpr Coord kTownHall{20, 20, false};
    static constexpr Coord kRangeTower{14, 23, true};
    static constexpr Coord kFallen{23, 30, true};
    static constexpr Coord kShotAt{12, 2, true};

    // Null when the base cannot be brought up.
    static VisualsScene* create(bool fixedStep);

    ~VisualsScene() override;
    void update(float dt) override;

protected:
    VisualsScene() = default;
    bool initVisuals(bool fixedStep);
    void shutdownBase() override;

private:
    void stage();
    void fire();

    bool fixedStep_ = false;
    FixedStepTicks ticks_;
    kestrel::ref_ptr<RepeatingShot> listener_;
    GameObject* shooter_ = nullptr;
    GameObject* target_ = nullptr;
};
