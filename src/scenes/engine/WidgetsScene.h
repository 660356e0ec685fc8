#pragma once

#include <string>

#include "wren/math/Color.h"
#include "wren/math/Geometry.h"
#include "wren/nodes/Scene.h"

namespace wren::ui {
class Button;
class CheckBox;
class ImageView;
class Layout;
class LoadingBar;
class Slider;
}  // namespace wren::ui

// The widget set on one screen: a gradient panel holding a stencil-clipped layout
// with an image larger than itself, a column of titled buttons, a ticked check box,
// a slider and a loading bar at half, and a stretched scale-9 image. The scene
// writes the images it shows itself.
class WidgetsScene : public wren::Scene {
public:
    // Where things are, in points of the 1136 x 640 window (origin bottom left).
    static constexpr wren::Rect kPanel{16, 16, 1104, 608};
    static constexpr wren::Color3B kPanelTop{30, 60, 140};
    static constexpr wren::Color3B kPanelBottom{10, 20, 50};
    // The clipping layout, and the image in it that overhangs it right and above by 64.
    static constexpr wren::Rect kClip{48, 320, 256, 256};
    static constexpr wren::Color4B kTileColors[4] = {
        {220, 40, 40, 255}, {240, 220, 40, 255}, {40, 200, 80, 255}, {40, 200, 220, 255}};
    // The column of buttons; each button 200 x 64.
    static constexpr wren::Rect kButtons{368, 320, 240, 256};
    static constexpr wren::Color4B kButtonColor{40, 150, 70, 255};
    // Titles in the default system font, white with a black outline.
    static constexpr const char* kButtonTitles[2] = {"Start", "Options"};
    static constexpr float kTitleSize = 26;
    static constexpr wren::Vec2 kCheckBox{760, 512};
    static constexpr wren::Color4B kBoxColor{230, 230, 230, 255};
    static constexpr wren::Color4B kCrossColor{30, 160, 30, 255};
    // The slider's bar and the loading bar, lower left corners; both 320 long.
    static constexpr wren::Vec2 kSlider{672, 400};
    static constexpr wren::Color4B kSliderBarColor{90, 90, 90, 255};
    static constexpr wren::Color4B kSliderProgressColor{255, 140, 0, 255};
    static constexpr wren::Color4B kBallColor{255, 255, 255, 255};
    static constexpr wren::Vec2 kLoadingBar{672, 300};
    static constexpr wren::Color4B kLoadingColor{40, 120, 255, 255};
    // The scale-9 image: a 60 x 60 picture with a 10-point frame, stretched.
    static constexpr wren::Rect kScale9{48, 80, 400, 160};
    static constexpr wren::Color4B kFrameColor{255, 200, 0, 255};
    static constexpr wren::Color4B kInsideColor{120, 60, 20, 255};

    // The images go to `folder`, or to "<writable folder>/widgets" when it is empty.
    // Null when they cannot be written.
    static WidgetsScene* create(const std::string& folder = {});

    // Writes the scene's images into `folder` (made when missing); false on failure.
    static bool writeImages(const std::string& folder);

    wren::ui::Layout* getPanel() const { return panel_; }
    wren::ui::Button* getButton(int index) const { return buttons_[index]; }

protected:
    WidgetsScene() = default;
    bool initInFolder(const std::string& folder);

private:
    wren::ui::Layout* panel_ = nullptr;
    wren::ui::Button* buttons_[2] = {nullptr, nullptr};
};
