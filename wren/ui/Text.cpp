/*
 * Shows one string through a Label child and keeps the widget's size and the label's scale in step
 * with it. The setters for text, font, box and alignment write to the label and then call
 * labelChanged, which passes on the new label size and marks the label for refitting. The refit
 * waits for adaptRenderers, which leaves the text unscaled or stretches it to the widget's box and
 * records the scale that the press zoom starts from. Cloning goes around the setters and writes to
 * the label directly.
 */
#include "wren/ui/Text.h"

#include "wren/platform/FileUtils.h"
#include "wren/text/Label.h"

namespace wren::ui {

// A failed init deletes the widget directly, which is possible only because autorelease has not
// been called yet; afterwards the pool would hold a dangling pointer. On success the caller must
// retain the widget or add it to a parent to keep it.
Text* Text::create() {
    auto* widget = new Text();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, int fontSize) {
    auto* widget = new Text();
    if (!widget->init(textContent, fontName, fontSize)) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* Text::createInstance() { return create(); }

bool Text::init() { return Widget::init(); }

bool Text::init(const std::string& textContent, const std::string& fontName, int fontSize) {
    // The label is used unchecked below, so initRenderer must have run by the time Widget::init
    // returns.
    if (!Widget::init()) return false;
    labelRenderer_->setString(textContent);
    labelChanged();
    // The name goes first because it settles type_, by which setFontSize picks the label call. For
    // a font file and size 24, the label is first configured with the default 10 and then with 24.
    setFontName(fontName);
    setFontSize(fontSize);
    return true;
}

// The text widget has always reported itself as a label.
std::string Text::getDescription() const { return "Label"; }

void Text::initRenderer() {
    labelRenderer_ = Label::create();
    addProtectedChild(labelRenderer_, kRendererZ, kRendererTag);
}

void Text::labelChanged() {
    updateContentSizeWithTextureSize(labelRenderer_->getContentSize());
    labelRendererAdaptDirty_ = true;
}

void Text::setString(const std::string& text) {
    labelRenderer_->setString(text);
    labelChanged();
}

const std::string& Text::getString() const { return labelRenderer_->getString(); }

void Text::setFontName(const std::string& name) {
    if (FileUtils::getInstance()->isFileExist(name)) {
        // A copy of the label's config is changed and handed back, so fields other than path and
        // size keep their values.
        TrueTypeConfig config = labelRenderer_->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = fontSize_;
        labelRenderer_->setTTFConfig(config);
        type_ = Type::TTF;
    } else {
        labelRenderer_->setSystemFontName(name);
        type_ = Type::SYSTEM;
    }
    fontName_ = name;
    labelChanged();
}

void Text::setFontSize(int size) {
    if (type_ == Type::TTF) {
        TrueTypeConfig config = labelRenderer_->getTTFConfig();
        config.fontSize = size;
        labelRenderer_->setTTFConfig(config);
    } else {
        labelRenderer_->setSystemFontSize(static_cast<float>(size));
    }
    // Kept for setFontName, which puts it into the config of a font file chosen later.
    fontSize_ = size;
    labelChanged();
}

void Text::setTextAreaSize(const Size& size) {
    // The casts drop fractions, so a width of 120.7 wraps at 120. Converting a negative float to
    // unsigned is undefined, so the size must not be negative.
    labelRenderer_->setDimensions(static_cast<unsigned int>(size.width), static_cast<unsigned int>(size.height));
    labelChanged();
}

const Size& Text::getTextAreaSize() const { return labelRenderer_->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    // The label takes both alignments in one call, so the vertical one is read back and passed on
    // unchanged.
    labelRenderer_->setAlignment(alignment, labelRenderer_->getVerticalAlignment());
    labelChanged();
}

TextHAlignment Text::getTextHorizontalAlignment() const { return labelRenderer_->getTextAlignment(); }

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    labelRenderer_->setAlignment(labelRenderer_->getTextAlignment(), alignment);
    labelChanged();
}

TextVAlignment Text::getTextVerticalAlignment() const { return labelRenderer_->getVerticalAlignment(); }

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    labelRenderer_->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize) {
    labelRenderer_->enableOutline(outlineColor, outlineSize);
}

Node* Text::getVirtualRenderer() { return labelRenderer_; }

Size Text::getVirtualRendererSize() const { return labelRenderer_->getContentSize(); }

void Text::onPressStateChangedToNormal() {
    if (!touchScaleChangeEnabled_) return;
    // Goes back to the scale recorded by the last refit, not to 1, so text stretched to a box
    // keeps its stretch after a press.
    labelRenderer_->setScaleX(normalScaleValueX_);
    labelRenderer_->setScaleY(normalScaleValueY_);
}

void Text::onPressStateChangedToPressed() {
    if (!touchScaleChangeEnabled_) return;
    // The offset is added to the recorded scale, not to the label's current one, so repeated
    // presses do not add up. With the default 0.5, a fit of 2.0 by 0.5 becomes 2.5 by 1.0.
    labelRenderer_->setScaleX(normalScaleValueX_ + onSelectedScaleOffset_);
    labelRenderer_->setScaleY(normalScaleValueY_ + onSelectedScaleOffset_);
}

void Text::updateFlippedX() { labelRenderer_->setScaleX(flippedX_ ? -1.0f : 1.0f); }

void Text::updateFlippedY() { labelRenderer_->setScaleY(flippedY_ ? -1.0f : 1.0f); }

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    labelRendererAdaptDirty_ = true;
}

void Text::adaptRenderers() {
    // Several setters in a row only raise the flag, so they cost one refit here.
    if (!labelRendererAdaptDirty_) return;
    labelScaleChangedWithSize();
    labelRendererAdaptDirty_ = false;
}

void Text::labelScaleChangedWithSize() {
    if (ignoreSize_) {
        labelRenderer_->setScale(1.0f);
        normalScaleValueX_ = normalScaleValueY_ = 1.0f;
    } else {
        // The text wraps inside the box, then is stretched to fill it.
        labelRenderer_->setDimensions(static_cast<unsigned int>(contentSize_.width),
                                      static_cast<unsigned int>(contentSize_.height));
        // Measured after the dimensions are set, since wrapping changes how large the text comes
        // out.
        const Size textureSize = labelRenderer_->getContentSize();
        // Dividing by a zero extent would give an infinite scale. The early return also leaves the
        // position and the recorded press scales as they were.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            labelRenderer_->setScale(1.0f);
            return;
        }
        // A box of 200 by 50 around a label measuring 100 by 50 gives scales 2 and 1: the axes are
        // independent, so the text's proportions may change.
        const float scaleX = contentSize_.width / textureSize.width;
        const float scaleY = contentSize_.height / textureSize.height;
        labelRenderer_->setScaleX(scaleX);
        labelRenderer_->setScaleY(scaleY);
        normalScaleValueX_ = scaleX;
        normalScaleValueY_ = scaleY;
    }
    labelRenderer_->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
}

Widget* Text::createCloneInstance() { return create(); }

void Text::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Text*>(widget);
    // A null pointer or a widget of another type ends here and leaves the copy's text settings
    // untouched.
    if (!model) return;
    // The copy's label takes the model's settings without drawing: copies are mostly
    // made to be given their own text at once, and the label draws when it is first
    // shown or measured. Until then the copy has the model's size, which the same text
    // in the same font gives anyway. The font is the one the model resolved its name to.
    type_ = model->type_;
    fontName_ = model->fontName_;
    fontSize_ = model->fontSize_;
    // With the type already taken from the model, no file lookup is needed to choose the branch.
    if (type_ == Type::TTF) {
        TrueTypeConfig config = labelRenderer_->getTTFConfig();
        config.fontFilePath = fontName_;
        config.fontSize = fontSize_;
        labelRenderer_->setTTFConfig(config);
    } else {
        labelRenderer_->setSystemFontName(fontName_);
        labelRenderer_->setSystemFontSize(static_cast<float>(fontSize_));
    }
    labelRenderer_->setString(model->getString());
    labelRenderer_->setAlignment(model->getTextHorizontalAlignment(), model->getTextVerticalAlignment());
    const Size& area = model->getTextAreaSize();
    labelRenderer_->setDimensions(static_cast<unsigned int>(area.width), static_cast<unsigned int>(area.height));
    setTouchScaleChangeEnabled(model->touchScaleChangeEnabled_);
    // Sized by its text, the widget measured its still empty label while it took the
    // model's size.
    if (ignoreSize_) ProtectedNode::setContentSize(model->contentSize_);
    // Raised by hand, because labelChanged would also measure the label and so force the drawing
    // that is being put off.
    labelRendererAdaptDirty_ = true;
}

}  // namespace wren::ui
