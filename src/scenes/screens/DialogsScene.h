#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The shell's dialogs over the game's own start-up: once the scripts run, the table of
// screens is made, a message box opens (z-order 1000), the transition curtain of type 7
// closes over it and is left closed, and the sample script
// (datafiles/script/sample/dialogs.lua) raises the system prompt's notice and two tip
// lines above the curtain.
//
// The scene is the game's own: the application object starts it and hands it to the
// director. A node of this class rides on it to stage the dialogs; in fixed-step mode
// it also holds the frame clock (FrameClock.h), so that a headless run of N frames
// draws the same picture every time.
class DialogsScene : public wren::Node {
public:
    static constexpr const char* kScript = "datafiles/script/sample/dialogs.lua";

    // The game's scene with the stager on it, already with the director; null when the
    // game cannot start.
    static wren::Scene* create(const SceneSetup& setup);

    ~DialogsScene() override;
    void update(float dt) override;

private:
    DialogsScene() = default;
    void stage();

    std::unique_ptr<FrameClock> clock_;
    bool staged_ = false;
};
