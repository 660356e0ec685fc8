/*
 * Lets a player type text through a UIWRTextField child and reports what happened to listeners.
 * The child raises flags for keyboard and text changes; update polls them, clears each one and
 * calls the listeners, so events come from the update and not from the moment of input. Changes to
 * text or font end in rendererResized, which offers the child's size to the widget and marks it
 * for refitting. laidOutSize_ separately remembers the size the field was given, so that it can
 * still be tapped when its text is short.
 */
#include "wren/ui/TextField.h"

#include <algorithm>

#include "wren/platform/FileUtils.h"
#include "wren/ui/UIWRTextField.h"

namespace wren::ui {

TextField* TextField::create() {
    auto* widget = new TextField();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* TextField::createInstance() { return create(); }

bool TextField::init() {
    if (!Widget::init()) return false;
    // Touch has to be on, because onTouchBegan is what attaches the keyboard.
    setTouchEnabled(true);
    return true;
}

std::string TextField::getDescription() const { return "TextField"; }

void TextField::initRenderer() {
    renderer_ = UIWRTextField::create("input words here", "Thonburi", 20);
    addProtectedChild(renderer_, kRendererZ, kRendererTag);
}

void TextField::onEnter() {
    Widget::onEnter();
    // The child's flags are read only in update, so without this the listeners would hear nothing.
    scheduleUpdate();
}

// ---- text -----------------------------------------------------------------------

void TextField::setText(const std::string& text) {
    std::string kept = text;
    if (renderer_->isMaxLengthEnabled()) {
        const int limit = renderer_->getMaxLength();
        // The guard turns a negative limit into 0. Cast directly, -1 would become the largest
        // size_t and limit nothing.
        kept.resize(UIWRTextField::prefixWithinBytes(kept, limit > 0 ? static_cast<size_t>(limit) : 0));
    }
    if (renderer_->isPasswordEnabled()) {
        renderer_->setPasswordText(kept);
        // Emptied first, so that the inserted text stands alone instead of joining the old one.
        renderer_->setString("");
        renderer_->insertText(kept.c_str(), kept.size());
    } else {
        renderer_->setString(kept);
    }
    rendererResized();
}

const std::string& TextField::getText() const { return renderer_->getString(); }

void TextField::setPlaceHolder(const std::string& text) {
    renderer_->setPlaceHolder(text);
    rendererResized();
}

const std::string& TextField::getPlaceHolder() const { return renderer_->getPlaceHolder(); }

void TextField::setFontName(const std::string& name) {
    if (FileUtils::getInstance()->isFileExist(name)) {
        TrueTypeConfig config = renderer_->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = fontSize_;
        renderer_->setTTFConfig(config);
        // Remembered so that setFontSize later changes the TrueType config and not the system font
        // size.
        fontIsTTF_ = true;
    } else {
        renderer_->setSystemFontName(name);
        fontIsTTF_ = false;
    }
    fontName_ = name;
    rendererResized();
}

void TextField::setFontSize(int size) {
    if (fontIsTTF_) {
        TrueTypeConfig config = renderer_->getTTFConfig();
        config.fontSize = size;
        renderer_->setTTFConfig(config);
    } else {
        renderer_->setSystemFontSize(static_cast<float>(size));
    }
    fontSize_ = size;
    rendererResized();
    renderer_->setCursorFontSize(size);
}

void TextField::setTouchSize(const Size& size) {
    // hitTest uses this size only while touchAreaEnabled_ is set; storing it here does not turn
    // that on.
    touchWidth_ = size.width;
    touchHeight_ = size.height;
}

void TextField::setMaxLengthEnabled(bool enabled) { renderer_->setMaxLengthEnabled(enabled); }

bool TextField::isMaxLengthEnabled() const { return renderer_->isMaxLengthEnabled(); }

void TextField::setMaxLength(int length) {
    renderer_->setMaxLength(length);
    // Setting the text again cuts what is already there to the new limit. With the limit enabled
    // at 4, "abcdef" becomes "abcd"; with it disabled, the text stays whole.
    setText(getText());
}

int TextField::getMaxLength() const { return renderer_->getMaxLength(); }

void TextField::setPasswordEnabled(bool enabled) { renderer_->setPasswordEnabled(enabled); }

bool TextField::isPasswordEnabled() const { return renderer_->isPasswordEnabled(); }

void TextField::setPasswordStyleText(const char* styleText) {
    // A null pointer counts as an empty style, since building a std::string from null is
    // undefined.
    const std::string style = styleText ? styleText : "";
    renderer_->setPasswordStyleText(style);
    passwordStyleText_ = style;
    // Sent through setText again so that text already entered is shown in the new style.
    setText(getText());
}

void TextField::setAttachWithIME(bool attach) { renderer_->setAttachWithIME(attach); }

void TextField::setColor(const Color3B& color) { renderer_->setColor(color); }

// ---- events ---------------------------------------------------------------------

void TextField::addTargetEventListener(Ref* target, SEL_TextFieldEvent selector) {
    eventTarget_ = target;
    eventSelector_ = selector;
}

// Whether the field still runs afterwards: a listener may take it out of the tree.
bool TextField::sendEvent(EventType type) {
    // A listener may drop the last reference to the field, yet members are still read after the
    // calls, so the field must outlive them.
    keepAliveThroughCallout(this);
    // The selector goes first, and the function is called even if the selector's target took the
    // field out of the tree.
    if (eventTarget_ && eventSelector_) (eventTarget_->*eventSelector_)(this, type);
    if (eventFunction_) eventFunction_(this, type);
    return running_;
}

// A field that a listener removed reports nothing more: the flags left wait until it
// runs again, as they do for any field that is not running.
void TextField::update(float /*delta*/) {
    if (renderer_->getAttachWithIME()) {
        // Cleared before the listeners run, so a flag raised again during the call survives until
        // the next update.
        renderer_->setAttachWithIME(false);
        if (!sendEvent(EventType::ATTACH_WITH_IME)) return;
    }
    if (renderer_->getDetachWithIME()) {
        renderer_->setDetachWithIME(false);
        if (!sendEvent(EventType::DETACH_WITH_IME)) return;
    }
    if (renderer_->getInsertText()) {
        renderer_->setInsertText(false);
        // The result is set aside because the box must be refreshed even for a field that was just
        // removed. The refresh comes after the event so that it also covers text the listener
        // changed.
        const bool running = sendEvent(EventType::INSERT_TEXT);
        rendererResized();
        if (!running) return;
    }
    if (renderer_->getInputRefused()) {
        renderer_->setInputRefused(false);
        if (inputRefused_) {
            // This callback does not go through sendEvent, so it needs its own hold on the field
            // and its own check of running_.
            keepAliveThroughCallout(this);
            // A copy: the callback may replace itself.
            const InputRefusedCallback callback = inputRefused_;
            callback(this);
            if (!running_) return;
        }
    }
    if (renderer_->getDeleteBackward()) {
        renderer_->setDeleteBackward(false);
        sendEvent(EventType::DELETE_BACKWARD);
        rendererResized();
    }
}

// ---- touches --------------------------------------------------------------------

bool TextField::hitTest(const Vec2& worldPoint) {
    const Vec2 point = convertToNodeSpace(worldPoint);
    if (touchAreaEnabled_) {
        // Centres the touch area on the content box and lets it reach outside. For content of 100
        // by 40 and a touch size of 200 by 80, the origin is (-50, -20).
        const Vec2 origin(contentSize_.width / 2 - touchWidth_ / 2, contentSize_.height / 2 - touchHeight_ / 2);
        return Rect(origin.x, origin.y, touchWidth_, touchHeight_).containsPoint(point);
    }
    // The field's box follows its text (or placeholder), but a player taps anywhere on
    // the field as it was laid out: the larger of the two boxes takes the touch, about
    // the anchor the text grows from.
    const Size area(std::max(contentSize_.width, laidOutSize_.width), std::max(contentSize_.height, laidOutSize_.height));
    // With a middle anchor, content 40 wide and a laid-out width of 200, the anchor lies at x = 20
    // and the origin at 20 - 100 = -80, so taps from -80 to 120 count.
    const Vec2 origin = getAnchorPointInPoints() - Vec2(anchorPoint_.x * area.width, anchorPoint_.y * area.height);
    return Rect(origin.x, origin.y, area.width, area.height).containsPoint(point);
}

bool TextField::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Widget::onTouchBegan(touch, event);
    // hitted_ is read only after the base call, which does the hit testing. The returned value is
    // the base's own answer, whichever branch runs.
    if (hitted_) {
        renderer_->attachWithIME();
        // Clearing the placeholder can shrink the box of an empty field to almost nothing, which
        // is why hitTest also considers laidOutSize_.
        renderer_->setPlaceHolder("");
        rendererResized();
    } else {
        touchMissed();
    }
    return claimed;
}

void TextField::touchMissed() { renderer_->detachWithIME(); }

// ---- size -----------------------------------------------------------------------

Node* TextField::getVirtualRenderer() { return renderer_; }

Size TextField::getVirtualRendererSize() const { return renderer_->getContentSize(); }

void TextField::rendererResized() {
    // Marked even if the widget's size ends up the same, since the child may still need its box
    // and position set again.
    rendererDirty_ = true;
    updateContentSizeWithTextureSize(renderer_->getContentSize());
}

// While the field follows its text and the child measures 80 by 20, a call with 80 by 20 leaves
// laidOutSize_ alone, but 200 by 40 replaces it. The renderer is tested for null because the size
// may be set before the child exists.
void TextField::setContentSize(const Size& size) {
    // The box that follows the text is set through here too (and by the layout's passes,
    // which hand the text's size again): only another size is one the field was given.
    if (!(ignoreSize_ && renderer_ && size.equals(renderer_->getContentSize()))) laidOutSize_ = size;
    Widget::setContentSize(size);
}

void TextField::onSizeChanged() {
    Widget::onSizeChanged();
    rendererDirty_ = true;
}

void TextField::adaptRenderers() {
    if (!rendererDirty_) return;
    fitRendererToSize();
    rendererDirty_ = false;
}

void TextField::fitRendererToSize() {
    // A fixed box is given to the child to lay its text out in, with fractions dropped (99.6
    // becomes 99); the child is not scaled. When the text decides the size, only the position is
    // set.
    if (!ignoreSize_) {
        renderer_->setDimensions(static_cast<unsigned int>(contentSize_.width),
                                 static_cast<unsigned int>(contentSize_.height));
    }
    renderer_->setPosition(Vec2(contentSize_.width / 2, contentSize_.height / 2));
}

// ---- cloning --------------------------------------------------------------------

Widget* TextField::createCloneInstance() { return create(); }

void TextField::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<TextField*>(widget);
    if (!model) return;
    laidOutSize_ = model->laidOutSize_;
    setText(model->getText());
    setPlaceHolder(model->getPlaceHolder());
    // The size is stored before the name because setFontName reads fontSize_ when it fills in a
    // TrueType config.
    setFontSize(model->fontSize_);
    setFontName(model->fontName_);
    // Both limit settings go straight to the child, and the setText after them applies the pair in
    // one pass.
    renderer_->setMaxLengthEnabled(model->renderer_->isMaxLengthEnabled());
    renderer_->setMaxLength(model->renderer_->getMaxLength());
    setText(getText());
    renderer_->setPasswordEnabled(model->renderer_->isPasswordEnabled());
    // Also sets the text again, so the password mode from the line above must already be in place
    // for the text to take the masked path.
    setPasswordStyleText(model->passwordStyleText_.c_str());
    // Pending flags are copied after the last setText, whose insertText call may raise flags of
    // its own. The copy then reports in its first update what the model had pending.
    renderer_->setAttachWithIME(model->renderer_->getAttachWithIME());
    renderer_->setDetachWithIME(model->renderer_->getDetachWithIME());
    renderer_->setInsertText(model->renderer_->getInsertText());
    renderer_->setDeleteBackward(model->renderer_->getDeleteBackward());
    renderer_->setInputRefused(model->renderer_->getInputRefused());
    // The copy calls the same listeners as the model; they can tell the two apart by the sender
    // passed to them.
    eventFunction_ = model->eventFunction_;
    inputRefused_ = model->inputRefused_;
    eventTarget_ = model->eventTarget_;
    eventSelector_ = model->eventSelector_;
}

}  // namespace wren::ui
