#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The tutorial's route demonstration on the battle preparation screen, over the game's
// own start-up: once the sample home base is up and the notices of its first entry are
// closed, the scene goes where an attack's transition goes (as the battle preparation
// scene does), starts the sample course's attack part ("FirstGuide.startAttack"), whose
// arrow points at the first war team, and taps that team: the course answers with the
// hand drawing a route over the opponent's base, a streak under it, loop after loop.
class TutorialRouteScene : public wren::Node {
public:
    static wren::Scene* create(const SceneSetup& setup);

    ~TutorialRouteScene() override;
    void update(float dt) override;

    // How long the demonstration had run when the last frame was drawn, in seconds of
    // the frame clock; negative before it started. For the screenshot's readers.
    static double demonstrationSeconds();

private:
    enum class Stage { Boot, Home, War, Guide, Tap, Demo };

    TutorialRouteScene() = default;

    static constexpr int kQuietFrames = 3;

    std::unique_ptr<FrameClock> clock_;
    Stage stage_ = Stage::Boot;
    int frame_ = 0;
    int demoFrom_ = 0;
    // Frames in a row without a notice of the first home entry up, and the notices
    // already asked to close (a bit each).
    int quietFrames_ = 0;
    int askedToClose_ = 0;
};
