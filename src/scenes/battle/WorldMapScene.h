#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The world map over the game's own start-up: once the sample home base is up and the
// notices of its first entry are closed, its world-map button's event is posted; once the map is ready, the sample's enemy big town is
// tapped on the map. Both taps go through the GL view's touch handlers, so the sample
// scripts (datafiles/script/sample/worldmap.lua) answer as they would a finger: the
// town's dialog opens beside the town, and the energy button's flames run.
//
// Shaped as the profile scene: the game's scene with a stager node on it, which in
// fixed-step mode also holds the frame clock.
class WorldMapScene : public wren::Node {
public:
    static wren::Scene* create(const SceneSetup& setup);

    ~WorldMapScene() override;
    void update(float dt) override;

private:
    enum class Stage { Boot, Home, Map, Done };

    WorldMapScene() = default;
    // A finger down and up at the point of the design (y up).
    static void tapAt(float x, float y);

    std::unique_ptr<FrameClock> clock_;
    static constexpr int kQuietFrames = 3;

    Stage stage_ = Stage::Boot;
    // Frames in a row without a notice of the first home entry up, and the notices
    // already asked to close (a bit each).
    int quietFrames_ = 0;
    int askedToClose_ = 0;
};
