#pragma once

#include <string>

#include "wren/math/Color.h"
#include "wren/math/Vec2.h"
#include "wren/nodes/Scene.h"

namespace wren {
class ActionManager;
class Sprite;
}  // namespace wren

// The program's default scene: a ship from a sprite sheet that the scene writes
// itself, gliding left and right under an eased move, forever.
//
// In fixed-step mode the ship's actions advance exactly kStepSeconds per frame
// instead of the frame's measured delta, so a headless run of N frames always
// ends with the ship at positionAfterFrames(N).
class DemoScene : public wren::Scene {
public:
    static constexpr float kStepSeconds = 1.0f / 60.0f;
    static constexpr float kLegSeconds = 2.0f;
    static constexpr float kStartX = 200.0f;
    static constexpr float kEndX = 936.0f;
    static constexpr float kY = 320.0f;
    static constexpr float kScale = 4.0f;
    static constexpr const char* kSheetName = "demo_sheet";
    static constexpr const char* kFrameName = "demo_ship";
    // The ship's hull; its nose (the right quarter of the frame) is white.
    static constexpr wren::Color4B kHullColor{255, 127, 0, 255};

    // Writes demo_sheet.png and demo_sheet.plist into `folder` (made when missing)
    // and returns the sheet's path; empty when they cannot be written.
    static std::string writeSheet(const std::string& folder);

    // The sheet goes to `folder`, or to "<writable folder>/demo" when it is empty.
    // Null when the sheet cannot be written or loaded.
    static DemoScene* create(bool fixedStep, const std::string& folder = {});

    // Where the ship's centre is after `frames` scheduler ticks in fixed-step mode
    // (the first tick shows the start).
    static wren::Vec2 positionAfterFrames(int frames);

    ~DemoScene() override;

    void update(float dt) override;
    wren::Sprite* getSprite() const { return sprite_; }
    bool isFixedStep() const { return fixedStep_; }

protected:
    DemoScene() = default;
    bool initWithSheet(bool fixedStep, const std::string& folder);

private:
    bool fixedStep_ = false;
    wren::Sprite* sprite_ = nullptr;
    // Fixed-step mode only: the ship's own action manager, stepped by update.
    wren::ActionManager* actions_ = nullptr;
};
