/*
 * Shows progress with one image: a plain sprite has its texture rect cropped, while a scale-9
 * sprite is resized. barRenderer_ holds either kind, and scale9Enabled_ tells which cast is valid.
 * Loading records the full image size, fitting derives totalLength_ from that or from the widget's
 * width, and setPercent() needs a positive totalLength_ to take effect. Changes of image,
 * direction or size mark the bar, and adaptRenderers() fits it again.
 */
#include "wren/ui/LoadingBar.h"

#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/WidgetImage.h"

namespace wren::ui {

LoadingBar* LoadingBar::create() {
    auto* widget = new LoadingBar();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* LoadingBar::createInstance() { return create(); }

bool LoadingBar::init() { return Widget::init(); }

std::string LoadingBar::getDescription() const { return "LoadingBar"; }

void LoadingBar::initRenderer() {
    barRenderer_ = Sprite::create();
    addProtectedChild(barRenderer_, kRendererZ, kRendererTag);
    // Anchored at the left edge, so a narrower rect loses width at the right end.
    barRenderer_->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::setFlippedBar(bool flipped) {
    // Only a plain sprite is mirrored. For a bar from the right this puts the texture's left end,
    // the part that cropping keeps, at the right edge.
    if (!scale9Enabled_) static_cast<Sprite*>(barRenderer_)->setFlippedX(flipped);
}

void LoadingBar::setDirection(Direction direction) {
    if (direction_ == direction) return;
    direction_ = direction;
    switch (direction_) {
        case Direction::LEFT:
            barRenderer_->setAnchorPoint(Vec2(0.0f, 0.5f));
            barRenderer_->setPosition(Vec2(-totalLength_ * 0.5f, 0.0f));
            setFlippedBar(false);
            break;
        case Direction::RIGHT:
            barRenderer_->setAnchorPoint(Vec2(1.0f, 0.5f));
            barRenderer_->setPosition(Vec2(totalLength_ * 0.5f, 0.0f));
            setFlippedBar(true);
            break;
        default:
            return;
    }
    // The position above is only provisional: the next fit pins the bar to its edge.
    barRendererAdaptDirty_ = true;
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
    if (texture.empty()) return;
    renderBarTexType_ = texType;
    textureFile_ = texture;
    if (scale9Enabled_) {
        auto* scale9 = static_cast<extension::Scale9Sprite*>(barRenderer_);
        loadWidgetImage(scale9, texture, texType, capInsets_);
    } else {
        loadWidgetImage(static_cast<Sprite*>(barRenderer_), texture, texType, FrameSource::ON_DEMAND);
    }
    // Kept as the uncropped size, because setPercent() later narrows the sprite's own rect.
    barRendererTextureSize_ = barRenderer_->getContentSize();
    switch (direction_) {
        case Direction::LEFT:
            barRenderer_->setAnchorPoint(Vec2(0.0f, 0.5f));
            setFlippedBar(false);
            break;
        case Direction::RIGHT:
            barRenderer_->setAnchorPoint(Vec2(1.0f, 0.5f));
            setFlippedBar(true);
            break;
    }
    // Brings totalLength_ up to date at once for a setPercent() that follows. The next call may
    // change the content size, hence the mark for a second fit.
    barRendererScaleChangedWithSize();
    updateContentSizeWithTextureSize(barRendererTextureSize_);
    barRendererAdaptDirty_ = true;
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (scale9Enabled_ == enabled) return;
    // The flag and the renderer's kind must change together, since the casts of barRenderer_ rely
    // on the flag.
    scale9Enabled_ = enabled;
    removeProtectedChild(barRenderer_, true);
    barRenderer_ = createImageRenderer(scale9Enabled_);
    // Puts the remembered image into the new renderer, along with its anchor and flip; without an
    // image it returns at once.
    loadTexture(textureFile_, renderBarTexType_);
    addProtectedChild(barRenderer_, kRendererZ, kRendererTag);
    switchIgnoreSizeForScale9(scale9Enabled_, prevIgnoreSize_);
    setCapInsets(capInsets_);
    // The fresh renderer has not been cropped or sized to the current percentage yet.
    setPercent(percent_);
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    if (scale9Enabled_) static_cast<extension::Scale9Sprite*>(barRenderer_)->setCapInsets(capInsets);
}

void LoadingBar::setPercent(float percent) {
    // Values outside 0 to 100 are ignored, not clamped.
    if (percent < 0.0f || percent > 100.0f) return;
    // Without a length the value is not stored either, so an image or a size has to come first.
    if (totalLength_ <= 0.0f) return;
    percent_ = percent;
    const float ratio = percent_ / 100.0f;
    if (scale9Enabled_) {
        setScale9Scale();
        return;
    }
    auto* sprite = static_cast<Sprite*>(barRenderer_);
    Rect rect = sprite->getTextureRect();
    // Computed from the full width, so repeated calls do not compound: a 200 wide image at 25
    // percent gives 50, and at 50 percent then gives 100.
    rect.size.width = barRendererTextureSize_.width * ratio;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void LoadingBar::setScale9Scale() {
    // Half of a totalLength_ of 300 gives a width of 150, with the height always the widget's own.
    const float width = percent_ / 100.0f * totalLength_;
    static_cast<extension::Scale9Sprite*>(barRenderer_)->setPreferredSize(Size(width, contentSize_.height));
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSizeUnlessScale9(ignore, scale9Enabled_, prevIgnoreSize_);
}

void LoadingBar::onSizeChanged() {
    Widget::onSizeChanged();
    barRendererAdaptDirty_ = true;
}

void LoadingBar::adaptRenderers() {
    if (!barRendererAdaptDirty_) return;
    barRendererScaleChangedWithSize();
    barRendererAdaptDirty_ = false;
}

void LoadingBar::barRendererScaleChangedWithSize() {
    if (ignoreSize_) {
        if (!scale9Enabled_) {
            totalLength_ = barRendererTextureSize_.width;
            barRenderer_->setScale(1.0f);
        }
    } else {
        totalLength_ = contentSize_.width;
        if (scale9Enabled_) {
            setScale9Scale();
        } else {
            const Size textureSize = barRendererTextureSize_;
            // Avoids dividing by zero before an image is loaded; the bar's position is left as it
            // was.
            if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
                barRenderer_->setScale(1.0f);
                return;
            }
            // Scales by the full image size, so the crop stays proportional: a 200 wide image in a
            // 300 wide widget gets 1.5, and at 50 percent its 100 wide rect covers 150.
            barRenderer_->setScaleX(contentSize_.width / textureSize.width);
            barRenderer_->setScaleY(contentSize_.height / textureSize.height);
        }
    }
    // Pins the anchored edge, x = 0 or x = totalLength_, so the bar grows away from it.
    switch (direction_) {
        case Direction::LEFT: barRenderer_->setPosition(Vec2(0.0f, contentSize_.height * 0.5f)); break;
        case Direction::RIGHT: barRenderer_->setPosition(Vec2(totalLength_, contentSize_.height * 0.5f)); break;
    }
}

Widget* LoadingBar::createCloneInstance() { return create(); }

void LoadingBar::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<LoadingBar*>(widget);
    if (!model) return;
    prevIgnoreSize_ = model->prevIgnoreSize_;
    // Comes before loading so that the image goes into the right kind of renderer.
    setScale9Enabled(model->scale9Enabled_);
    // The insets first: a scale-9 image is then cut once, when it is loaded.
    capInsets_ = model->capInsets_;
    loadTexture(model->textureFile_, model->renderBarTexType_);
    setCapInsets(model->capInsets_);
    // Has to follow loadTexture(), which sets the totalLength_ that setPercent() checks.
    setPercent(model->percent_);
    setDirection(model->direction_);
}

}  // namespace wren::ui
