#pragma once

#include <functional>
#include <string>

#include "wren/ui/Widget.h"

namespace wren {

class Sprite;

namespace extension {
class Scale9Sprite;
}

namespace ui {

// How a plain image renderer finds a sprite-frame name.
enum class FrameSource {
    // The sprite-frame cache only.
    CACHE,
    // The cache, else the sheet registered for the frame, loaded now.
    ON_DEMAND,
};

// The image loading the widgets share. An image that cannot be shown (a file that
// does not load, a frame name nobody provides) leaves the renderer empty, with size
// zero, and is reported once per name; other type values load nothing. Each returns
// whether the image is shown.
bool loadWidgetImage(Sprite* renderer, const std::string& name, Widget::TextureResType type, FrameSource frames);
// A scale-9 renderer is cut with `capInsets` at once, so that its slices are made once.
bool loadWidgetImage(extension::Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type,
                     const Rect& capInsets = Rect::ZERO);
// Either kind, by the renderer's class; `capInsets` are a scale-9 renderer's.
bool loadWidgetImage(Node* renderer, const std::string& name, Widget::TextureResType type, FrameSource frames,
                     const Rect& capInsets = Rect::ZERO);

// Told of every image a widget was asked to show and could not, each time: the
// renderer left empty and the name it was given. The screen checks of the tests
// gather them to find the pictures a screen names that nothing provides. One at a
// time; an empty function stops it. Main thread only.
using ImageMissHandler = std::function<void(Node* renderer, const std::string& name)>;
void setImageMissHandler(ImageMissHandler handler);

// A fresh renderer of the kind: a scale-9 sprite or an empty plain sprite.
Node* createImageRenderer(bool scale9);

// Fits a renderer to a widget of `size`: at scale 1 when the widget ignores its size,
// else stretched per axis from the renderer's own size to `size`; then centred. A
// renderer without area stays at scale 1 where it is, and false is returned.
bool fitRendererToSize(Node* renderer, const Size& size, bool ignoreSize);

}  // namespace ui
}  // namespace wren
