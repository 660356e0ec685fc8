/*
 * Shows a toggle built from five sprites: a background for each of the normal, pressed and
 * disabled states, and a cross for the enabled and disabled ones. The press-state handlers choose
 * the visible background, while isSelected_ decides whether a cross goes with it. A completed
 * press flips isSelected_ and then tells the listeners; setting the state from code tells nobody.
 * Loaders and size changes only mark sprites dirty, and adaptRenderers fits them later. All five
 * sprites must exist before any image is loaded, since each load flips the whole set.
 */
#include "wren/ui/CheckBox.h"

#include "wren/nodes/Sprite.h"
#include "wren/ui/WidgetImage.h"

namespace wren::ui {

CheckBox::CheckBox() { setTouchEnabled(true); }

// Gives null when init fails, after deleting the object. Otherwise the box is autoreleased, and
// the caller must retain it or add it to a parent to keep it.
CheckBox* CheckBox::create() {
    auto* widget = new CheckBox();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* CheckBox::createInstance() { return create(); }

// Makes sure the box starts unselected, with the cross hidden to match. The cross sprite must
// already exist when Widget::init returns.
bool CheckBox::init() {
    if (!Widget::init()) return false;
    if (isSelected_) {
        isSelected_ = false;
        frontCrossRenderer_->setVisible(false);
    }
    return true;
}

bool CheckBox::init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                    const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                    TextureResType texType) {
    // Goes through the no-argument init, so the selection is reset here as well.
    if (!init()) return false;
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

std::string CheckBox::getDescription() const { return "CheckBox"; }

// All five share one z value, so the order of adding is kept meaningful: each cross is added after
// the backgrounds it appears with.
void CheckBox::initRenderer() {
    backGroundBoxRenderer_ = Sprite::create();
    backGroundSelectedBoxRenderer_ = Sprite::create();
    frontCrossRenderer_ = Sprite::create();
    backGroundBoxDisabledRenderer_ = Sprite::create();
    frontCrossDisabledRenderer_ = Sprite::create();
    for (Sprite* renderer : {backGroundBoxRenderer_, backGroundSelectedBoxRenderer_, frontCrossRenderer_,
                             backGroundBoxDisabledRenderer_, frontCrossDisabledRenderer_}) {
        addProtectedChild(renderer, kRendererZ, kRendererTag);
    }
}

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType) {
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

// An empty name keeps the current image, which lets copySpecialProperties pass on names that were
// never set. This is the one loader that reports a size to the widget, so the normal background
// sets the size of a box sized by its image.
void CheckBox::loadTextureBackGround(const std::string& backGround, TextureResType type) {
    if (backGround.empty()) return;
    backGroundFileName_ = backGround;
    backGroundTexType_ = type;
    loadWidgetImage(backGroundBoxRenderer_, backGround, type, FrameSource::CACHE);
    // The flip is applied again once the new image is in; both calls run over all five sprites,
    // not just this one.
    updateFlippedX();
    updateFlippedY();
    updateContentSizeWithTextureSize(backGroundBoxRenderer_->getContentSize());
    backGroundBoxRendererAdaptDirty_ = true;
}

void CheckBox::loadTextureBackGroundSelected(const std::string& backGroundSelected, TextureResType texType) {
    if (backGroundSelected.empty()) return;
    backGroundSelectedFileName_ = backGroundSelected;
    backGroundSelectedTexType_ = texType;
    loadWidgetImage(backGroundSelectedBoxRenderer_, backGroundSelected, texType, FrameSource::CACHE);
    updateFlippedX();
    updateFlippedY();
    backGroundSelectedBoxRendererAdaptDirty_ = true;
}

// The cross never affects the box's size; it is only marked to be fitted to it.
void CheckBox::loadTextureFrontCross(const std::string& cross, TextureResType texType) {
    if (cross.empty()) return;
    frontCrossFileName_ = cross;
    frontCrossTexType_ = texType;
    loadWidgetImage(frontCrossRenderer_, cross, texType, FrameSource::CACHE);
    updateFlippedX();
    updateFlippedY();
    frontCrossRendererAdaptDirty_ = true;
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& backGroundDisabled, TextureResType texType) {
    if (backGroundDisabled.empty()) return;
    backGroundDisabledFileName_ = backGroundDisabled;
    backGroundDisabledTexType_ = texType;
    loadWidgetImage(backGroundBoxDisabledRenderer_, backGroundDisabled, texType, FrameSource::CACHE);
    updateFlippedX();
    updateFlippedY();
    backGroundBoxDisabledRendererAdaptDirty_ = true;
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled, TextureResType texType) {
    if (frontCrossDisabled.empty()) return;
    frontCrossDisabledFileName_ = frontCrossDisabled;
    frontCrossDisabledTexType_ = texType;
    loadWidgetImage(frontCrossDisabledRenderer_, frontCrossDisabled, texType, FrameSource::CACHE);
    updateFlippedX();
    updateFlippedY();
    frontCrossDisabledRendererAdaptDirty_ = true;
}

// Sends no event, so code can set the state without calling its own listener back. Setting the
// current state again does nothing.
void CheckBox::setSelectedState(bool selected) {
    if (selected == isSelected_) return;
    isSelected_ = selected;
    frontCrossRenderer_->setVisible(isSelected_);
}

// Holds a single target and method, so a second call replaces the first pair. This is separate
// from checkBoxEventCallback_, and both are told when both are set.
void CheckBox::addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector) {
    checkBoxEventListener_ = target;
    checkBoxEventSelector_ = selector;
}

void CheckBox::onPressStateChangedToNormal() {
    backGroundBoxRenderer_->setVisible(true);
    backGroundSelectedBoxRenderer_->setVisible(false);
    backGroundBoxDisabledRenderer_->setVisible(false);
    frontCrossDisabledRenderer_->setVisible(false);
    frontCrossRenderer_->setVisible(isSelected_);
}

// The enabled cross is left as it is, so a selected box keeps its cross during the press; the
// selection changes only on release.
void CheckBox::onPressStateChangedToPressed() {
    backGroundBoxRenderer_->setVisible(false);
    backGroundSelectedBoxRenderer_->setVisible(true);
    backGroundBoxDisabledRenderer_->setVisible(false);
    frontCrossDisabledRenderer_->setVisible(false);
}

// The enabled cross is hidden whatever the selection, and the disabled one takes over showing it.
void CheckBox::onPressStateChangedToDisabled() {
    backGroundBoxRenderer_->setVisible(false);
    backGroundSelectedBoxRenderer_->setVisible(false);
    backGroundBoxDisabledRenderer_->setVisible(true);
    frontCrossRenderer_->setVisible(false);
    frontCrossDisabledRenderer_->setVisible(isSelected_);
}

// The state changes before the event goes out, so a listener that asks the box sees the new value.
// The event is also the last step: nothing here touches the box after a listener has run.
void CheckBox::releaseUpEvent() {
    Widget::releaseUpEvent();
    if (isSelected_) {
        setSelectedState(false);
        unSelectedEvent();
    } else {
        setSelectedState(true);
        selectedEvent();
    }
}

void CheckBox::selectedEvent() { sendEvent(EventType::SELECTED); }

void CheckBox::unSelectedEvent() { sendEvent(EventType::UNSELECTED); }

void CheckBox::sendEvent(EventType type) {
    // A listener may take the box out of the tree and drop it.
    keepAliveThroughCallout(this);
    // The callback goes first. The listener fields are read only after it returns, so a callback
    // that replaces or clears them decides who is told next. A target without a method, or a
    // method without a target, is skipped.
    if (checkBoxEventCallback_) checkBoxEventCallback_(this, type);
    if (checkBoxEventListener_ && checkBoxEventSelector_) (checkBoxEventListener_->*checkBoxEventSelector_)(this, type);
}

// The normal background stands for the box in every state, so the size reported below does not
// change when the box is pressed or disabled.
Node* CheckBox::getVirtualRenderer() { return backGroundBoxRenderer_; }

Size CheckBox::getVirtualRendererSize() const { return backGroundBoxRenderer_->getContentSize(); }

void CheckBox::updateFlippedX() {
    for (Sprite* renderer : {backGroundBoxRenderer_, backGroundSelectedBoxRenderer_, frontCrossRenderer_,
                             backGroundBoxDisabledRenderer_, frontCrossDisabledRenderer_}) {
        renderer->setFlippedX(flippedX_);
    }
}

void CheckBox::updateFlippedY() {
    for (Sprite* renderer : {backGroundBoxRenderer_, backGroundSelectedBoxRenderer_, frontCrossRenderer_,
                             backGroundBoxDisabledRenderer_, frontCrossDisabledRenderer_}) {
        renderer->setFlippedY(flippedY_);
    }
}

void CheckBox::onSizeChanged() {
    Widget::onSizeChanged();
    backGroundBoxRendererAdaptDirty_ = true;
    backGroundSelectedBoxRendererAdaptDirty_ = true;
    frontCrossRendererAdaptDirty_ = true;
    backGroundBoxDisabledRendererAdaptDirty_ = true;
    frontCrossDisabledRendererAdaptDirty_ = true;
}

// Pairs each dirty flag with its sprite so that one loop serves all five. The table is rebuilt on
// each call and holds pointers to the flags, so clearing an entry clears the member itself. A
// further sprite would need a row here, a flag in onSizeChanged and a place in both flip lists.
void CheckBox::adaptRenderers() {
    const struct {
        bool* dirty;
        Sprite* renderer;
    } renderers[] = {{&backGroundBoxRendererAdaptDirty_, backGroundBoxRenderer_},
                     {&backGroundSelectedBoxRendererAdaptDirty_, backGroundSelectedBoxRenderer_},
                     {&frontCrossRendererAdaptDirty_, frontCrossRenderer_},
                     {&backGroundBoxDisabledRendererAdaptDirty_, backGroundBoxDisabledRenderer_},
                     {&frontCrossDisabledRendererAdaptDirty_, frontCrossDisabledRenderer_}};
    for (const auto& entry : renderers) {
        if (!*entry.dirty) continue;
        fitRendererToSize(entry.renderer, contentSize_, ignoreSize_);
        *entry.dirty = false;
    }
}

Widget* CheckBox::createCloneInstance() { return create(); }

// A model that is not a CheckBox leaves the clone as it was. The images are reloaded from the
// model's stored names and kinds.
void CheckBox::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<CheckBox*>(widget);
    if (!model) return;
    loadTextureBackGround(model->backGroundFileName_, model->backGroundTexType_);
    loadTextureBackGroundSelected(model->backGroundSelectedFileName_, model->backGroundSelectedTexType_);
    loadTextureFrontCross(model->frontCrossFileName_, model->frontCrossTexType_);
    loadTextureBackGroundDisabled(model->backGroundDisabledFileName_, model->backGroundDisabledTexType_);
    loadTextureFrontCrossDisabled(model->frontCrossDisabledFileName_, model->frontCrossDisabledTexType_);
    // Raises no event, so cloning a selected box does not call the listener.
    setSelectedState(model->isSelected_);
    // The clone reports to the same listener and callback as its model; they can tell the boxes
    // apart by the sender passed to them.
    checkBoxEventListener_ = model->checkBoxEventListener_;
    checkBoxEventSelector_ = model->checkBoxEventSelector_;
    checkBoxEventCallback_ = model->checkBoxEventCallback_;
}

}  // namespace wren::ui
