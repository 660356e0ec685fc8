#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The training field's window over the game's own start-up: once the home base is up,
// the sample base's training field is selected and the bar's train button opens its
// window, as a player's tap would. The sample scripts keep two units queued in the
// field (datafiles/script/production.lua), so the queue shows their slots and the
// first unit's progress; the troop list shows the types the field's level does not
// open yet in grey.
//
// Shaped as the guild castle's scene: the game's scene with a stager node on it,
// which in fixed-step mode also holds the frame clock.
class TrainingScene : public wren::Node {
public:
    static constexpr const char* kLanguage = "ENG";

    static wren::Scene* create(const SceneSetup& setup);

    ~TrainingScene() override;
    void update(float dt) override;

private:
    TrainingScene() = default;

    std::unique_ptr<FrameClock> clock_;
    int step_ = 0;
    // The first entry's notices closed, a few quiet frames.
    static constexpr int kQuietFrames = 3;
    int quietFrames_ = 0;
    int askedToClose_ = 0;
};
