#pragma once

#include <cstdint>
#include <memory>

#include "src/scenes/homebase/BaseScene.h"

class FrameClock;
class GameObject;

// The information window over the sample home base: on the first frame the town hall
// is selected and its upgrade button touched, and the window slides in with the
// hall's name, hit points, upgrade time and cost, which the sample scripts' "ResouceMgr"
// cannot pay (the cost shows red).
//
// In fixed-step mode the engine's clock moves exactly a 60th of a second per frame
// (FrameClock), so that a headless run of N frames draws the same picture.
class BuildingWindowScene : public BaseScene {
public:
    static constexpr const char* kResourceScript = "datafiles/script/world/resources.lua";
    static constexpr const char* kLanguage = "ENG";

    // Null when the base cannot be brought up.
    static BuildingWindowScene* create(bool fixedStep);

    ~BuildingWindowScene() override;

    void update(float dt) override;
    // The sample's town hall; null when it has none.
    static GameObject* townHall();

private:
    BuildingWindowScene() = default;
    bool initWindow(bool fixedStep);
    void openUpgrade();

    std::unique_ptr<FrameClock> clock_;
    bool fixedStep_ = false;
    bool opened_ = false;
};
