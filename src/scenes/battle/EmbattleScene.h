#pragma once

#include <memory>
#include <vector>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The battle preparation over the game's own start-up: once the sample home base is up
// and the notices of its first entry are closed, the scene goes where an attack's
// transition goes (the home left, the opponent's base loaded, the preparation screen),
// the sample scripts find an opponent at once, and the first war team's button is
// tapped and a route is dragged over the opponent's base, all through the GL view's
// touch handlers. The route's flag stands at its end with the
// confirm button glowing, and the team's bar shows what of the route is left.
//
// Shaped as the world map scene: the game's scene with a stager node on it, which in
// fixed-step mode also holds the frame clock.
class EmbattleScene : public wren::Node {
public:
    static wren::Scene* create(const SceneSetup& setup);

    ~EmbattleScene() override;
    void update(float dt) override;

private:
    enum class Stage { Boot, Home, War, Draw, Done };

    EmbattleScene() = default;

    static constexpr int kQuietFrames = 3;

    std::unique_ptr<FrameClock> clock_;
    Stage stage_ = Stage::Boot;
    int wait_ = 0;
    // Frames in a row without a notice of the first home entry up, and the notices
    // already asked to close (a bit each).
    int quietFrames_ = 0;
    int askedToClose_ = 0;
};
