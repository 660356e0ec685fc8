#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The sample live defence over the game's own start-up: once the home base is up and the
// notices of its first entry are closed, the battle screen opens in scene mode 6 on the
// sample defence of datafiles/script/battle.lua, counts the battle in, and the battle
// clock runs it to its end; the scripts then hand over the result, which flies its
// stars into the result panel, and save the battle's video as a new one of the store.
// When the stars have landed the star bar and the result's colour go to standard output
// as "defend: stars <mask> colour <r> <g> <b> video <file>" (the saved video's file, or
// "none").
//
// Shaped as the mail scene: the game's scene with a stager node on it, which in
// fixed-step mode also holds the frame clock.
class DefendScene : public wren::Node {
public:
    static constexpr int kLiveDefence = 6;
    // Frames the stars take to land after the result panel shows (2 stars: 2 s).
    static constexpr int kLandFrames = 150;
    static constexpr int kQuietFrames = 3;

    static wren::Scene* create(const SceneSetup& setup);

    ~DefendScene() override;
    void update(float dt) override;

private:
    DefendScene() = default;

    std::unique_ptr<FrameClock> clock_;
    bool entered_ = false;
    bool told_ = false;
    // The videos the store kept when the defence began.
    std::vector<std::string> keptBefore_;
    int resultFrames_ = 0;
    // Frames in a row without a notice of the first home entry up, and the notices
    // already asked to close (a bit each).
    int quietFrames_ = 0;
    int askedToClose_ = 0;
};
