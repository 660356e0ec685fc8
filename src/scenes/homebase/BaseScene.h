#pragma once

#include <cstdint>

#include "wren/math/Vec2.h"
#include "wren/nodes/Scene.h"

// The sample home base: the engine layer and the scripts brought up as the game does,
// the world loaded from datafiles/world.cfg, the scripts' body builder
// (datafiles/script/world/entity.lua) and a layout sent as the server would
// (datafiles/script/world/homebase.lua) rebuilt through "cppmapSeralizer": the race's
// ground and tile grid with the buildings on their cells, under the home controls: a
// tap selects a building and shows its buttons, a drag moves it or pans, two fingers
// (or the mouse wheel) zoom.
//
// In fixed-step mode the layer's scene advances 40 ms for every 2.4 frames of a 60th
// of a second, so that a headless run of N frames draws the same picture every time.
class BaseScene : public wren::Scene {
public:
    static constexpr const char* kEntityScript = "datafiles/script/world/entity.lua";
    static constexpr const char* kLayoutScript = "datafiles/script/world/homebase.lua";
    // The sample world.cfg's camera looks straight down from this far.
    static constexpr float kEyeDistance = 16.0f;

    struct Rgb {
        uint8_t r, g, b;
    };
    // The sample's flat colours (keep in step with scripts/world_sample.cpp).
    static constexpr Rgb kGround{64, 120, 56};
    static constexpr Rgb kTile{190, 214, 150};
    static constexpr Rgb kTownHall{60, 90, 200};
    static constexpr Rgb kTower{200, 60, 50};

    // Null when the engine layer, the scripts or the world cannot be brought up.
    static BaseScene* create(bool fixedStep);
    // Where a scene point is drawn, in pixels of a frame of that size (y up).
    static wren::Vec2 pixelOf(float x, float y, float frameWidth, float frameHeight);

    ~BaseScene() override;
    void onExit() override;
    void update(float dt) override;

protected:
    BaseScene() = default;
    bool initBase(bool fixedStep);
    // The world, the scripts and the layer go (once); scenes built on the base let
    // their own pieces go first.
    virtual void shutdownBase();
    bool isUp() const { return up_; }

private:
    void startHomeControls(bool fixedStep);

    bool up_ = false;
    float pendingMs_ = 0.0f;
};
