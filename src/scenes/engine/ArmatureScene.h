#pragma once

#include "wren/math/Color.h"
#include "wren/nodes/Scene.h"

namespace wrenkit {
class Armature;
}

// Skeletal animation: the sample armature (assets/datafiles/armature/sample, made by
// scripts/make-armature-sample.sh) loaded from its file, standing in the middle of the
// screen twice its size and playing "idle": its head bobs and its arm swings the blade.
//
// In fixed-step mode the armature advances exactly kStepSeconds per frame, so a
// headless run of N frames draws the same picture.
class ArmatureScene : public wren::Scene {
public:
    static constexpr const char* kFile = "datafiles/armature/sample/sample.ejson";
    static constexpr const char* kArmature = "sample";
    static constexpr float kStepSeconds = 1.0f / 60.0f;
    // Where the armature stands (the torso's foot) and how large it is drawn.
    static constexpr float kX = 568.0f;
    static constexpr float kY = 160.0f;
    static constexpr float kScale = 2.0f;
    // The images' colours (inside their darker rims), as the sample's sheet has them.
    static constexpr wren::Color3B kTorsoColor{60, 90, 200};
    static constexpr wren::Color3B kHeadColor{240, 200, 160};
    static constexpr wren::Color3B kArmColor{230, 140, 40};

    // Null when the sample cannot be loaded.
    static ArmatureScene* create(bool fixedStep);
    ~ArmatureScene() override;

    void onEnter() override;
    void update(float dt) override;

    wrenkit::Armature* getArmature() const { return armature_; }

protected:
    ArmatureScene() = default;
    bool initWithStep(bool fixedStep);

private:
    bool fixedStep_ = false;
    wrenkit::Armature* armature_ = nullptr;
};
