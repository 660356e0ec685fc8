#pragma once

#include <memory>

#include "wren/nodes/Node.h"

class FrameClock;

struct SceneSetup;

namespace wren {
class Scene;
}

// The mail box over the game's own start-up: once the scripts run, the table of
// screens is made and the sample mail (datafiles/script/mail.lua) is loaded; once the
// home base is up and its first notices are closed, the mail box opens on its battle
// reports; as soon as they are listed, a finger taps the first report's header, which
// opens its detail below it. The sample's counts show the defence tab's badge.
//
// Shaped as the profile scene: the game's scene with a stager node on it, which in
// fixed-step mode also holds the frame clock.
class MailScene : public wren::Node {
public:
    static constexpr const char* kScript = "datafiles/script/mail.lua";
    static constexpr int kSettleFrames = 3;
    static constexpr int kQuietFrames = 3;

    static wren::Scene* create(const SceneSetup& setup);

    ~MailScene() override;
    void update(float dt) override;

private:
    MailScene() = default;

    std::unique_ptr<FrameClock> clock_;
    bool staged_ = false;
    bool opened_ = false;
    bool tapped_ = false;
    int shownFrames_ = 0;
    int quietFrames_ = 0;
    int askedToClose_ = 0;
};
