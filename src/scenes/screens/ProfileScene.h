#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The player's profile over the game's own start-up: once the scripts run, the table
// of screens is made and the profile opens, in front of whatever the start-up opens
// under it later (a returning player's home and its notices); the sample scripts
// (datafiles/script/players.lua) answer with the statistics and VIP level 0 with 50
// points, so the page shows the VIP bar half full ("50/100").
//
// Shaped as the dialogs scene: the game's scene with a stager node on it, which in
// fixed-step mode also holds the frame clock.
class ProfileScene : public wren::Node {
public:
    static constexpr const char* kScript = "datafiles/script/players.lua";

    static wren::Scene* create(const SceneSetup& setup);

    ~ProfileScene() override;
    void update(float dt) override;

private:
    ProfileScene() = default;

    std::unique_ptr<FrameClock> clock_;
    bool staged_ = false;
};
