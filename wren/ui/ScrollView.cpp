/*
 * Shows a window onto a larger inner container and moves that container within limits, with
 * inertia and bounce. Children and layout type are passed on to the container, so callers use the
 * view as if it held the content itself. Drags, glides and timed scrolls move the content through
 * scrollBy, which cuts a step at a limit and then returns false. update runs the movements:
 * autoScrollStep goes on until speed, destination or a limit ends it, and stopAutoScroll starts a
 * bounce if the content stands past an edge. A new touch ends both through beginDrag.
 */
#include "wren/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "wren/base/Touch.h"

namespace wren::ui {

namespace {

constexpr int32_t kInnerContainerZ = 1;
constexpr int32_t kInnerContainerTag = 1;

}  // namespace

ScrollView::ScrollView() { setTouchEnabled(true); }

ScrollView::~ScrollView() {
    scrollViewEventListener_ = nullptr;
    scrollViewEventSelector_ = nullptr;
}

ScrollView* ScrollView::create() {
    auto* widget = new ScrollView();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* ScrollView::createInstance() { return create(); }

bool ScrollView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    // Layout::init has created the container by now, through initRenderer. It takes no touches
    // itself, so a touch on bare content is left to the view, which does the scrolling.
    innerContainer_->setTouchEnabled(false);
    return true;
}

std::string ScrollView::getDescription() const { return "ScrollView"; }

void ScrollView::initRenderer() {
    Layout::initRenderer();
    innerContainer_ = Layout::create();
    // Added as a protected child because addChild is redirected: it would try to put the container
    // into itself.
    addProtectedChild(innerContainer_, kInnerContainerZ, kInnerContainerTag);
}

void ScrollView::onEnter() {
    Layout::onEnter();
    // Glides, timed scrolls, bounces and the measuring of press time all run in update.
    scheduleUpdate();
}

void ScrollView::setDirection(Direction direction) { direction_ = direction; }

void ScrollView::addEventListener(const ccScrollViewCallback& callback) { eventCallback_ = callback; }

void ScrollView::addTargetEventListener(Ref* target, SEL_ScrollViewEvent selector) {
    scrollViewEventListener_ = target;
    scrollViewEventSelector_ = selector;
}

void ScrollView::sendEvent(EventType type) {
    // A listener may remove the view: the scroll or drag that reported still finishes.
    keepAliveThroughCallout(this);
    if (scrollViewEventListener_ && scrollViewEventSelector_) {
        (scrollViewEventListener_->*scrollViewEventSelector_)(this, type);
    }
    if (eventCallback_) eventCallback_(this, type);
}

// ---- children go to the inner container -------------------------------------------

void ScrollView::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getTag()); }

void ScrollView::addChild(Node* child, int32_t localZOrder) { addChild(child, localZOrder, child->getTag()); }

void ScrollView::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    innerContainer_->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int32_t localZOrder, const std::string& name) {
    innerContainer_->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int32_t tag) const { return innerContainer_->getChildByTag(tag); }

Node* ScrollView::getChildByName(const std::string& name) const { return innerContainer_->getChildWidgetByName(name); }

// Hands out the container's own list, so changes made through it reach the content directly.
Vector<Node*>& ScrollView::getChildren() { return innerContainer_->getChildren(); }

const Vector<Node*>& ScrollView::getChildren() const {
    // The const cast picks the const overload of getChildren on the container.
    return static_cast<const Layout*>(innerContainer_)->getChildren();
}

ssize_t ScrollView::getChildrenCount() const { return innerContainer_->getChildrenCount(); }

void ScrollView::removeChild(Node* child, bool cleanup) { innerContainer_->removeChild(child, cleanup); }

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { innerContainer_->removeAllChildrenWithCleanup(cleanup); }

void ScrollView::setLayoutType(Type type) { innerContainer_->setLayoutType(type); }

Layout::Type ScrollView::getLayoutType() const { return innerContainer_->getLayoutType(); }

// The inner container lays the content out; the view itself has nothing to place.
void ScrollView::doLayout() { doLayoutDirty_ = false; }

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const Type type = getLayoutType();
    // In a row or column the next widget follows from the order inside the container, so the
    // container does the search.
    if (type == Type::VERTICAL || type == Type::HORIZONTAL) {
        return innerContainer_->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

// ---- sizes --------------------------------------------------------------------------

float ScrollView::innerLeft() const { return innerContainer_->getPosition().x; }
// The four edges are in the view's coordinates, y upwards, and take the container's position as
// its lower left corner.
float ScrollView::innerRight() const { return innerLeft() + innerContainer_->getContentSize().width; }
float ScrollView::innerBottom() const { return innerContainer_->getPosition().y; }
float ScrollView::innerTop() const { return innerBottom() + innerContainer_->getContentSize().height; }

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // A size can arrive before initRenderer has made the container.
    if (!innerContainer_) return;
    const float width = contentSize_.width;
    const float height = contentSize_.height;
    topBoundary_ = height;
    rightBoundary_ = width;
    // With bouncing on, an edge of the content may travel a third of the view inwards. In a view
    // 300 high the bottom edge may rise to 100 and the top edge may sink to 200.
    bounceTopBoundary_ = height - height / 3.0f;
    bounceBottomBoundary_ = height / 3.0f;
    bounceLeftBoundary_ = width / 3.0f;
    bounceRightBoundary_ = width - width / 3.0f;
    const Size inner = innerContainer_->getContentSize();
    // The container is never smaller than the view, which keeps the scroll range from turning
    // negative.
    innerContainer_->setContentSize(Size(std::max(inner.width, width), std::max(inner.height, height)));
    // Puts the top of the content on the top of the view: content 1000 high in a view 300 high
    // stands at y -700.
    innerContainer_->setPosition(Vec2(0.0f, height - innerContainer_->getContentSize().height));
}

const Size& ScrollView::getInnerContainerSize() const { return innerContainer_->getContentSize(); }

void ScrollView::setInnerContainerSize(const Size& size) {
    const float viewWidth = contentSize_.width;
    const float viewHeight = contentSize_.height;
    const Size old = innerContainer_->getContentSize();
    const Size grown(std::max(size.width, viewWidth), std::max(size.height, viewHeight));
    innerContainer_->setContentSize(grown);
    // Keep the top left corner where it was.
    const float dx = innerRight() <= viewWidth ? old.width - grown.width : 0.0f;
    switch (direction_) {
    // Growing adds height at the top, so the content moves down by the same amount. In a view 300
    // high, content at y -200 grown from 500 to 800 moves by -300 and its top is at 300 again. As
    // this goes through scrollBy, listeners get scroll events from a resize.
    case Direction::VERTICAL: scrollBy(0.0f, old.height - grown.height); break;
    case Direction::HORIZONTAL:
        if (innerRight() <= viewWidth) scrollBy(old.width - grown.width, 0.0f);
        break;
    case Direction::BOTH: scrollBy(dx, old.height - grown.height); break;
    case Direction::NONE: break;
    }
    const Vec2 anchor = innerContainer_->getAnchorPoint();
    const Size inner = innerContainer_->getContentSize();
    // Closes whatever gap is left between content and view at once, without a bounce. With an
    // anchor of 0 the targets are 0 and the view's length less the content's.
    if (innerLeft() > 0.0f) innerContainer_->setPositionX(anchor.x * inner.width);
    if (innerRight() < viewWidth) innerContainer_->setPositionX(viewWidth - (1.0f - anchor.x) * inner.width);
    if (innerBottom() > 0.0f) innerContainer_->setPositionY(anchor.y * inner.height);
    if (innerTop() < viewHeight) innerContainer_->setPositionY(viewHeight - (1.0f - anchor.y) * inner.height);
}

// ---- scrolling ----------------------------------------------------------------------

void ScrollView::moveInner(float dx, float dy) {
    moveChildPoint_ = innerContainer_->getPosition() + Vec2(dx, dy);
    innerContainer_->setPosition(moveChildPoint_);
}

bool ScrollView::stopAtLimit(float& step, float edge, float offset, float limit, bool rising, EventType event) {
    // `rising` says from which side the limit is met: from below when true, from above when false.
    // Standing exactly on the limit counts as reached. For an edge at 80, an offset of 50 and a
    // limit of 100, the step becomes 20.
    const float reached = edge + offset;
    if (rising ? reached < limit : reached > limit) return false;
    step = limit - edge;
    // Goes out before the container moves, so a listener still sees the old position.
    sendEvent(event);
    return true;
}

bool ScrollView::scrollBy(float offsetX, float offsetY) {
    sendEvent(EventType::SCROLLING);
    const float bottomLimit = bounceEnabled_ ? bounceBottomBoundary_ : bottomBoundary_;
    const float topLimit = bounceEnabled_ ? bounceTopBoundary_ : topBoundary_;
    const float leftLimit = bounceEnabled_ ? bounceLeftBoundary_ : leftBoundary_;
    const float rightLimit = bounceEnabled_ ? bounceRightBoundary_ : rightBoundary_;
    float dx = offsetX;
    float dy = offsetY;
    bool clamped = false;
    switch (direction_) {
    // Nothing moves, but true tells the caller that no limit was hit. SCROLLING has been sent
    // already.
    case Direction::NONE: return true;
    case Direction::VERTICAL:
        dx = 0.0f;
        // Both ends are tested with the step asked for; the top wins.
        clamped |= stopAtLimit(dy, innerBottom(), offsetY, bottomLimit, true, EventType::REACHED_BOTTOM);
        clamped |= stopAtLimit(dy, innerTop(), offsetY, topLimit, false, EventType::REACHED_TOP);
        break;
    case Direction::HORIZONTAL:
        dy = 0.0f;
        clamped |= stopAtLimit(dx, innerRight(), offsetX, rightLimit, false, EventType::REACHED_RIGHT);
        clamped |= stopAtLimit(dx, innerLeft(), offsetX, leftLimit, true, EventType::REACHED_LEFT);
        break;
    case Direction::BOTH:
        // Only the edge that the step moves inwards is tested: a step to the right can bring only
        // the left edge into view. A step of 0 on an axis tests nothing, unlike in the one-way
        // directions.
        if (offsetX > 0.0f) {
            clamped |= stopAtLimit(dx, innerLeft(), offsetX, leftLimit, true, EventType::REACHED_LEFT);
        } else if (offsetX < 0.0f) {
            clamped |= stopAtLimit(dx, innerRight(), offsetX, rightLimit, false, EventType::REACHED_RIGHT);
        }
        if (offsetY > 0.0f) {
            clamped |= stopAtLimit(dy, innerBottom(), offsetY, bottomLimit, true, EventType::REACHED_BOTTOM);
        } else if (offsetY < 0.0f) {
            clamped |= stopAtLimit(dy, innerTop(), offsetY, topLimit, false, EventType::REACHED_TOP);
        }
        break;
    }
    moveInner(dx, dy);
    return !clamped;
}

void ScrollView::jumpToTop() {
    // The content hangs down from the view's top when its y is the view's height less its own. The
    // x stays as it is.
    jumpToDestination(Vec2(innerLeft(), contentSize_.height - innerContainer_->getContentSize().height));
}

void ScrollView::jumpToDestination(const Vec2& destination) {
    const Size inner = innerContainer_->getContentSize();
    // The lowest position that still covers the view. With content 1000 high in a view 300 high
    // minY is -700, so a target of -900 becomes -700 while -400 stays. Positive targets are taken
    // as given.
    const float minX = contentSize_.width - inner.width;
    const float minY = contentSize_.height - inner.height;
    Vec2 target = destination;
    const bool vertical = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    const bool horizontal = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    if (vertical && target.y <= 0.0f && target.y < minY) target.y = minY;
    if (horizontal && target.x <= 0.0f && target.x < minX) target.x = minX;
    innerContainer_->setPosition(target);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool speedDecreases) {
    const float hidden = innerContainer_->getContentSize().width - contentSize_.width;
    // Content moves left to show what is on its right, hence the minus sign. With content 1000
    // wide in a view 300 wide, 50 percent leads to x -350.
    startAutoScrollToDestination(Vec2(-hidden * percent / 100.0f, innerBottom()), time, speedDecreases);
}

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float time, bool speedDecreases) {
    // No time to move in: the content is there at once.
    if (!(time > 0.0f)) {
        jumpToDestination(destination);
        return;
    }
    needCheckAutoScrollDestination_ = false;
    autoScrollDestination_ = destination;
    const Vec2 distance = destination - innerContainer_->getPosition();
    const Vec2 direction = distance.getNormalized();
    const float d = distance.length();
    if (speedDecreases) {
        // Speed falls evenly to zero at the end of the time, so the start speed is twice the mean.
        // For 400 units in 2 s it is 400, with an acceleration of -200: zero after 2 s, and 400 *
        // 2 / 2 = 400 units covered.
        autoScrollOriginalSpeed_ = 2.0f * d / time;
        autoScrollAcceleration_ = -2.0f * d / (time * time);
    } else {
        // At an even speed nothing slows the content down, so each step has to be tested against
        // the destination. The acceleration is not read in this mode.
        needCheckAutoScrollDestination_ = true;
        autoScrollOriginalSpeed_ = d / time;
        autoScrollAcceleration_ = -1000.0f;
    }
    autoScrollAddUpTime_ = 0.0f;
    autoScrollDir_ = direction;
    isAutoScrollSpeedAttenuated_ = speedDecreases;
    autoScroll_ = true;
}

void ScrollView::startInertiaScroll() {
    // Content already past an edge goes back first; a glide would carry it on from there.
    if (startBounceIfNeeded()) return;
    // slidTime_ is the time the finger was down. The test also keeps very small values out of the
    // division below.
    if (!inertiaScrollEnabled_ || slidTime_ <= kMinGlidePressTime) return;
    // The whole touch counts, not its last move.
    float distance = 0.0f;
    Vec2 direction;
    switch (direction_) {
    case Direction::VERTICAL:
        distance = touchEndPosition_.y - touchBeganPosition_.y;
        direction = Vec2(0.0f, distance < 0.0f ? -1.0f : 1.0f);
        break;
    case Direction::HORIZONTAL:
        distance = touchEndPosition_.x - touchBeganPosition_.x;
        direction = Vec2(distance < 0.0f ? -1.0f : 1.0f, 0.0f);
        break;
    case Direction::BOTH: {
        const Vec2 moved = touchEndPosition_ - touchBeganPosition_;
        distance = moved.length();
        direction = moved.getNormalized();
        break;
    }
    // Distance and direction stay zero, so the first autoScrollStep finds no speed and stops.
    case Direction::NONE: break;
    }
    autoScrollAddUpTime_ = 0.0f;
    autoScrollDir_ = direction;
    isAutoScrollSpeedAttenuated_ = true;
    // The sign is in the direction, the speed is positive. A touch that moved 300 in 0.5 s starts
    // at 600, or at the cap if that is lower, and a loss of 1000 a second ends it after 0.6 s.
    autoScrollOriginalSpeed_ = std::min(std::fabs(distance) / slidTime_, kMaxInertiaSpeed);
    autoScroll_ = true;
    autoScrollAcceleration_ = -1000.0f;
    slidTime_ = 0.0f;
}

bool ScrollView::limitToDestination(float& dx, float& dy) const {
    bool reachedX = false;
    bool reachedY = false;
    auto testX = [&](bool forward) {
        // The side to test from depends on the way of travel. With the left edge at -100, a step
        // of -30 and a destination of -120, the sum of -130 is past it, so the step becomes -20.
        reachedX = forward ? innerLeft() + dx >= autoScrollDestination_.x : innerLeft() + dx <= autoScrollDestination_.x;
        if (reachedX) dx = autoScrollDestination_.x - innerLeft();
    };
    auto testY = [&](bool upward) {
        reachedY = upward ? innerBottom() + dy >= autoScrollDestination_.y
                          : innerBottom() + dy <= autoScrollDestination_.y;
        if (reachedY) dy = autoScrollDestination_.y - innerBottom();
    };
    switch (direction_) {
    case Direction::VERTICAL: testY(autoScrollDir_.y > 0.0f); break;
    case Direction::HORIZONTAL: testX(autoScrollDir_.x > 0.0f); break;
    case Direction::BOTH:
        // An axis without movement is left out: it stands at its destination already and would end
        // the scroll in the first frame.
        if (dx != 0.0f) testX(dx > 0.0f);
        if (dy != 0.0f) testY(dy > 0.0f);
        break;
    case Direction::NONE: break;
    }
    // True while still under way; one axis arriving is enough to end the movement.
    return !(reachedX || reachedY);
}

void ScrollView::autoScrollStep(float dt) {
    const float last = autoScrollAddUpTime_;
    autoScrollAddUpTime_ += dt;
    if (isAutoScrollSpeedAttenuated_) {
        // Tests the speed at the end of this frame. The frame in which it would reach zero moves
        // nothing, so the content never runs backwards.
        if (autoScrollOriginalSpeed_ + autoScrollAcceleration_ * (last + dt) <= 0.0f) {
            stopAutoScroll();
            return;
        }
        // The mean speed over the frame.
        const float offset = (autoScrollOriginalSpeed_ + autoScrollAcceleration_ * (2.0f * last + dt) / 2.0f) * dt;
        if (!scrollBy(offset * autoScrollDir_.x, offset * autoScrollDir_.y)) stopAutoScroll();
        return;
    }
    float dx = autoScrollDir_.x * dt * autoScrollOriginalSpeed_;
    float dy = autoScrollDir_.y * dt * autoScrollOriginalSpeed_;
    if (needCheckAutoScrollDestination_) {
        const bool underway = limitToDestination(dx, dy);
        // The shortened last step still has to be made, so scrollBy runs before either result is
        // looked at.
        const bool moved = scrollBy(dx, dy);
        if (!underway || !moved) stopAutoScroll();
        return;
    }
    if (!scrollBy(dx, dy)) stopAutoScroll();
}

void ScrollView::stopAutoScroll() {
    autoScroll_ = false;
    autoScrollAddUpTime_ = 0.0f;
    autoScrollOriginalSpeed_ = 0.0f;
    // A glide may have ended in the bounce zone, and the content must not rest there.
    startBounceIfNeeded();
}

// ---- bounce -------------------------------------------------------------------------

void ScrollView::checkBounceBoundary() {
    // The tests are strict: content lying exactly on an edge needs no bounce and sends no event.
    bottomBounceNeeded_ = innerBottom() > bottomBoundary_;
    if (bottomBounceNeeded_) sendEvent(EventType::REACHED_BOTTOM);
    topBounceNeeded_ = innerTop() < topBoundary_;
    if (topBounceNeeded_) sendEvent(EventType::REACHED_TOP);
    rightBounceNeeded_ = innerRight() < rightBoundary_;
    if (rightBounceNeeded_) sendEvent(EventType::REACHED_RIGHT);
    leftBounceNeeded_ = innerLeft() > leftBoundary_;
    if (leftBounceNeeded_) sendEvent(EventType::REACHED_LEFT);
}

bool ScrollView::startBounceIfNeeded() {
    if (!bounceEnabled_) return false;
    checkBounceBoundary();
    const float width = contentSize_.width;
    const float height = contentSize_.height;
    Vec2 back;
    // Corners come before single edges, or content past two edges would be brought back on one
    // axis only. With the left edge at 30 and the top at 260 in a view 300 high, the way back is
    // (-30, 40), a length of 50 in direction (-0.6, 0.8).
    if (topBounceNeeded_ && leftBounceNeeded_) {
        back = Vec2(0.0f, height) - Vec2(innerLeft(), innerTop());
    } else if (topBounceNeeded_ && rightBounceNeeded_) {
        back = Vec2(width, height) - Vec2(innerRight(), innerTop());
    } else if (bottomBounceNeeded_ && leftBounceNeeded_) {
        back = Vec2(0.0f, 0.0f) - Vec2(innerLeft(), innerBottom());
    } else if (bottomBounceNeeded_ && rightBounceNeeded_) {
        back = Vec2(width, 0.0f) - Vec2(innerRight(), innerBottom());
    } else if (topBounceNeeded_) {
        back = Vec2(0.0f, height) - Vec2(0.0f, innerTop());
    } else if (bottomBounceNeeded_) {
        back = Vec2(0.0f, 0.0f) - Vec2(0.0f, innerBottom());
    } else if (leftBounceNeeded_) {
        back = Vec2(0.0f, 0.0f) - Vec2(innerLeft(), 0.0f);
    } else if (rightBounceNeeded_) {
        back = Vec2(width, 0.0f) - Vec2(innerRight(), 0.0f);
    } else {
        return false;
    }
    // The speed follows from the distance, so a long way back takes as long as a short one.
    bounceOriginalSpeed_ = back.length() / kBounceTime;
    bounceDir_ = back.getNormalized();
    bouncing_ = true;
    return true;
}

void ScrollView::stopBounce() {
    bouncing_ = false;
    bounceOriginalSpeed_ = 0.0f;
    leftBounceNeeded_ = false;
    topBounceNeeded_ = false;
    rightBounceNeeded_ = false;
    bottomBounceNeeded_ = false;
}

void ScrollView::bounceStep(float dt) {
    if (bounceOriginalSpeed_ <= 0.0f) {
        stopBounce();
        return;
    }
    float dx = bounceDir_.x * dt * bounceOriginalSpeed_;
    float dy = bounceDir_.y * dt * bounceOriginalSpeed_;
    bool arrived = false;
    // Each axis moves towards the view's own edge, never past it.
    if (dx > 0.0f) {
        // dx is both the step to be cut and the offset; the offset is passed by value, so cutting
        // the step does not disturb the test.
        arrived |= stopAtLimit(dx, innerRight(), dx, rightBoundary_, true, EventType::BOUNCED_RIGHT);
    } else if (dx < 0.0f) {
        arrived |= stopAtLimit(dx, innerLeft(), dx, leftBoundary_, false, EventType::BOUNCED_LEFT);
    }
    if (dy > 0.0f) {
        arrived |= stopAtLimit(dy, innerTop(), dy, topBoundary_, true, EventType::BOUNCED_TOP);
    } else if (dy < 0.0f) {
        arrived |= stopAtLimit(dy, innerBottom(), dy, bottomBoundary_, false, EventType::BOUNCED_BOTTOM);
    }
    if (dx != 0.0f || dy != 0.0f) moveInner(dx, dy);
    // Comes after the move, so the shortened last step is still made. Both axes share one straight
    // path and are due at the same time, so one arrival ends the bounce.
    if (arrived) stopBounce();
}

void ScrollView::update(float dt) {
    // A glide that ends here can start a bounce, whose first step then follows in the same frame.
    if (autoScroll_) autoScrollStep(dt);
    if (bouncing_) bounceStep(dt);
    if (bePressed_) slidTime_ += dt;
}

// ---- touches ------------------------------------------------------------------------

void ScrollView::beginDrag(Touch* /*touch*/) {
    // Holding a finger on moving content stops it dead, glide and bounce alike, and the press time
    // starts from zero for the next release.
    autoScroll_ = false;
    autoScrollAddUpTime_ = 0.0f;
    autoScrollOriginalSpeed_ = 0.0f;
    stopBounce();
    slidTime_ = 0.0f;
    bePressed_ = true;
}

void ScrollView::continueDrag(Touch* touch) {
    const Vec2 delta = touch->getLocation() - touch->getPreviousLocation();
    switch (direction_) {
    case Direction::VERTICAL: scrollBy(0.0f, delta.y); break;
    case Direction::HORIZONTAL: scrollBy(delta.x, 0.0f); break;
    case Direction::BOTH: scrollBy(delta.x, delta.y); break;
    case Direction::NONE: break;
    }
}

void ScrollView::endDrag(Touch* /*touch*/) {
    // Runs while the press time is still that of this touch; bePressed_ then stops the counting.
    startInertiaScroll();
    bePressed_ = false;
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Layout::onTouchBegan(touch, event);
    // Only a touch that hit the view may stop a movement under way.
    if (hitted_) beginDrag(touch);
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    continueDrag(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    endDrag(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    endDrag(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        // A child owns this touch, so the view records the start itself, and the end below.
        // startInertiaScroll works out distance and direction from these two points.
        touchBeganPosition_ = location;
        beginDrag(touch);
        break;
    case TouchEventType::MOVED:
        // A small wobble of the finger still belongs to the child.
        if ((sender->getTouchBeganPosition() - location).length() > childFocusCancelOffset_) {
            sender->setHighlighted(false);
            touchMovePosition_ = location;
            continueDrag(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        touchEndPosition_ = location;
        endDrag(touch);
        break;
    }
}

// ---- cloning ------------------------------------------------------------------------

Widget* ScrollView::createCloneInstance() { return create(); }

void ScrollView::copyClonedWidgetChildren(Widget* model) { Layout::copyClonedWidgetChildren(model); }

void ScrollView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (!model) return;
    Layout::copySpecialProperties(widget);
    // Set while the clone still has its own direction, which decides how the content shifts. In a
    // fresh clone the listeners are not in place yet and hear nothing of the resize.
    setInnerContainerSize(model->getInnerContainerSize());
    setDirection(model->direction_);
    bounceEnabled_ = model->bounceEnabled_;
    inertiaScrollEnabled_ = model->inertiaScrollEnabled_;
    scrollViewEventListener_ = model->scrollViewEventListener_;
    scrollViewEventSelector_ = model->scrollViewEventSelector_;
    eventCallback_ = model->eventCallback_;
}

}  // namespace wren::ui
