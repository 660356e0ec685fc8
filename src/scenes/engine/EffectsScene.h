#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "src/scenes/FixedStepTicks.h"
#include "wren/nodes/Scene.h"

namespace kestrel {
class Effect;
}

// The engine layer's effects under an empty engine scene: the sample effect file's
// shot, a bullet flying from the gun to its target with sparks at both ends, fired
// again each time the last one lands. The effects advance by a 50 ms tick of the
// scene's own, standing in for the battle's fight tick, and the layer's scene by its
// 40 ms tick; both see exactly their share of a 60th of a second per frame in
// fixed-step runs.
class EffectsScene : public wren::Scene {
public:
    static constexpr const char* kEffectFile = "datafiles/effect/sample.eft";
    static constexpr const char* kShot = "shot";
    static constexpr uint64_t kFightTickMs = 50;
    // Where the gun stands and where it aims, in scene units, seen from ten units
    // above: the layer comes up as for its sample scene (KestrelScene::startLayer).
    static constexpr float kGunX = -5.0f, kGunY = -1.0f;
    static constexpr float kTargetX = 5.0f, kTargetY = -1.0f;
    static constexpr float kEyeDistance = 10.0f;

    // Null when the engine layer or the sample file cannot be brought up.
    static EffectsScene* create(bool fixedStep);

    ~EffectsScene() override;
    void onExit() override;
    void update(float dt) override;

protected:
    EffectsScene() = default;
    bool initWithLayer(bool fixedStep);

private:
    void fire();
    void shutdownLayer();

    kestrel::ref_ptr<RepeatingShot> listener_;
    FixedStepTicks ticks_;
    bool fixedStep_ = false;
    bool layerUp_ = false;
};
