#pragma once

#include "wren/math/Color.h"
#include "wren/math/Vec2.h"
#include "wren/nodes/Scene.h"

namespace wren::ui {
class Widget;
}

// The sample screen of the data folder, built by the layout reader from its layout
// file (datafiles/ui/sample/sample.ejson) or from that file's binary twin (.lbin): a
// coloured panel with an image, a loading bar at half and a button, over the whole
// window in the file's design resolution.
class LayoutScene : public wren::Scene {
public:
    static constexpr const char* kJsonLayout = "datafiles/ui/sample/sample.ejson";
    static constexpr const char* kBinaryLayout = "datafiles/ui/sample/sample.lbin";

    // What the sample shows, in points of the 960 x 640 design (origin bottom left).
    static constexpr wren::Color3B kPanelColor{40, 60, 90};
    static constexpr wren::Vec2 kBadge{160, 480};
    static constexpr int kBadgeSize = 64;
    static constexpr wren::Color4B kBadgeColor{60, 200, 80, 255};
    // The bar's centre; 300 x 24.
    static constexpr wren::Vec2 kBar{480, 320};
    static constexpr int kBarWidth = 300;
    static constexpr int kBarHeight = 24;
    static constexpr wren::Color4B kBarColor{240, 140, 20, 255};
    // The button's centre; 160 x 56.
    static constexpr wren::Vec2 kButton{480, 140};
    static constexpr int kButtonWidth = 160;
    static constexpr int kButtonHeight = 56;
    static constexpr wren::Color4B kButtonColor{200, 40, 40, 255};

    // Null when the layout cannot be read.
    static LayoutScene* create(bool binary);

    wren::ui::Widget* getRoot() const { return root_; }

protected:
    LayoutScene() = default;
    bool initWithLayout(bool binary);

private:
    wren::ui::Widget* root_ = nullptr;
};
