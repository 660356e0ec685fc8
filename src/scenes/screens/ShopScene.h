#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The shop over the sample home base, through the game's own start-up: once the boot
// has opened the home screen and the notices its first entry shows are closed, the shop
// opens on the defence category. The sample
// scripts leave the tower at its limit for the town hall's level and short of the
// crystals it costs, so its cell is grey with the level that unlocks more and its
// price red; the position bar stands under the carousel.
//
// Shaped as the profile scene: the game's scene with a stager node on it, which in
// fixed-step mode also holds the frame clock.
class ShopScene : public wren::Node {
public:
    static wren::Scene* create(const SceneSetup& setup);

    ~ShopScene() override;
    void update(float dt) override;

private:
    ShopScene() = default;

    static constexpr int kQuietFrames = 3;

    std::unique_ptr<FrameClock> clock_;
    int stage_ = 0;
    int quietFrames_ = 0;
    int askedToClose_ = 0;
};
