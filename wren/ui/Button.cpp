/*
 * Draws a widget as one of three stacked images with a title over them, and swaps or animates
 * those images as it is pressed, released or disabled. Loading an image records its name, kind and
 * size and marks its renderer dirty; adaptRenderers later fits the dirty ones to the button's size
 * and keeps the normal and pressed scales, which the press-state handlers use as their resting
 * point. scale9Enabled_ tells which class the three renderers really have, and the casts depend on
 * it, so flag and renderers must change together. The renderers have to exist before anything is
 * loaded, flipped or resized.
 */
#include "wren/ui/Button.h"

#include "wren/actions/PropertyActions.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Sprite.h"
#include "wren/platform/FileUtils.h"
#include "wren/text/Label.h"
#include "wren/ui/WidgetImage.h"

namespace wren::ui {

namespace {

// The title's order is the higher of the two, which puts it above whichever image is visible.
constexpr int32_t kImageZ = -2;
constexpr int32_t kTitleZ = -1;
// Press feedback: added to the fitted scale, not multiplied.
constexpr float kZoomOnPress = 0.1f;
constexpr float kZoomSeconds = 0.05f;

}  // namespace

Button::Button() { setTouchEnabled(true); }

// Construction takes two steps because init is virtual, and a constructor could not reach an
// override of it. A failed init deletes the object and gives null. The result is autoreleased, so
// a caller that needs it for longer must retain it or add it to a parent.
Button* Button::create() {
    auto* widget = new Button();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* Button::createInstance() { return create(); }

bool Button::init() { return Widget::init(); }

// The images come after Widget::init because the loaders use the renderers straight away; an empty
// name leaves that state without an image. This calls Widget::init itself, so a subclass's
// override of the no-argument init does not run here.
bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureResType texType) {
    if (!Widget::init()) return false;
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

std::string Button::getDescription() const { return "Button"; }

// Makes plain sprites, which matches scale9Enabled_ being false at the start; setScale9Enabled
// replaces them when the mode changes.
void Button::initRenderer() {
    buttonNormalRenderer_ = Sprite::create();
    buttonClickedRenderer_ = Sprite::create();
    buttonDisableRenderer_ = Sprite::create();
    addProtectedChild(buttonNormalRenderer_, kImageZ, kRendererTag);
    addProtectedChild(buttonClickedRenderer_, kImageZ, kRendererTag);
    addProtectedChild(buttonDisableRenderer_, kImageZ, kRendererTag);
    titleRenderer_ = Label::create();
    titleRenderer_->enableShadow(Color4B::BLACK, Size(2, -2), 0);
    titleRenderer_->enableOutline(Color4B::BLACK, 2);
    // Centred on its own position, so updateTitleLocation only has to give it the middle of the
    // button.
    titleRenderer_->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(titleRenderer_, kTitleZ, kRendererTag);
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

// An empty name returns before anything is recorded, so setScale9Enabled and copySpecialProperties
// can pass stored names without checking that an image was ever set. The image is not fitted here;
// the dirty flag leaves that to adaptRenderers.
void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    if (normal.empty()) return;
    normalFileName_ = normal;
    normalTexType_ = texType;
    loadWidgetImage(buttonNormalRenderer_, normal, texType, FrameSource::ON_DEMAND, capInsetsNormal_);
    // Read after the load, when the renderer has the new image's size; fitRenderer divides by it
    // in plain mode.
    normalTextureSize_ = buttonNormalRenderer_->getContentSize();
    updateFlippedX();
    updateFlippedY();
    updateContentSizeWithTextureSize(normalTextureSize_);
    normalTextureLoaded_ = true;
    normalTextureAdaptDirty_ = true;
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    if (selected.empty()) return;
    clickedFileName_ = selected;
    pressedTexType_ = texType;
    loadWidgetImage(buttonClickedRenderer_, selected, texType, FrameSource::ON_DEMAND, capInsetsPressed_);
    pressedTextureSize_ = buttonClickedRenderer_->getContentSize();
    updateFlippedX();
    updateFlippedY();
    // This flag also chooses the press feedback: once it is true a press swaps images instead of
    // zooming or greying the normal one, and no method here sets it back.
    pressedTextureLoaded_ = true;
    pressedTextureAdaptDirty_ = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (disabled.empty()) return;
    disabledFileName_ = disabled;
    disabledTexType_ = texType;
    loadWidgetImage(buttonDisableRenderer_, disabled, texType, FrameSource::ON_DEMAND, capInsetsDisabled_);
    disabledTextureSize_ = buttonDisableRenderer_->getContentSize();
    updateFlippedX();
    updateFlippedY();
    disabledTextureLoaded_ = true;
    disabledTextureAdaptDirty_ = true;
}

void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

// The insets are stored in both modes, but the cast is valid only while scale9Enabled_ is true; a
// plain Sprite is not a Scale9Sprite.
void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    capInsetsNormal_ = capInsets;
    if (scale9Enabled_) static_cast<extension::Scale9Sprite*>(buttonNormalRenderer_)->setCapInsets(capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    capInsetsPressed_ = capInsets;
    if (scale9Enabled_) static_cast<extension::Scale9Sprite*>(buttonClickedRenderer_)->setCapInsets(capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    capInsetsDisabled_ = capInsets;
    if (scale9Enabled_) static_cast<extension::Scale9Sprite*>(buttonDisableRenderer_)->setCapInsets(capInsets);
}

// Changes mode by throwing the three renderers away and building new ones of the other class, then
// reloading each from its stored name and kind. Asking for the current mode does nothing.
void Button::setScale9Enabled(bool enabled) {
    if (scale9Enabled_ == enabled) return;
    // With no style set, getVirtualRenderer gives null for a bright button until a style is chosen
    // again.
    brightStyle_ = BrightStyle::NONE;
    scale9Enabled_ = enabled;
    removeProtectedChild(buttonNormalRenderer_, true);
    removeProtectedChild(buttonClickedRenderer_, true);
    removeProtectedChild(buttonDisableRenderer_, true);
    // All three are replaced before the first load, because each load flips every renderer through
    // setFlipped, which casts them all by scale9Enabled_. Replacing and loading them one at a time
    // would cast an old renderer to the wrong class.
    buttonNormalRenderer_ = createImageRenderer(scale9Enabled_);
    buttonClickedRenderer_ = createImageRenderer(scale9Enabled_);
    buttonDisableRenderer_ = createImageRenderer(scale9Enabled_);
    loadTextureNormal(normalFileName_, normalTexType_);
    loadTexturePressed(clickedFileName_, pressedTexType_);
    loadTextureDisabled(disabledFileName_, disabledTexType_);
    addProtectedChild(buttonNormalRenderer_, kImageZ, kRendererTag);
    addProtectedChild(buttonClickedRenderer_, kImageZ, kRendererTag);
    addProtectedChild(buttonDisableRenderer_, kImageZ, kRendererTag);
    switchIgnoreSizeForScale9(scale9Enabled_, prevIgnoreSize_);
    // The new renderers are handed the stored insets; in plain mode these calls only store the
    // same values again.
    setCapInsetsNormalRenderer(capInsetsNormal_);
    setCapInsetsPressedRenderer(capInsetsPressed_);
    setCapInsetsDisabledRenderer(capInsetsDisabled_);
    setBright(bright_);
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSizeUnlessScale9(ignore, scale9Enabled_, prevIgnoreSize_);
}

void Button::setNormalRendererOpacity(uint8_t opacity) {
    if (buttonNormalRenderer_) buttonNormalRenderer_->setOpacity(opacity);
}

// The disabled image wins over any press style. The result is null while a bright button has
// neither the normal nor the highlight style, so callers must allow for that.
Node* Button::getVirtualRenderer() {
    if (!bright_) return buttonDisableRenderer_;
    switch (brightStyle_) {
        case BrightStyle::NORMAL: return buttonNormalRenderer_;
        case BrightStyle::HIGHLIGHT: return buttonClickedRenderer_;
        default: return nullptr;
    }
}

void Button::onPressStateChangedToNormal() {
    buttonNormalRenderer_->setVisible(true);
    buttonClickedRenderer_->setVisible(false);
    buttonDisableRenderer_->setVisible(false);
    if (pressedTextureLoaded_) {
        // The press left the hidden normal image at the enlarged scale, so the release shows it
        // large and shrinks it to its fitted scale. The pressed image is reset at once, ready to
        // grow from its fitted scale at the next press.
        if (pressedActionEnabled_) {
            buttonNormalRenderer_->stopAllActions();
            buttonClickedRenderer_->stopAllActions();
            buttonNormalRenderer_->runAction(
                ScaleTo::create(kZoomSeconds, normalTextureScaleXInSize_, normalTextureScaleYInSize_));
            buttonClickedRenderer_->setScale(pressedTextureScaleXInSize_, pressedTextureScaleYInSize_);
        }
        return;
    }
    if (scale9Enabled_) {
        // Undo the grey of the press.
        for (Node* renderer : {buttonNormalRenderer_, buttonClickedRenderer_, buttonDisableRenderer_}) {
            renderer->setColor(getColor());
            renderer->setOpacity(getOpacity());
        }
    } else {
        // Any running action is stopped first, since it would go on changing the scale set here.
        buttonNormalRenderer_->stopAllActions();
        buttonNormalRenderer_->setScale(normalTextureScaleXInSize_, normalTextureScaleYInSize_);
    }
}

void Button::onPressStateChangedToPressed() {
    if (pressedTextureLoaded_) {
        buttonNormalRenderer_->setVisible(false);
        buttonClickedRenderer_->setVisible(true);
        buttonDisableRenderer_->setVisible(false);
        if (pressedActionEnabled_) {
            buttonNormalRenderer_->stopAllActions();
            buttonClickedRenderer_->stopAllActions();
            // A 100-point-wide image fitted at 2.0 goes to 2.1 and one fitted at 0.5 goes to 0.6,
            // so both grow by 10 points whatever the button's size.
            const float sx = pressedTextureScaleXInSize_ + kZoomOnPress;
            const float sy = pressedTextureScaleYInSize_ + kZoomOnPress;
            buttonClickedRenderer_->runAction(ScaleTo::create(kZoomSeconds, sx, sy));
            // Not visible now, but this is the scale from which the release animation starts.
            buttonNormalRenderer_->setScale(sx, sy);
        }
        return;
    }
    buttonNormalRenderer_->setVisible(true);
    buttonClickedRenderer_->setVisible(true);
    buttonDisableRenderer_->setVisible(false);
    if (scale9Enabled_) {
        buttonNormalRenderer_->setColor(Color3B::GRAY);
    } else {
        buttonNormalRenderer_->stopAllActions();
        buttonNormalRenderer_->setScale(normalTextureScaleXInSize_ + kZoomOnPress,
                                        normalTextureScaleYInSize_ + kZoomOnPress);
    }
}

// Also puts back the fitted scales, which a press may have raised by kZoomOnPress.
void Button::onPressStateChangedToDisabled() {
    buttonNormalRenderer_->setVisible(false);
    buttonClickedRenderer_->setVisible(false);
    buttonDisableRenderer_->setVisible(true);
    buttonNormalRenderer_->setScale(normalTextureScaleXInSize_, normalTextureScaleYInSize_);
    buttonClickedRenderer_->setScale(pressedTextureScaleXInSize_, pressedTextureScaleYInSize_);
}

// Mirrors along x when the first argument is true, otherwise along y. The title and scale-9 images
// are mirrored by a scale of -1, while plain sprites use their own flip flag, because fitRenderer
// and the press zoom overwrite their scale.
void Button::setFlipped(bool x, bool flipped) {
    if (x) {
        titleRenderer_->setScaleX(flipped ? -1.0f : 1.0f);
    } else {
        titleRenderer_->setScaleY(flipped ? -1.0f : 1.0f);
    }
    for (Node* renderer : {buttonNormalRenderer_, buttonClickedRenderer_, buttonDisableRenderer_}) {
        if (scale9Enabled_) {
            if (x) {
                renderer->setScaleX(flipped ? -1.0f : 1.0f);
            } else {
                renderer->setScaleY(flipped ? -1.0f : 1.0f);
            }
        } else if (x) {
            static_cast<Sprite*>(renderer)->setFlippedX(flipped);
        } else {
            static_cast<Sprite*>(renderer)->setFlippedY(flipped);
        }
    }
}

void Button::updateFlippedX() { setFlipped(true, flippedX_); }

void Button::updateFlippedY() { setFlipped(false, flippedY_); }

// The title moves at once, while the images are only marked and wait for adaptRenderers. All three
// are marked because each is fitted to the same content size.
void Button::onSizeChanged() {
    Widget::onSizeChanged();
    updateTitleLocation();
    normalTextureAdaptDirty_ = true;
    pressedTextureAdaptDirty_ = true;
    disabledTextureAdaptDirty_ = true;
}

void Button::updateTitleLocation() {
    titleRenderer_->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
}

void Button::setTitleText(const std::string& text) { titleRenderer_->setString(text); }

const std::string& Button::getTitleText() const { return titleRenderer_->getString(); }

void Button::setTitleColor(const Color3B& color) { titleRenderer_->setColor(color); }

const Color3B& Button::getTitleColor() const { return titleRenderer_->getColor(); }

// The fraction is cut off, not rounded: 12.7 is kept as 12. fontType_ decides which of the label's
// two font settings receives the size.
void Button::setTitleFontSize(float size) {
    const int whole = static_cast<int>(size);
    if (fontType_ == FontType::TTF) {
        TrueTypeConfig config = titleRenderer_->getTTFConfig();
        config.fontSize = whole;
        titleRenderer_->setTTFConfig(config);
    } else {
        titleRenderer_->setSystemFontSize(size);
    }
    titleFontSize_ = whole;
}

// Looks for the file once and leaves the answer in fontType_, which later size changes and clones
// rely on.
void Button::setTitleFontName(const std::string& fontName) {
    applyTitleFont(fontName, FileUtils::getInstance()->isFileExist(fontName) ? FontType::TTF : FontType::SYSTEM);
}

// A TrueType config carries path and size together, so the stored size is filled in along with the
// new path. The system branch sets the name alone, and the size reaches the label through
// setTitleFontSize.
void Button::applyTitleFont(const std::string& fontName, FontType type) {
    if (type == FontType::TTF) {
        TrueTypeConfig config = titleRenderer_->getTTFConfig();
        config.fontFilePath = fontName;
        config.fontSize = titleFontSize_;
        titleRenderer_->setTTFConfig(config);
        fontType_ = FontType::TTF;
    } else {
        titleRenderer_->setSystemFontName(fontName);
        fontType_ = FontType::SYSTEM;
    }
    titleFontName_ = fontName;
}

// The two scale pointers must be both set or both null, as only scaleX is tested. For a 200 by 50
// button and a 100 by 100 plain image the scales are 2.0 and 0.5, and the image is centred at
// (100, 25).
void Button::fitRenderer(Node* renderer, const Size& textureSize, float* scaleX, float* scaleY) {
    if (ignoreSize_) {
        if (!scale9Enabled_) {
            renderer->setScale(1.0f);
            if (scaleX) *scaleX = *scaleY = 1.0f;
        }
    } else if (scale9Enabled_) {
        // A scale-9 image is resized, not scaled, so its resting scale is 1.
        static_cast<extension::Scale9Sprite*>(renderer)->setPreferredSize(contentSize_);
        if (scaleX) *scaleX = *scaleY = 1.0f;
    } else {
        // An image with a zero side, such as one not loaded yet, would make the divisions below
        // meaningless.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            return;
        }
        const float sx = contentSize_.width / textureSize.width;
        const float sy = contentSize_.height / textureSize.height;
        renderer->setScaleX(sx);
        renderer->setScaleY(sy);
        if (scaleX) {
            *scaleX = sx;
            *scaleY = sy;
        }
    }
    renderer->setPosition(Vec2(contentSize_.width / 2.0f, contentSize_.height / 2.0f));
}

// Does the fitting put off by the loaders and onSizeChanged, touching only renderers whose flag is
// set. It has to run before a press for the handlers to find current scales.
void Button::adaptRenderers() {
    if (normalTextureAdaptDirty_) {
        fitRenderer(buttonNormalRenderer_, normalTextureSize_, &normalTextureScaleXInSize_,
                    &normalTextureScaleYInSize_);
        normalTextureAdaptDirty_ = false;
    }
    if (pressedTextureAdaptDirty_) {
        fitRenderer(buttonClickedRenderer_, pressedTextureSize_, &pressedTextureScaleXInSize_,
                    &pressedTextureScaleYInSize_);
        pressedTextureAdaptDirty_ = false;
    }
    if (disabledTextureAdaptDirty_) {
        // No scales are kept for the disabled image, as it has no press feedback.
        fitRenderer(buttonDisableRenderer_, disabledTextureSize_, nullptr, nullptr);
        disabledTextureAdaptDirty_ = false;
    }
}

Widget* Button::createCloneInstance() { return create(); }

// A model that is not a Button is ignored. The order matters: the mode is set first, so each image
// is loaded into a renderer of the right class.
void Button::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Button*>(widget);
    if (!model) return;
    // Copied before the mode change, which passes it to switchIgnoreSizeForScale9.
    prevIgnoreSize_ = model->prevIgnoreSize_;
    setScale9Enabled(model->scale9Enabled_);
    // The insets first: scale-9 images are then cut once, when they are loaded.
    capInsetsNormal_ = model->capInsetsNormal_;
    capInsetsPressed_ = model->capInsetsPressed_;
    capInsetsDisabled_ = model->capInsetsDisabled_;
    loadTextureNormal(model->normalFileName_, model->normalTexType_);
    loadTexturePressed(model->clickedFileName_, model->pressedTexType_);
    loadTextureDisabled(model->disabledFileName_, model->disabledTexType_);
    setCapInsetsNormalRenderer(model->capInsetsNormal_);
    setCapInsetsPressedRenderer(model->capInsetsPressed_);
    setCapInsetsDisabledRenderer(model->capInsetsDisabled_);
    setTitleText(model->getTitleText());
    // The model already knows whether its font is a file: a list cloning a row per item
    // does not look for it on disk again each time.
    applyTitleFont(model->titleFontName_, model->fontType_);
    // Comes after applyTitleFont because it branches on the fontType_ set there.
    setTitleFontSize(static_cast<float>(model->titleFontSize_));
    setTitleColor(model->getTitleColor());
    pressedActionEnabled_ = model->pressedActionEnabled_;
}

}  // namespace wren::ui
