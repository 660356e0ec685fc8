#pragma once

#include "wren/math/Geometry.h"
#include "wren/math/Vec2.h"

namespace wren {
class Sprite;
namespace ui {
class Widget;
}
}  // namespace wren

// The looping flame on the battle screen's tower-control button while tower control
// is selected. Made at each entry of the screen and let go at its leave, taking its
// animation and sheet frames with it.
class TowerControlEffect {
public:
    static constexpr const char* kSheet = "datafiles/fireeffect/TownCtrEffect0.plist";
    static constexpr const char* kFramePattern = "TowerCtl_00%d.png";
    static constexpr const char* kAnimation = "TownCtlEffect";
    static constexpr int kFrames = 6;
    static constexpr float kFrameSeconds = 0.1f;
    // The frames' drawn size: the sprite is scaled by the button's size over it.
    static constexpr float kDrawnSize = 80.0f;

    TowerControlEffect();
    ~TowerControlEffect();
    TowerControlEffect(const TowerControlEffect&) = delete;
    TowerControlEffect& operator=(const TowerControlEffect&) = delete;

    void attachTo(wren::ui::Widget* button);
    void show(bool on);
    wren::Sprite* sprite() const { return sprite_; }

private:
    wren::Sprite* sprite_ = nullptr;
    wren::Vec2 centre_;
    wren::Size size_;
};
