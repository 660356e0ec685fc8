#pragma once

#include <cstdint>

#include "src/fight/grid/Coord.h"
#include "src/scenes/FixedStepTicks.h"
#include "src/scenes/homebase/BaseScene.h"

// The sample home base answering a player's fingers, played through the GL view's
// touch handlers: a tap on the first tower selects it (its frame, its range and its
// buttons sliding in), then a finger drags it onto the town hall, where it waits over
// a red marker once lifted. The fingers follow the frames; in fixed-step runs the
// tapped building's bounce follows them too, so that a headless run of N frames draws
// the same picture every time.
class BaseDragScene : public BaseScene {
public:
    // The frames of the sequence.
    static constexpr uint32_t kTapFrame = 2;
    static constexpr uint32_t kDragFrame = 22;
    static constexpr uint32_t kLiftFrame = 28;
    // The tower tapped and where it is dragged: its footprint overlaps the town hall's.
    static constexpr Coord kTower{14, 23, true};
    static constexpr Coord kDragPath[] = {{15, 23, true}, {16, 22, true}, {17, 22, true}, {18, 21, true}, {19, 21, true}};

    static BaseDragScene* create(bool fixedStep);

    void update(float dt) override;

private:
    BaseDragScene() = default;
    void touch(int phase, const Coord& cell);

    bool fixedStep_ = false;
    uint32_t frame_ = 0;
    FixedStepTicks ticks_;
};
