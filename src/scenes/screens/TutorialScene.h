#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// A new player's first-time tutorial over the game's own start-up on the sample data
// (datafiles/script/tutorial.lua): the camp is chosen, the home base opens and its first
// notices are put away, then the scripts' short course starts. Its preface is tapped
// through line by line, and the advisor's dialog slides in from the left over the
// cover, waiting for the player's tap.
//
// Shaped as the chat scene: the game's scene with a stager node on it, which in
// fixed-step mode also holds the frame clock.
class TutorialScene : public wren::Node {
public:
    static wren::Scene* create(const SceneSetup& setup);

    ~TutorialScene() override;
    void update(float dt) override;

private:
    TutorialScene() = default;

    std::unique_ptr<FrameClock> clock_;
    static constexpr int kQuietFrames = 3;
    // Frames between two taps on the preface: each tap shows the next line at once.
    static constexpr int kTapEvery = 10;
    static constexpr int kPrefaceTaps = 4;

    int stage_ = 0;
    int quietFrames_ = 0;
    int askedToClose_ = 0;
    int framesSinceTap_ = 0;
    int taps_ = 0;
};
