/*
 * Shows an image file or a sprite frame on a widget's renderer, and fits that renderer to the
 * widget's size. The Node overload picks the scale-9 or plain sprite path from the renderer's
 * dynamic type. On either path a failed load first empties the renderer and then calls reportMiss,
 * so the handler never sees the previous picture still in place. The handler and the set of logged
 * names are function-local statics shared by all widgets.
 */
#include "wren/ui/WidgetImage.h"

#include <unordered_set>
#include <utility>

#include "wren/base/Director.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureCache.h"
#include "wren/ui/WidgetLookup.h"

namespace wren::ui {

namespace {

// A screen that names a missing image draws it every frame and may load it again on
// every refresh: one line per name is enough to find it.
ImageMissHandler& missHandler() {
    static ImageMissHandler handler;
    return handler;
}

void reportMiss(Node* renderer, const std::string& name) {
    static std::unordered_set<std::string> reported;
    // `second` is true only when the name was not yet in the set. Three misses of "a.png" thus
    // write one log line but call the handler three times.
    if (reported.insert(name).second) log("widget image \"%s\" cannot be shown; nothing is drawn", name.c_str());
    // A copy: the handler may replace itself.
    if (const ImageMissHandler handler = missHandler()) handler(renderer, name);
}

void emptySprite(Sprite* renderer) {
    renderer->setTexture(static_cast<Texture2D*>(nullptr));
    // The empty rect takes away the old image's size too, so fitRendererToSize finds no area and
    // does not stretch the renderer.
    renderer->setTextureRect(Rect::ZERO);
}

void emptyScale9(extension::Scale9Sprite* renderer) {
    renderer->updateWithBatchNode(nullptr, Rect::ZERO, false, Rect::ZERO);
    renderer->setPreferredSize(Size::ZERO);
}

}  // namespace

bool loadWidgetImage(Sprite* renderer, const std::string& name, Widget::TextureResType type, FrameSource frames) {
    if (!renderer) return false;
    switch (type) {
        case Widget::TextureResType::LOCAL: {
            Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(name);
            if (!texture) break;
            renderer->setTexture(texture);
            // Covers the whole new texture; a reused renderer would otherwise depend on the rect
            // of its former image.
            renderer->setTextureRect(Rect(Vec2(0, 0), texture->getContentSize()));
            return true;
        }
        case Widget::TextureResType::PLIST: {
            SpriteFrame* frame = frames == FrameSource::ON_DEMAND
                                     ? loadSpriteFrameOnDemand(name.c_str())
                                     : SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
            if (!frame) break;
            renderer->setSpriteFrame(frame);
            return true;
        }
        // Returns ahead of the miss handling below: the renderer keeps what it showed and nothing
        // is reported.
        default:
            return false;
    }
    emptySprite(renderer);
    reportMiss(renderer, name);
    return false;
}

bool loadWidgetImage(extension::Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type,
                     const Rect& capInsets) {
    if (!renderer) return false;
    bool shown = false;
    switch (type) {
        case Widget::TextureResType::LOCAL: shown = renderer->initWithFile(name, Rect::ZERO, capInsets); break;
        case Widget::TextureResType::PLIST: shown = renderer->initWithSpriteFrameName(name, capInsets); break;
        default: return false;
    }
    if (shown) return true;
    emptyScale9(renderer);
    reportMiss(renderer, name);
    return false;
}

bool loadWidgetImage(Node* renderer, const std::string& name, Widget::TextureResType type, FrameSource frames,
                     const Rect& capInsets) {
    if (auto* scale9 = dynamic_cast<extension::Scale9Sprite*>(renderer)) {
        return loadWidgetImage(scale9, name, type, capInsets);
    }
    // A node of neither kind, or a null one, casts to null here, and the sprite overload then
    // returns false without a report.
    return loadWidgetImage(dynamic_cast<Sprite*>(renderer), name, type, frames);
}

bool fitRendererToSize(Node* renderer, const Size& size, bool ignoreSize) {
    if (ignoreSize) {
        renderer->setScale(1.0f);
    } else {
        const Size natural = renderer->getContentSize();
        // Keeps the divisions below away from zero. With area, a 50x20 renderer in a 100x60 widget
        // gets scales 2 and 3 and position (50, 30).
        if (natural.width <= 0.0f || natural.height <= 0.0f) {
            renderer->setScale(1.0f);
            return false;
        }
        renderer->setScaleX(size.width / natural.width);
        renderer->setScaleY(size.height / natural.height);
    }
    renderer->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    return true;
}

void setImageMissHandler(ImageMissHandler handler) { missHandler() = std::move(handler); }

Node* createImageRenderer(bool scale9) {
    if (scale9) return extension::Scale9Sprite::create();
    return Sprite::create();
}

}  // namespace wren::ui
