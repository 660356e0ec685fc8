#pragma once

#include <string>

#include "wren/math/Color.h"
#include "wren/math/Geometry.h"

namespace wren {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

// How a text is to be rendered by the device's own font system into one bitmap
// (system-font labels and text textures). Defaults are those of a fresh record.
struct FontDefinition {
    // A font name, or the path of a font file.
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    // 0 on a side leaves that side unconstrained.
    Size dimensions;
    Color3B fontFillColor = Color3B(255, 255, 255);
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B(0, 0, 0);
    float strokeSize = 0.0f;
};

}  // namespace wren
