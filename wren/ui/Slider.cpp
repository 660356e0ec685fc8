/*
 * A horizontal bar with a ball the user drags to pick a whole percent from 0 to 100. A touch's x
 * in the slider's own space becomes a percent, setPercent places the ball and cuts the progress
 * strip to match, and the listeners are then told. Loading a bar image or resizing only raises
 * dirty flags; adaptRenderers later fits the images to the content size and runs setPercent again,
 * since both positions depend on the fitted length. Plain sprites and nine-patch renderers share
 * the same fields, so code that differs between them branches on scale9Enabled_.
 */
#include "wren/ui/Slider.h"


#include "wren/base/Touch.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/WidgetImage.h"

namespace wren::ui {

namespace {

// The ball's order is the higher one, so it draws over the bar and the strip.
constexpr int32_t kBarZ = -2;
constexpr int32_t kBallZ = -1;

// The cast is unchecked: call it only while scale9Enabled_ is true, because in plain mode the same
// fields hold sprites.
extension::Scale9Sprite* asScale9(Node* node) { return static_cast<extension::Scale9Sprite*>(node); }

}  // namespace

Slider::Slider() { setTouchEnabled(true); }

Slider* Slider::create() {
    auto* widget = new Slider();
    if (!widget->init()) {
        // The widget has not been handed to autorelease yet, so a failed init has to delete it
        // directly.
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* Slider::createInstance() { return create(); }

bool Slider::init() { return Widget::init(); }

std::string Slider::getDescription() const { return "Slider"; }

void Slider::initRenderer() {
    barRenderer_ = Sprite::create();
    progressBarRenderer_ = Sprite::create();
    // Anchored at the middle of its left edge, the strip stays put at x = 0 and grows to the right
    // as its width changes.
    progressBarRenderer_->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(barRenderer_, kBarZ, kRendererTag);
    addProtectedChild(progressBarRenderer_, kBarZ, kRendererTag);
    slidBallNormalRenderer_ = Sprite::create();
    slidBallPressedRenderer_ = Sprite::create();
    slidBallPressedRenderer_->setVisible(false);
    slidBallDisabledRenderer_ = Sprite::create();
    slidBallDisabledRenderer_->setVisible(false);
    // The three ball images share one parent node: setPercent moves that node alone, and the press
    // state only switches which image is visible.
    slidBallRenderer_ = Node::create();
    slidBallRenderer_->addChild(slidBallNormalRenderer_);
    slidBallRenderer_->addChild(slidBallPressedRenderer_);
    slidBallRenderer_->addChild(slidBallDisabledRenderer_);
    addProtectedChild(slidBallRenderer_, kBallZ, kRendererTag);
}

void Slider::loadBarTexture(const std::string& fileName, TextureResType texType) {
    // An empty name leaves the current image and its remembered name untouched; the other loaders
    // do the same.
    if (fileName.empty()) return;
    textureFile_ = fileName;
    barTexType_ = texType;
    loadWidgetImage(barRenderer_, fileName, texType, FrameSource::CACHE);
    barRendererAdaptDirty_ = true;
    progressBarRendererDirty_ = true;
    updateContentSizeWithTextureSize(barRenderer_->getContentSize());
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) return;
    progressBarTextureFile_ = fileName;
    progressBarTexType_ = texType;
    loadWidgetImage(progressBarRenderer_, fileName, texType, FrameSource::CACHE);
    // Set again on each load because setScale9Enabled replaces the renderer, and the new one has
    // not had this anchor set.
    progressBarRenderer_->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The full size is kept here because setPercent later narrows the renderer, whose own size
    // then no longer tells what 100 percent is.
    progressBarTextureSize_ = progressBarRenderer_->getContentSize();
    progressBarRendererDirty_ = true;
}

void Slider::loadBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType texType) {
    loadBallTextureNormal(normal, texType);
    loadBallTexturePressed(pressed, texType);
    loadBallTextureDisabled(disabled, texType);
}

void Slider::loadBallTextureNormal(const std::string& normal, TextureResType texType) {
    if (normal.empty()) return;
    slidBallNormalTextureFile_ = normal;
    ballNTexType_ = texType;
    loadWidgetImage(slidBallNormalRenderer_, normal, texType, FrameSource::CACHE);
}

void Slider::loadBallTexturePressed(const std::string& pressed, TextureResType texType) {
    if (pressed.empty()) return;
    slidBallPressedTextureFile_ = pressed;
    ballPTexType_ = texType;
    loadWidgetImage(slidBallPressedRenderer_, pressed, texType, FrameSource::CACHE);
}

void Slider::loadBallTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (disabled.empty()) return;
    slidBallDisabledTextureFile_ = disabled;
    ballDTexType_ = texType;
    loadWidgetImage(slidBallDisabledRenderer_, disabled, texType, FrameSource::CACHE);
}

// Replaces both bar renderers with ones of the other kind. The flag changes first because the cap
// inset setters and the fitting code branch on it; the new renderers then get their images from
// the remembered names and their insets from the stored rectangles.
void Slider::setScale9Enabled(bool enabled) {
    if (scale9Enabled_ == enabled) return;
    scale9Enabled_ = enabled;
    removeProtectedChild(barRenderer_, true);
    removeProtectedChild(progressBarRenderer_, true);
    barRenderer_ = createImageRenderer(scale9Enabled_);
    progressBarRenderer_ = createImageRenderer(scale9Enabled_);
    loadBarTexture(textureFile_, barTexType_);
    loadProgressBarTexture(progressBarTextureFile_, progressBarTexType_);
    addProtectedChild(barRenderer_, kBarZ, kRendererTag);
    addProtectedChild(progressBarRenderer_, kBarZ, kRendererTag);
    switchIgnoreSizeForScale9(scale9Enabled_, prevIgnoreSize_);
    setCapInsetsBarRenderer(capInsetsBarRenderer_);
    setCapInsetsProgressBarRenderer(capInsetsProgressBarRenderer_);
}

void Slider::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSizeUnlessScale9(ignore, scale9Enabled_, prevIgnoreSize_);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
    // Stored in plain mode too, so that setScale9Enabled can apply the insets once a nine-patch
    // renderer exists.
    capInsetsBarRenderer_ = capInsets;
    if (scale9Enabled_) asScale9(barRenderer_)->setCapInsets(capInsets);
}

void Slider::setCapInsetsProgressBarRenderer(const Rect& capInsets) {
    capInsetsProgressBarRenderer_ = capInsets;
    if (scale9Enabled_) asScale9(progressBarRenderer_)->setCapInsets(capInsets);
}

// Clamps the value and redraws for it without notifying listeners. With a bar length of 200, 25
// percent puts the ball at x = 50.
void Slider::setPercent(int percent) {
    if (percent > 100) percent = 100;
    if (percent < 0) percent = 0;
    percent_ = percent;
    const float ratio = static_cast<float>(percent_) / 100.0f;
    const float x = ratio * barLength_;
    slidBallRenderer_->setPosition(Vec2(x, contentSize_.height / 2.0f));
    if (scale9Enabled_) {
        // A nine-patch strip is resized to end at the ball's centre instead of being cropped.
        asScale9(progressBarRenderer_)->setPreferredSize(Size(x, progressBarTextureSize_.height));
        return;
    }
    auto* sprite = static_cast<Sprite*>(progressBarRenderer_);
    Rect rect = sprite->getTextureRect();
    // The crop is in the image's own units and the renderer's scale stretches it afterwards. An
    // image 120 wide on a slider 200 wide is cropped to 30 at 25 percent, and the scale of 200 /
    // 120 brings that to 50, where the ball is.
    rect.size.width = progressBarTextureSize_.width * ratio;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void Slider::addEventListenerSlider(Ref* target, SEL_SlidPercentChangedEvent selector) {
    sliderEventListener_ = target;
    sliderEventSelector_ = selector;
}

bool Slider::hitTest(const Vec2& worldPoint) {
    // Only the ball can be grabbed.
    const Vec2 point = slidBallNormalRenderer_->convertToNodeSpace(worldPoint);
    const Size size = slidBallNormalRenderer_->getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(point);
}

// Turns an x in the slider's space into a percent, dropping the fraction: 51 on a bar of length
// 200 gives 25.5, so 25, and setPercent then puts the ball at 50. A bar with no length yields 0
// and avoids the division.
int Slider::getPercentWithBallPos(float px) const {
    if (barLength_ <= 0.0f) return 0;
    // Clamped before the conversion: a point far off the bar must not overflow it.
    float percent = px / barLength_ * 100.0f;
    if (percent < 0.0f) percent = 0.0f;
    if (percent > 100.0f) percent = 100.0f;
    return static_cast<int>(percent);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    // Runs first because hitted_ and touchBeganPosition_ are read right after it. The result is
    // kept in a local, so nothing is read from the slider once the listeners have run.
    const bool claimed = Widget::onTouchBegan(touch, event);
    if (hitted_) {
        const Vec2 point = convertToNodeSpace(touchBeganPosition_);
        setPercent(getPercentWithBallPos(point.x));
        percentChangedEvent();
    }
    return claimed;
}

// Follows the finger by x alone, wherever it is vertically; beyond either end the percent stays at
// 0 or 100. Listeners are told on each move, even when the whole percent has not changed.
void Slider::onTouchMoved(Touch* touch, Event* /*event*/) {
    touchMovePosition_ = touch->getLocation();
    const Vec2 point = convertToNodeSpace(touchMovePosition_);
    setPercent(getPercentWithBallPos(point.x));
    percentChangedEvent();
}

void Slider::onTouchEnded(Touch* touch, Event* event) { Widget::onTouchEnded(touch, event); }

void Slider::onTouchCancelled(Touch* touch, Event* event) { Widget::onTouchCancelled(touch, event); }

void Slider::percentChangedEvent() {
    // A listener may let go of the slider, and eventCallback_ is still read after the first one
    // returns.
    keepAliveThroughCallout(this);
    if (sliderEventListener_ && sliderEventSelector_) {
        (sliderEventListener_->*sliderEventSelector_)(this, EventType::PERCENT_CHANGED);
    }
    if (eventCallback_) eventCallback_(this, EventType::PERCENT_CHANGED);
}

Size Slider::getVirtualRendererSize() const { return barRenderer_->getContentSize(); }

void Slider::onPressStateChangedToNormal() {
    slidBallNormalRenderer_->setVisible(true);
    slidBallPressedRenderer_->setVisible(false);
    slidBallDisabledRenderer_->setVisible(false);
}

void Slider::onPressStateChangedToPressed() {
    slidBallNormalRenderer_->setVisible(false);
    slidBallPressedRenderer_->setVisible(true);
    slidBallDisabledRenderer_->setVisible(false);
}

void Slider::onPressStateChangedToDisabled() {
    slidBallNormalRenderer_->setVisible(false);
    slidBallPressedRenderer_->setVisible(false);
    slidBallDisabledRenderer_->setVisible(true);
}

void Slider::onSizeChanged() {
    Widget::onSizeChanged();
    // Both fits derive from contentSize_, so a new size makes both stale.
    barRendererAdaptDirty_ = true;
    progressBarRendererDirty_ = true;
}

void Slider::adaptRenderers() {
    // The bar goes first because its fit sets barLength_, which setPercent reads at the end of the
    // strip's fit.
    if (barRendererAdaptDirty_) {
        barRendererScaleChangedWithSize();
        barRendererAdaptDirty_ = false;
    }
    if (progressBarRendererDirty_) {
        progressBarRendererScaleChangedWithSize();
        progressBarRendererDirty_ = false;
    }
}

void Slider::barRendererScaleChangedWithSize() {
    // Set before any branch, so the length follows the content size even when an empty image ends
    // the fit early.
    barLength_ = contentSize_.width;
    if (ignoreSize_) {
        barRenderer_->setScale(1.0f);
    } else if (scale9Enabled_) {
        asScale9(barRenderer_)->setPreferredSize(contentSize_);
    } else {
        const Size size = barRenderer_->getContentSize();
        if (size.width <= 0.0f || size.height <= 0.0f) {
            barRenderer_->setScale(1.0f);
            return;
        }
        barRenderer_->setScaleX(contentSize_.width / size.width);
        barRenderer_->setScaleY(contentSize_.height / size.height);
    }
    barRenderer_->setPosition(Vec2(contentSize_.width / 2.0f, contentSize_.height / 2.0f));
    // Moves the ball for the new length: at 25 percent, going from 200 to 300 takes it from x = 50
    // to x = 75.
    setPercent(percent_);
}

void Slider::progressBarRendererScaleChangedWithSize() {
    if (ignoreSize_) {
        if (!scale9Enabled_) {
            // An empty image has nothing to stretch: it stays at its own scale, as
            // every other fit leaves it.
            if (progressBarTextureSize_.width <= 0.0f || progressBarTextureSize_.height <= 0.0f) {
                progressBarRenderer_->setScale(1.0f);
                return;
            }
            // Divides by the recorded full size, not the renderer's current one, which setPercent
            // may already have cropped.
            progressBarRenderer_->setScaleX(contentSize_.width / progressBarTextureSize_.width);
            progressBarRenderer_->setScaleY(contentSize_.height / progressBarTextureSize_.height);
        }
    } else if (scale9Enabled_) {
        asScale9(progressBarRenderer_)->setPreferredSize(contentSize_);
        // Read while the renderer has its full size: setPercent below narrows it to the current
        // percent but takes its height from this value.
        progressBarTextureSize_ = progressBarRenderer_->getContentSize();
    } else {
        if (progressBarTextureSize_.width <= 0.0f || progressBarTextureSize_.height <= 0.0f) {
            progressBarRenderer_->setScale(1.0f);
            return;
        }
        progressBarRenderer_->setScaleX(contentSize_.width / progressBarTextureSize_.width);
        progressBarRenderer_->setScaleY(contentSize_.height / progressBarTextureSize_.height);
    }
    progressBarRenderer_->setPosition(Vec2(0.0f, contentSize_.height / 2.0f));
    // Cuts the strip back to the current percent, now that its full extent is settled.
    setPercent(percent_);
}

Widget* Slider::createCloneInstance() { return create(); }

void Slider::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Slider*>(widget);
    if (!model) return;
    // Copied first because setScale9Enabled passes it on when the mode changes.
    prevIgnoreSize_ = model->prevIgnoreSize_;
    // The mode is settled before the images load, so that they go into renderers of the right
    // kind.
    setScale9Enabled(model->scale9Enabled_);
    loadBarTexture(model->textureFile_, model->barTexType_);
    loadProgressBarTexture(model->progressBarTextureFile_, model->progressBarTexType_);
    loadBallTextureNormal(model->slidBallNormalTextureFile_, model->ballNTexType_);
    loadBallTexturePressed(model->slidBallPressedTextureFile_, model->ballPTexType_);
    loadBallTextureDisabled(model->slidBallDisabledTextureFile_, model->ballDTexType_);
    setPercent(model->percent_);
    sliderEventListener_ = model->sliderEventListener_;
    sliderEventSelector_ = model->sliderEventSelector_;
    eventCallback_ = model->eventCallback_;
}

}  // namespace wren::ui
