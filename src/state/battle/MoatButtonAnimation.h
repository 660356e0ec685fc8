#pragma once

#include "wren/math/Geometry.h"

namespace wren {
class Sprite;
namespace ui {
class Widget;
}
}  // namespace wren

// The looping flames and frost on the battle screen's two moat spell buttons while a
// spell is ready. Made when a battle starts and let go when the screen closes, taking
// the animations and sheet frames it loaded with it; the sprites go with the buttons.
class MoatButtonAnimation {
public:
    static constexpr int kBurn = 1;
    static constexpr int kFreeze = 2;
    static constexpr const char* kBurnSheet = "datafiles/fireeffect/firemoat0.plist";
    static constexpr const char* kFreezeSheet = "datafiles/fireeffect/freezemoat0.plist";
    static constexpr const char* kBurnAnimation = "animateburn";
    static constexpr const char* kFreezeAnimation = "animateice";
    static constexpr int kFrames = 16;
    static constexpr float kFrameSeconds = 0.1f;

    MoatButtonAnimation() = default;
    ~MoatButtonAnimation();
    MoatButtonAnimation(const MoatButtonAnimation&) = delete;
    MoatButtonAnimation& operator=(const MoatButtonAnimation&) = delete;

    // Builds the kind's animation and puts a sprite running it on the button; nothing
    // when a frame of the sheet is missing.
    void attach(int kind, wren::ui::Widget* button);
    // The size of the kind's first frame; zero when a frame is missing.
    wren::Size loadAnimation(int kind);
    void playBurn();
    void playIce();
    void stopBurn();
    void stopIce();
    wren::Sprite* burnSprite() const { return burn_; }
    wren::Sprite* iceSprite() const { return ice_; }

private:
    void play(wren::Sprite* sprite, const char* animation, int tag);
    static void stop(wren::Sprite* sprite, int tag);

    // Held until this object goes: a button let go first must not leave them dangling.
    wren::Sprite* burn_ = nullptr;
    wren::Sprite* ice_ = nullptr;
};
