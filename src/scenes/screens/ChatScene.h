#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The chat and the ranking screen over the game's own start-up, on the sample feed
// (datafiles/script/chat.lua). The chat: once the home base is up (and its first
// notices are put away), a finger touches the chat's tab and the panel slides up on the
// camp channel, the player's own message orange at the top. The rankings: the ranking
// screen opens over the home base on the camp contest, its score bar filled.
//
// Shaped as the mail scene: the game's scene with a stager node on it, which in
// fixed-step mode also holds the frame clock.
class ChatScene : public wren::Node {
public:
    static wren::Scene* createChat(const SceneSetup& setup);
    static wren::Scene* createRankings(const SceneSetup& setup);

    ~ChatScene() override;
    void update(float dt) override;

private:
    explicit ChatScene(bool rankings);
    static wren::Scene* create(const SceneSetup& setup, bool rankings);

    std::unique_ptr<FrameClock> clock_;
    static constexpr int kQuietFrames = 3;

    const bool rankings_;
    int stage_ = 0;
    int quietFrames_ = 0;
    int askedToClose_ = 0;
};
