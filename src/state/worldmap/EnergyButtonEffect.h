#pragma once

#include "wren/math/Geometry.h"

namespace wren {
class Sprite;
}
namespace wren::ui {
class Widget;
}

// The flames that run over the world map's energy button: a sprite of the button
// playing the "EnergyEffect" frames forever, scaled to the button. One object for the
// run; it holds its sprite, so that a layout that went keeps it valid until the next
// attach.
class EnergyButtonEffect {
public:
    static constexpr const char* kSheet = "datafiles/fireeffect/EnergyEffect0.plist";
    static constexpr const char* kFramePattern = "1_00%d.png";
    static constexpr const char* kAnimation = "EnergyEffect";
    static constexpr int kFrames = 8;
    static constexpr float kFrameSeconds = 0.1f;
    // The frames are drawn for a button of this size.
    static constexpr float kDrawnSize = 80.0f;

    static EnergyButtonEffect& instance();

    EnergyButtonEffect(const EnergyButtonEffect&) = delete;
    EnergyButtonEffect& operator=(const EnergyButtonEffect&) = delete;

    // A new sprite on the button, at its middle; null leaves the effect without one.
    void attach(wren::ui::Widget* button);
    // Stops; on: shown at the middle, scaled to the button, from the first frame.
    void play(bool on);
    // The sheet's frames into the cache and the animation built anew from them.
    void loadAnimation();

    wren::Sprite* sprite() const { return sprite_; }
    const wren::Vec2& centre() const { return centre_; }
    const wren::Size& buttonSize() const { return buttonSize_; }

private:
    EnergyButtonEffect() = default;
    // Made once and ended with the process, when the caches went already: the
    // sprite and the cache entries are left to them.
    ~EnergyButtonEffect() = default;

    wren::Sprite* sprite_ = nullptr;
    wren::Vec2 centre_;
    wren::Size buttonSize_;
};
