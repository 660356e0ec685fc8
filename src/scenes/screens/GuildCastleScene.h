#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The guild castle over the game's own start-up: once the home base is up, the sample
// player joins the sample guild as its chairman (datafiles/script/sample/guilds.lua),
// the castle's window opens on the own guild and, when its members are in, the
// chairman's menu opens over an elder's row (the third: rank marks gold, silver and
// bronze on the first three rows).
//
// Shaped as the profile scene: the game's scene with a stager node on it, which in
// fixed-step mode also holds the frame clock.
class GuildCastleScene : public wren::Node {
public:
    // The elder's row the menu opens over.
    static constexpr int kElderRow = 2;
    static constexpr const char* kLanguage = "ENG";

    static wren::Scene* create(const SceneSetup& setup);

    ~GuildCastleScene() override;
    void update(float dt) override;

private:
    GuildCastleScene() = default;

    std::unique_ptr<FrameClock> clock_;
    int step_ = 0;
    // The first entry's notices closed, a few quiet frames.
    static constexpr int kQuietFrames = 3;
    int quietFrames_ = 0;
    int askedToClose_ = 0;
};
