/*
 * Keeps a widget's size, position, touches, focus and layout data in step with the tree it sits
 * in. A size change runs from setContentSize through onSizeChanged into updateSizeAndPosition of
 * the child widgets, which carries it down the tree. A touch comes in through the listener that
 * setTouchEnabled installs, has to pass the checks in onTouchBegan, and its begin, moves and end
 * then go to the widget parent before the callback. Sizes and positions are held both in points
 * and as fractions, and the type fields decide which of the two is derived from the other on
 * entering the tree.
 */
#include "wren/ui/Widget.h"

#include <algorithm>

#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventFocus.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/base/Touch.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LayoutParameter.h"

namespace wren::ui {

Widget* Widget::focusedWidget_ = nullptr;

namespace {

// Per axis: the part of the parent's side, 0 against a side that has no length.
Vec2 fractionOf(const Size& size, const Size& parent) {
    return Vec2(parent.width > 0.0f ? size.width / parent.width : 0.0f,
                parent.height > 0.0f ? size.height / parent.height : 0.0f);
}

// A position as parts of the parent: all or nothing, as a point without a parent
// area has no meaningful fraction on either axis.
Vec2 positionFractionOf(const Vec2& position, const Size& parent) {
    if (parent.width <= 0.0f || parent.height <= 0.0f) return Vec2(0, 0);
    return Vec2(position.x / parent.width, position.y / parent.height);
}

}  // namespace

Widget* Widget::create() {
    auto* widget = new Widget();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Widget::~Widget() {
    // Taken out of the member first: a watcher that calls removeWatcher from widgetGone then
    // changes the emptied watchers_, not the list being walked. The subclass parts are already
    // destroyed here, so a watcher is handed a bare Widget.
    const std::vector<WidgetWatcher*> watchers = std::move(watchers_);
    for (WidgetWatcher* watcher : watchers) watcher->widgetGone(this);
    // The listener's lambdas hold a plain pointer to this widget, so it has to leave the
    // dispatcher before the memory goes.
    setTouchEnabled(false);
    if (focusedWidget_ == this) focusedWidget_ = nullptr;
    for (auto& entry : layoutParameters_) entry.second->release();
    layoutParameters_.clear();
}

bool Widget::init() {
    if (!ProtectedNode::init()) return false;
    // The renderer comes first: setBright runs a press-state hook and ignoreContentAdaptWithSize
    // asks for the renderer's size, and a subclass may answer both with what initRenderer made.
    initRenderer();
    setBright(true);
    onFocusChanged = [this](Widget* losing, Widget* gaining) { onFocusChange(losing, gaining); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

std::string Widget::getDescription() const { return "Widget"; }

// ---- state --------------------------------------------------------------------

void Widget::setEnabled(bool enabled) { enabled_ = enabled; }

// The hook runs even when the value stays the same. Switching off leaves brightStyle_ as it was;
// switching on resets it to NORMAL.
void Widget::setBright(bool bright) {
    bright_ = bright;
    if (bright_) {
        brightStyle_ = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    // Recorded also while the widget is not bright, because onTouchEnded reads it to tell a
    // release from a cancel.
    highlighted_ = highlighted;
    if (bright_) {
        if (highlighted_) {
            if (brightStyle_ != BrightStyle::HIGHLIGHT) {
                brightStyle_ = BrightStyle::HIGHLIGHT;
                onPressStateChangedToPressed();
            }
        } else if (brightStyle_ != BrightStyle::NORMAL) {
            brightStyle_ = BrightStyle::NORMAL;
            onPressStateChangedToNormal();
        }
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setTouchEnabled(bool enabled) {
    // Without this check a second enable would overwrite touchListener_ and leave the first
    // listener registered.
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (touchEnabled_) {
        touchListener_ = EventListenerTouchOneByOne::create();
        touchListener_->retain();
        touchListener_->setSwallowTouches(true);
        touchListener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        touchListener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        touchListener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        touchListener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        if (eventDispatcher_) eventDispatcher_->addEventListenerWithSceneGraphPriority(touchListener_, this);
    } else {
        if (eventDispatcher_ && touchListener_) eventDispatcher_->removeEventListener(touchListener_);
        safeRelease(touchListener_);
    }
}

void Widget::addTouchEventListener(const ccWidgetTouchCallback& callback) { touchEventCallback_ = callback; }

Widget* Widget::getChildWidgetByName(const std::string& name) const {
    for (Node* child : children_) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->getName() == name) return widget;
    }
    return nullptr;
}

void Widget::setFlippedX(bool flippedX) {
    flippedX_ = flippedX;
    updateFlippedX();
}

void Widget::setFlippedY(bool flippedY) {
    flippedY_ = flippedY;
    updateFlippedY();
}

// ---- size and position --------------------------------------------------------

Size Widget::parentSize() const {
    if (Widget* parent = getWidgetParent()) return parent->getContentSize();
    return parent_ ? parent_->getContentSize() : Size::ZERO;
}

void Widget::setContentSize(const Size& size) {
    ProtectedNode::setContentSize(size);
    // The size asked for is kept even if ignore size puts the renderer's size into contentSize_.
    // While running, the fraction follows it: 50 x 50 in a 200 x 100 parent gives 0.25 and 0.5.
    customSize_ = size;
    // The anchor in points stays the one of the size asked for.
    if (ignoreSize_) contentSize_ = getVirtualRendererSize();
    if (running_) sizePercent_ = fractionOf(customSize_, parentSize());
    onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent) {
    sizePercent_ = percent;
    // Until the widget runs, the custom size stays and only the fraction is stored; onEnter
    // applies it if the size type is PERCENT and otherwise derives it anew from the custom size.
    Size size = customSize_;
    if (running_) {
        const Size parent = parentSize();
        size = Size(parent.width * percent.x, parent.height * percent.y);
    }
    setContentSize(ignoreSize_ ? getVirtualRendererSize() : size);
    // setContentSize has just stored its argument as customSize_, which with ignore size on is the
    // renderer's size, so the computed size is put back.
    customSize_ = size;
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (ignoreSize_ == ignore) return;
    ignoreSize_ = ignore;
    // setContentSize stores what it is given, so switching on also makes the natural size the
    // custom size.
    setContentSize(ignoreSize_ ? getVirtualRendererSize() : customSize_);
    onSizeChanged();
}

void Widget::ignoreSizeUnlessScale9(bool ignore, bool scale9, bool& remembered) {
    if (scale9 && ignore) return;
    // The qualified call stays in this class; a virtual one would enter an override that itself
    // uses this helper again, without end.
    Widget::ignoreContentAdaptWithSize(ignore);
    remembered = ignore;
}

void Widget::switchIgnoreSizeForScale9(bool scale9, bool& remembered) {
    if (scale9) {
        // Read before the call, and written to `remembered` after it, because an override of
        // ignoreContentAdaptWithSize may write `remembered` too.
        const bool before = ignoreSize_;
        ignoreContentAdaptWithSize(false);
        remembered = before;
    } else {
        ignoreContentAdaptWithSize(remembered);
    }
}

// For size and position alike, PERCENT computes points from the stored fraction, while ABSOLUTE
// keeps the points and recomputes the fraction. With a 200 x 100 parent, a position fraction of
// (0.5, 0.25) becomes (100, 25), and an absolute position of (50, 20) gives the fraction (0.25,
// 0.2).
void Widget::updateSizeAndPosition(const Size& parentSize) {
    switch (sizeType_) {
        case SizeType::PERCENT: {
            const Size size(parentSize.width * sizePercent_.x, parentSize.height * sizePercent_.y);
            setContentSize(ignoreSize_ ? getVirtualRendererSize() : size);
            customSize_ = size;
            break;
        }
        case SizeType::ABSOLUTE:
            setContentSize(ignoreSize_ ? getVirtualRendererSize() : customSize_);
            sizePercent_ = fractionOf(customSize_, parentSize);
            break;
    }
    onSizeChanged();

    Vec2 position = position_;
    switch (positionType_) {
        case PositionType::PERCENT:
            position = Vec2(parentSize.width * positionPercent_.x, parentSize.height * positionPercent_.y);
            break;
        case PositionType::ABSOLUTE:
            positionPercent_ = positionFractionOf(position, parentSize);
            break;
    }
    setPosition(position);
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    setContentSize(ignoreSize_ ? size : customSize_);
    onSizeChanged();
}

void Widget::setPosition(const Vec2& position) {
    if (running_) {
        if (Widget* parent = getWidgetParent()) {
            positionPercent_ = positionFractionOf(position, parent->getContentSize());
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent) {
    // Only stored while the widget is not running or its parent is a plain node. On entering the
    // tree it takes effect with PERCENT; with ABSOLUTE it is replaced by the fraction of the
    // current position.
    positionPercent_ = percent;
    if (running_) {
        if (Widget* parent = getWidgetParent()) {
            const Size size = parent->getContentSize();
            setPosition(Vec2(size.width * percent.x, size.height * percent.y));
        }
    }
}

void Widget::onSizeChanged() {
    // A copy is walked, so a child list that changes during an update does not upset the loop.
    // Plain nodes are skipped, and widgets below them are not reached from here.
    for (Node* child : Vector<Node*>(children_)) {
        if (auto* widget = dynamic_cast<Widget*>(child)) widget->updateSizeAndPosition(contentSize_);
    }
}

Vec2 Widget::getWorldPosition() const {
    return convertToWorldSpace(Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height));
}

// A position of 100, an anchor of 0.5 and a width of 40 give a left edge of 80 and a right edge of
// 120; scale and rotation are not counted.
float Widget::getLeftBoundary() const { return position_.x - anchorPoint_.x * contentSize_.width; }

float Widget::getBottomBoundary() const { return position_.y - anchorPoint_.y * contentSize_.height; }

float Widget::getRightBoundary() const { return getLeftBoundary() + contentSize_.width; }

float Widget::getTopBoundary() const { return getBottomBoundary() + contentSize_.height; }

// ---- tree ---------------------------------------------------------------------

Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(parent_); }

Widget* Widget::getAncestorWidget(Node* node) const {
    if (!node) return nullptr;
    for (Node* parent = node->getParent(); parent; parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent)) return widget;
    }
    return nullptr;
}

// ---- touches ------------------------------------------------------------------

bool Widget::hitTest(const Vec2& worldPoint) {
    const Vec2 point = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(point);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) {
    // Every clipping layout above counts, also past plain nodes between them.
    for (Node* node = parent_; node; node = node->getParent()) {
        auto* layout = dynamic_cast<Layout*>(node);
        if (layout && layout->isClippingEnabled() && !layout->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event* event) {
    hitted_ = false;
    // Enabled state is asked of the widget ancestors, visibility of every node above, plain ones
    // too. The first that fails ends the search, and touchBeganPosition_ then keeps its old value.
    bool reachable = visible_ && enabled_;
    for (Widget* ancestor = getAncestorWidget(this); reachable && ancestor; ancestor = getAncestorWidget(ancestor)) {
        reachable = ancestor->isEnabled();
    }
    for (Node* node = parent_; reachable && node; node = node->getParent()) reachable = node->isVisible();
    if (reachable) {
        touchBeganPosition_ = touch->getLocation();
        if (hitTest(touchBeganPosition_) && isClippingParentContainsPoint(touchBeganPosition_)) hitted_ = true;
    }
    if (!hitted_) return false;

    setHighlighted(true);
    reportTouchToParent(TouchEventType::BEGAN, touch);
    pushDownEvent();
    if (event) event->stopPropagation();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event) {
    touchMovePosition_ = touch->getLocation();
    const bool inside = hitTest(touchMovePosition_);
    setHighlighted(inside);
    // Moves go up like the other phases: the widgets of a scrolling view sit in
    // containers that take no touches themselves (its inner container, its pages),
    // and the view must still see a drag that starts on one of them.
    reportTouchToParent(TouchEventType::MOVED, touch);
    moveEvent();
    if (event && inside) event->stopPropagation();
}

void Widget::onTouchEnded(Touch* touch, Event* event) {
    touchEndPosition_ = touch->getLocation();
    reportTouchToParent(TouchEventType::ENDED, touch);
    // Read after the parent has seen the end, so a parent that dropped the highlight there turns
    // the release into a cancel, and before the next step clears it.
    const bool highlighted = highlighted_;
    setHighlighted(false);
    if (highlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
    if (event) event->stopPropagation();
}

void Widget::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // Passes the report up unchanged, with `sender` still the touched widget, until an override
    // takes it or the direct parent is not a widget.
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(event, sender, touch);
}

// The callback may take the widget out of the tree and drop it: the widget, its
// subclasses' code after the call and the touch handlers above still run on it.
void Widget::sendTouchEvent(TouchEventType type) {
    if (!touchEventCallback_) return;
    keepAliveThroughCallout(this);
    touchEventCallback_(this, type);
}

void Widget::pushDownEvent() { sendTouchEvent(TouchEventType::BEGAN); }

void Widget::moveEvent() { sendTouchEvent(TouchEventType::MOVED); }

void Widget::releaseUpEvent() { sendTouchEvent(TouchEventType::ENDED); }

void Widget::cancelUpEvent() { sendTouchEvent(TouchEventType::CANCELED); }

void Widget::reportTouchToParent(TouchEventType type, Touch* touch) {
    Widget* parent = getWidgetParent();
    if (!parent) return;
    // A scrolling parent's listeners may remove this widget, or the parent with it.
    keepAliveThroughCallout(this);
    parent->interceptTouchEvent(type, this, touch);
}

// ---- layout parameters --------------------------------------------------------

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (!parameter) return;
    const auto type = static_cast<int32_t>(parameter->getLayoutType());
    LayoutParameter*& slot = layoutParameters_[type];
    if (slot != parameter) {
        // The new one is retained before the old one is released, in case the old one holds the
        // last reference to it. Setting the same object again leaves the counts alone.
        parameter->retain();
        if (slot) slot->release();
        slot = parameter;
    }
    layoutParameterType_ = type;
}

LayoutParameter* Widget::getLayoutParameter() const {
    auto found = layoutParameters_.find(layoutParameterType_);
    return found == layoutParameters_.end() ? nullptr : found->second;
}

// ---- node ---------------------------------------------------------------------

void Widget::onEnter() {
    // Fractions need the size of the parent, which may be a new one; doing this before the base
    // call lets that code find the widget already placed.
    updateSizeAndPosition(parentSize());
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    // Comes before the base visit so that the renderers are fitted in the same draw; a hidden
    // widget puts the work off until it shows.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// ---- focus --------------------------------------------------------------------

Widget* Widget::getCurrentFocusedWidget() { return focusedWidget_; }

void Widget::setFocused(bool focused) {
    // Losing focus leaves focusedWidget_ as it is; it changes when another widget is focused or
    // this one is destroyed.
    focused_ = focused;
    if (focused) focusedWidget_ = this;
}

void Widget::onFocusChange(Widget* losing, Widget* gaining) {
    // The loss comes first, so a widget passed as both ends up focused. By default both widgets'
    // callbacks land here, and the second run sets the same values again.
    if (losing) losing->setFocused(false);
    if (gaining) gaining->setFocused(true);
}

void Widget::dispatchFocusEvent(Widget* losing, Widget* gaining) {
    // A caller may name a widget that does not hold the focus; the recorded one then loses it
    // instead. If that is already `gaining`, no callback or event follows.
    if (losing && !losing->isFocused()) losing = focusedWidget_;
    if (losing == gaining) return;
    // Either widget's callback may drop the other one.
    keepAliveThroughCallout(losing);
    keepAliveThroughCallout(gaining);
    if (gaining && gaining->onFocusChanged) gaining->onFocusChanged(losing, gaining);
    if (losing && losing->onFocusChanged) losing->onFocusChanged(losing, gaining);
    EventFocus event(losing, gaining);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (onNextFocusedWidget) {
        keepAliveThroughCallout(this);
        if (onNextFocusedWidget(direction)) {
            // The hook is asked again for the widget that takes the focus.
            Widget* next = onNextFocusedWidget(direction);
            dispatchFocusEvent(this, next);
            return next;
        }
    }
    if (!focused_ && !dynamic_cast<Layout*>(current)) return current;
    // The parent layout is asked before `current` itself; without a layout in either place the
    // focus stays at `current`.
    if (auto* layout = dynamic_cast<Layout*>(parent_)) return layout->findNextFocusedWidget(direction, current);
    if (auto* layout = dynamic_cast<Layout*>(current)) return layout->findNextFocusedWidget(direction, current);
    return current;
}

// ---- watchers -----------------------------------------------------------------

void Widget::addWatcher(WidgetWatcher* watcher) {
    // Null and repeated watchers are ignored, so the destructor tells each one once.
    if (watcher && std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end()) {
        watchers_.push_back(watcher);
    }
}

void Widget::removeWatcher(WidgetWatcher* watcher) { std::erase(watchers_, watcher); }

// ---- cloning ------------------------------------------------------------------

Widget* Widget::clone() {
    // This virtual call decides the class of the copy: a subclass that does not override it is
    // cloned as the nearest base that does.
    Widget* copy = createCloneInstance();
    if (!copy) return nullptr;
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance() { return Widget::create(); }

void Widget::copySpecialProperties(Widget* /*model*/) {}

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            // clone comes back here for the child's own children, so the copy goes down through
            // directly nested widgets; a child whose clone is null is left out.
            if (Widget* copy = widget->clone()) addChild(copy);
        }
    }
}

void Widget::copyProperties(Widget* widget) {
    setEnabled(widget->isEnabled());
    setVisible(widget->isVisible());
    setBright(widget->isBright());
    setTouchEnabled(widget->isTouchEnabled());
    setLocalZOrder(widget->getLocalZOrder());
    setTag(widget->getTag());
    setName(widget->getName());
    setActionTag(widget->getActionTag());
    ignoreSize_ = widget->ignoreSize_;
    setContentSize(widget->contentSize_);
    // setContentSize has stored the content size as customSize_, so the model's custom size has to
    // be written after it.
    customSize_ = widget->customSize_;
    sizeType_ = widget->sizeType_;
    sizePercent_ = widget->sizePercent_;
    positionType_ = widget->positionType_;
    positionPercent_ = widget->positionPercent_;
    setPosition(widget->getPosition());
    setAnchorPoint(widget->getAnchorPoint());
    setScaleX(widget->getScaleX());
    setScaleY(widget->getScaleY());
    setRotation(widget->getRotation());
    setRotationSkewX(widget->getRotationSkewX());
    setRotationSkewY(widget->getRotationSkewY());
    setFlippedX(widget->isFlippedX());
    setFlippedY(widget->isFlippedY());
    setColor(widget->getColor());
    setOpacity(widget->getOpacity());
    touchEventCallback_ = widget->touchEventCallback_;
    focused_ = widget->focused_;
    focusEnabled_ = widget->focusEnabled_;
    // Runs after the shared properties, so a subclass can replace what was set above.
    copySpecialProperties(widget);

    // The model's current kind goes last, so it is the copy's current kind too.
    LayoutParameter* current = widget->getLayoutParameter();
    for (auto& entry : widget->layoutParameters_) {
        // Parameters are cloned rather than shared, so that the copy's layout can change without
        // moving the model.
        if (entry.second != current) setLayoutParameter(entry.second->clone());
    }
    if (current) setLayoutParameter(current->clone());
    onSizeChanged();
}

}  // namespace wren::ui
