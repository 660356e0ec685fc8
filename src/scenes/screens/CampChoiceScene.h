#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The camp choice of a new player over the game's own start-up: once the boot has
// reached the home base, the camp choice becomes the full-screen state, four taps go
// through its preface and mankind is chosen; the pointer swings, the other side is
// covered and the description moves in with the join button after it.
//
// The scene is the game's own (see DialogsScene): a node of this class rides on it to
// stage the choice, and in fixed-step mode holds the frame clock.
class CampChoiceScene : public wren::Node {
public:
    // Frames between the camp choice's opening and the taps, and between the taps and
    // the choice.
    static constexpr int kTapFrame = 2;
    static constexpr int kChooseFrame = 4;

    // The game's scene with the stager on it, already with the director; null when the
    // game cannot start.
    static wren::Scene* create(const SceneSetup& setup);

    ~CampChoiceScene() override;
    void update(float dt) override;

private:
    CampChoiceScene() = default;

    std::unique_ptr<FrameClock> clock_;
    // Frames since the camp choice opened; -1 before.
    int frames_ = -1;
};
