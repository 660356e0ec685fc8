#pragma once

#include <string>

#include "wren/math/Color.h"
#include "wren/nodes/Scene.h"

namespace wren {
class Label;
}

// The engine's text, one row per kind, top to bottom: TrueType text with an outline,
// with a shadow, and glowing from a distance field; a bitmap font and a char map that
// the scene draws itself; CJK and Latin text in the system font; and the frame rate
// at the bottom left.
class TextScene : public wren::Scene {
public:
    // The centre line of each row, in points from the bottom of the window.
    static constexpr float kOutlineY = 570.0f;
    static constexpr float kShadowY = 490.0f;
    static constexpr float kGlowY = 410.0f;
    static constexpr float kBitmapFontY = 330.0f;
    static constexpr float kCharMapY = 250.0f;
    static constexpr float kSystemFontY = 170.0f;

    static constexpr wren::Color4B kOutlineColor{255, 64, 0, 255};
    static constexpr wren::Color4B kShadowColor{0, 0, 0, 255};
    static constexpr wren::Color4B kGlowColor{255, 230, 0, 255};
    static constexpr wren::Color3B kBitmapFontInk{0, 255, 160};
    static constexpr wren::Color3B kCharMapInk{255, 0, 200};
    static constexpr wren::Color4B kSystemFontColor{255, 255, 0, 255};

    // The TrueType font, found through the system's font folder.
    static constexpr const char* kFontFile = "DejaVuSans.ttf";
    static constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";

    // Writes the bitmap font (text.fnt, text_page.png) and the char map
    // (digits.png, digits.plist) into `folder`; false when they cannot be written.
    static bool writeFonts(const std::string& folder);

    // The fonts go to "<writable folder>/text". Null when they cannot be written or a
    // font cannot be loaded.
    static TextScene* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;

protected:
    TextScene() = default;

private:
    bool wasShowingStats_ = false;
};
