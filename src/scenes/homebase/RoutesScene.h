#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kestrel/src/common/Vector2F.h"
#include "src/scenes/FixedStepTicks.h"
#include "src/scenes/homebase/BaseScene.h"

class ArrowAirShip;

// The sample home base with an air-ship route drawn over it as a finger would draw it
// (kStroke, cell by cell, sampled into dashes of the world's RouteLine picture), then
// launched: its ship is made and flies the route on the fight tick of 60 ms. A second
// route, scripted, comes from beyond the view's right edge (kFarShipX, kFarShipY) toward
// the base: its ship's arrow stands on that edge, pointing at it. In fixed-step runs the
// fight tick and the layer's 40 ms tick take their share of a 60th of a second per frame.
class RoutesScene : public BaseScene {
public:
    static constexpr uint64_t kFightTickMs = 60;
    static constexpr float kFarShipX = 26.0f, kFarShipY = 2.0f;
    // The arrows' box and picture, as the battle screens' layouts have them.
    static constexpr const char* kArrowSheet = "datafiles/ui/image/replay.plist";
    static constexpr const char* kArrowFrame = "replay_arrow.png";

    // The cells the finger passes, in order: from the south corner up beside the base.
    static const std::vector<kestrel::Vector2F>& stroke();

    // Null when the base cannot be brought up.
    static RoutesScene* create(bool fixedStep);

    ~RoutesScene() override;
    void update(float dt) override;

protected:
    RoutesScene() = default;
    bool initRoutes(bool fixedStep);
    void shutdownBase() override;

private:
    void addFarRoute();
    void makeArrows();

    bool fixedStep_ = false;
    FixedStepTicks ticks_;
    std::unique_ptr<ArrowAirShip> arrows_;
};
