/*
 * Shows a movable container through a clipped window and scrolls or zooms it by touch. Children
 * added to the view go into container_, whose position is the scroll offset. A one-finger drag
 * moves it through setContentOffset; lifting the finger schedules decelerateStep, which slows the
 * movement down and ends in settleContainer, pulling the container back into range. Two fingers
 * lead to setZoomScale instead. Drawing puts the children between two render commands that set and
 * restore the scissor box.
 */
#include "wren/extension/ScrollView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/base/Touch.h"
#include "wren/platform/Device.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/Renderer.h"

namespace wren::extension {

ScrollView* ScrollView::create(const Size& size, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(size, container)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    if (!view->init()) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView::~ScrollView() {
    // The container may outlive the view through its running actions, whose
    // callbacks point here.
    if (container_) container_->stopAllActions();
    touches_.clear();
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& size, Node* container) {
    if (!Layer::init()) return false;
    container_ = container;
    if (!container_) {
        container_ = Layer::create();
        container_->ignoreAnchorPointForPosition(false);
        container_->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    setViewSize(size);
    setTouchEnabled(true);
    touches_.reserve(5);
    delegate_ = nullptr;
    bounceable_ = true;
    clippingToBounds_ = true;
    direction_ = Direction::BOTH;
    container_->setPosition(Vec2(0.0f, 0.0f));
    touchLength_ = 0.0f;
    addChild(container_);
    // Equal limits pin the scale to 1: setZoomScale clamps to them, so pinching changes nothing
    // until they are widened.
    minScale_ = 1.0f;
    maxScale_ = 1.0f;
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    // viewSize_ is what the offsets, the touch area and the clip box use; the node's own size
    // stays as passed. In centred mode viewSize_ is multiplied across the scrolling direction, so
    // mode and direction must be set before this call to have that effect. Node::setContentSize is
    // named explicitly because the override would resize the container.
    viewSize_ = size;
    if (centredMode_ != 0) {
        if (direction_ == Direction::HORIZONTAL) viewSize_.height *= kCentredWidening;
        if (direction_ == Direction::VERTICAL) viewSize_.width *= kCentredWidening;
    }
    Node::setContentSize(size);
}

void ScrollView::setCenteredMode(int mode) {
    if (mode == 0 || mode == 1) centredMode_ = mode;
}

float ScrollView::convertDistanceToInch(float points) {
    GLView* view = Director::getInstance()->getOpenGLView();
    // Averages the two view scales. For example, 32 points at scales 1 and 2 on a 160 dpi screen
    // are 32 * 1.5 / 160 = 0.3 inch. Without a view the scale counts as 1.
    const float scale = view ? (view->getScaleX() + view->getScaleY()) / 2.0f : 1.0f;
    return points * scale / static_cast<float>(Device::getDPI());
}

// ---- touch listening ----------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
    // The old listener goes first in either case, so enabling twice does not register two.
    // Switching off also forgets the fingers held so far: their end events will no longer arrive,
    // and a stale entry would count as a finger later.
    if (scrollTouchListener_) {
        if (eventDispatcher_) eventDispatcher_->removeEventListener(scrollTouchListener_);
        scrollTouchListener_ = nullptr;
    }
    if (!enabled) {
        dragging_ = false;
        touchMoved_ = false;
        touches_.clear();
        return;
    }
    scrollTouchListener_ = EventListenerTouchOneByOne::create();
    scrollTouchListener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    scrollTouchListener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    scrollTouchListener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    scrollTouchListener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    if (eventDispatcher_) eventDispatcher_->addEventListenerWithSceneGraphPriority(scrollTouchListener_, this);
}

// ---- offsets --------------------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

Vec2 ScrollView::getMinContainerOffset() const {
    const Size& size = container_->getContentSize();
    // A 500 wide container at scale 1 in a 200 wide view gives -300, so x runs from -300 to 0.
    // Content smaller than the view gives a positive value, above the maximum of 0, and code that
    // clamps has to choose which limit wins.
    Vec2 offset(viewSize_.width - size.width * container_->getScaleX(),
                viewSize_.height - size.height * container_->getScaleY());
    if (centredMode_ == 0) return offset;
    // The last cell's centre in the middle of the view.
    if (direction_ == Direction::HORIZONTAL) {
        const float w = centredCellSize_.width;
        offset.x = viewSize_.width * 0.5f + w * 0.45f - w * 0.05f - size.width * container_->getScaleX();
    } else if (direction_ == Direction::VERTICAL) {
        const float h = centredCellSize_.height;
        offset.y = viewSize_.height * 0.5f + h * 0.45f - h * 0.05f - size.height * container_->getScaleY();
    }
    return offset;
}

Vec2 ScrollView::getMaxContainerOffset() const {
    if (centredMode_ == 0) return Vec2(0.0f, 0.0f);
    // The first cell's centre in the middle of the view.
    if (direction_ == Direction::HORIZONTAL) {
        return Vec2(viewSize_.width * 0.5f - centredCellSize_.width * 0.5f, 0.0f);
    }
    if (direction_ == Direction::VERTICAL) {
        return Vec2(0.0f, viewSize_.height * 0.5f - centredCellSize_.height * 0.5f);
    }
    return Vec2(0.0f, 0.0f);
}

void ScrollView::updateBounceInsets() {
    // These limits lie beyond the normal ones by a share of the view and bound the glide of a
    // bounceable view. They are stored, not computed on use, so setContentSize refreshes them.
    const Vec2 margin(viewSize_.width * kBounceShare, viewSize_.height * kBounceShare);
    maxInset_ = getMaxContainerOffset() + margin;
    minInset_ = getMinContainerOffset() - margin;
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationTime);
        return;
    }
    Vec2 position = offset;
    // Only a view without bounce is held to its limits here; a bounceable one may be dragged past
    // them and is brought back by settleContainer. The animated path above is not clamped.
    if (!bounceable_) {
        const Vec2 minOffset = getMinContainerOffset();
        const Vec2 maxOffset = getMaxContainerOffset();
        position.x = std::max(minOffset.x, std::min(maxOffset.x, position.x));
        position.y = std::max(minOffset.y, std::min(maxOffset.y, position.y));
    }
    container_->setPosition(position);
    tellDelegateDidScroll();
}

// The delegate may remove the view (a table's delegate closing its screen) while a
// scroll, a zoom or a touch is still being handled here.
void ScrollView::tellDelegateDidScroll() {
    if (!delegate_) return;
    keepAliveThroughCallout(this);
    delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    // The action moves the container without passing through setContentOffset, so a scheduled tick
    // reports the movement to the delegate. The sequence matters: first the move, then the end of
    // the ticks with a last report, then the optional deceleration.
    FiniteTimeAction* move = MoveTo::create(duration, offset);
    FiniteTimeAction* ended = CallFuncN::create([this](Node* node) { onAnimatedScrollEnd(node); });
    FiniteTimeAction* settle = CallFuncN::create([this](Node* node) { onAnimatedScrollEndDecelerate(node); });
    container_->runAction(Sequence::create(move, ended, settle, nullptr));
    schedule(scheduleSelector(&ScrollView::onAnimatedScrollTick));
}

void ScrollView::onAnimatedScrollTick(float /*dt*/) {
    if (dragging_) {
        unschedule(scheduleSelector(&ScrollView::onAnimatedScrollTick));
        return;
    }
    tellDelegateDidScroll();
}

void ScrollView::onAnimatedScrollEnd(Node* /*container*/) {
    unschedule(scheduleSelector(&ScrollView::onAnimatedScrollTick));
    tellDelegateDidScroll();
}

void ScrollView::onAnimatedScrollEndDecelerate(Node* /*container*/) {
    if (!decelerateAfterAnimatedScroll_) return;
    schedule(scheduleSelector(&ScrollView::decelerateStep));
    decelerateAfterAnimatedScroll_ = false;
}

void ScrollView::decelerateStep(float /*dt*/) {
    if (dragging_) {
        unschedule(scheduleSelector(&ScrollView::decelerateStep));
        return;
    }
    // One step of the glide: move by scrollDistance_, shrink it for the next step, then pass the
    // position through setContentOffset, which clamps it when there is no bounce and tells the
    // delegate. x and y are taken before that clamp, so the test below sees a step that overshot.
    // Reaching a limit, or being slow on both axes, ends the glide, and settleContainer animates
    // the remaining correction.
    container_->setPosition(container_->getPosition() + scrollDistance_);
    const Vec2 maxOffset = bounceable_ ? maxInset_ : getMaxContainerOffset();
    const Vec2 minOffset = bounceable_ ? minInset_ : getMinContainerOffset();
    const float x = container_->getPositionX();
    const float y = container_->getPositionY();
    scrollDistance_ = scrollDistance_ * kDecelerationRate;
    setContentOffset(Vec2(x, y), false);
    const bool slow = std::fabs(scrollDistance_.x) <= kStopSpeed && std::fabs(scrollDistance_.y) <= kStopSpeed;
    const bool outside = y >= maxOffset.y || y <= minOffset.y || x >= maxOffset.x || x <= minOffset.x;
    if (slow || outside) {
        unschedule(scheduleSelector(&ScrollView::decelerateStep));
        settleContainer(true);
    }
}

void ScrollView::settleContainer(bool animated) {
    const Vec2 position = container_->getPosition();
    const Vec2 minOffset = getMinContainerOffset();
    const Vec2 maxOffset = getMaxContainerOffset();
    Vec2 target = position;
    // The nesting of min and max decides what happens when the content is smaller than the view
    // and minOffset exceeds maxOffset. Across, maxOffset wins: content 100 wide in a 200 wide view
    // has the limits 100 and 0 and goes to 0, the left edge. Upwards, minOffset wins: with the
    // same numbers it goes to 100, so the content's top meets the top of the view.
    if (direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH) {
        target.x = std::min(std::max(target.x, minOffset.x), maxOffset.x);
    }
    if (direction_ == Direction::VERTICAL || direction_ == Direction::BOTH) {
        target.y = std::max(std::min(target.y, maxOffset.y), minOffset.y);
    }
    if (target != position) {
        setContentOffset(target, animated);
        return;
    }
    if (centredMode_ == 0) return;
    // Onto a cell: the snap depends on the cells alone, not on the view.
    if (direction_ == Direction::HORIZONTAL) {
        const float step = kCentredStep * centredCellSize_.width;
        // The division below uses the whole part of the step, so a step under 1 has to be caught
        // or it would divide by zero.
        const int whole = static_cast<int>(step);
        if (whole == 0) return;
        const int q = static_cast<int>(position.x) / whole;
        setContentOffset(Vec2(step * static_cast<float>(q) - 0.45f * step, position.y), animated);
    } else if (direction_ == Direction::VERTICAL) {
        const float step = kCentredStep * centredCellSize_.height;
        const int whole = static_cast<int>(step);
        if (whole == 0) return;
        const int q = static_cast<int>(position.y) / whole;
        setContentOffset(Vec2(position.x, step * static_cast<float>(q) - 0.45f * step), animated);
    }
}

// ---- zoom -----------------------------------------------------------------------------

float ScrollView::getZoomScale() const { return container_->getScale(); }

void ScrollView::setZoomScale(float scale) {
    if (container_->getScale() == scale) return;
    const Vec2 pivot = touchLength_ == 0.0f ? convertToWorldSpace(Vec2(viewSize_.width * 0.5f, viewSize_.height * 0.5f))
                                            : touchPoint_;
    // Keeps the content under the pivot in place. On one axis, with an unscaled view at the world
    // origin, take a container at 0, a scale going from 1 to 2 and a pivot of 100. The pivot is
    // 100 in the container, shows up at 200 after scaling, and the offset becomes 0 + 100 - 200 =
    // -100, which puts that content point back at 100.
    const Vec2 inContainer = container_->convertToNodeSpace(pivot);
    container_->setScale(std::max(minScale_, std::min(maxScale_, scale)));
    const Vec2 moved = container_->convertToWorldSpace(inContainer);
    if (delegate_) {
        keepAliveThroughCallout(this);
        delegate_->scrollViewDidZoom(this);
    }
    setContentOffset(container_->getPosition() + pivot - moved, false);
}

void ScrollView::updateTweenAction(float value, const std::string& /*key*/) { setZoomScale(value); }

// ---- node -----------------------------------------------------------------------------

void ScrollView::setContentSize(const Size& size) {
    // The content's size is meant, so it goes to the container. Calls arriving before init has
    // chosen a container are dropped.
    if (!container_) return;
    container_->setContentSize(size);
    updateBounceInsets();
}

const Size& ScrollView::getContentSize() const { return container_ ? container_->getContentSize() : contentSize_; }

void ScrollView::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    // Only the container is attached to the view itself, which is why init sets container_ before
    // adding it.
    if (child == container_) {
        Layer::addChild(child, localZOrder, tag);
    } else {
        container_->addChild(child, localZOrder, tag);
    }
}

void ScrollView::addChild(Node* child, int32_t localZOrder, const std::string& name) {
    if (child == container_) {
        Layer::addChild(child, localZOrder, name);
    } else {
        container_->addChild(child, localZOrder, name);
    }
}

Rect ScrollView::getViewRect() const {
    Vec2 origin = convertToWorldSpace(Vec2(0.0f, 0.0f));
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (Node* node = parent_; node; node = node->getParent()) {
        scaleX *= node->getScaleX();
        scaleY *= node->getScaleY();
    }
    // A mirrored view starts at its other edge.
    if (scaleX < 0.0f) {
        // At x scale -1 a 200 wide view whose origin is at 300 covers 100 to 300, so the origin
        // becomes 300 - 200 = 100 and the scale turns positive.
        origin.x += viewSize_.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        origin.y += viewSize_.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(origin.x, origin.y, viewSize_.width * scaleX, viewSize_.height * scaleY);
}

// ---- drawing --------------------------------------------------------------------------

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);

    // Both commands run when the renderer executes its queue, not during this call, so they are
    // queued around those of the children for the scissor box to cover them.
    beforeDrawCommand_.init(globalZOrder_);
    beforeDrawCommand_.func = [this] { onClipBegin(); };
    renderer->addCommand(&beforeDrawCommand_);
    ssize_t i = 0;
    // Children with negative z go before the view's own draw, the rest after it. Stopping at the
    // first non-negative one relies on children_ being ordered by z.
    for (; i < children_.size(); ++i) {
        Node* child = children_.at(i);
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, modelViewTransform_, flags);
    }
    draw(renderer, modelViewTransform_, flags);
    for (; i < children_.size(); ++i) children_.at(i)->visit(renderer, modelViewTransform_, flags);
    afterDrawCommand_.init(globalZOrder_);
    afterDrawCommand_.func = [this] { onClipEnd(); };
    renderer->addCommand(&afterDrawCommand_);

    director->popMatrix(MatrixStackType::MODELVIEW);
}

void ScrollView::onClipBegin() {
    if (!clippingToBounds_) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    // scissorRestored_ tells onClipEnd whether a box was active already. If so, the new box is the
    // overlap of the two: a view from 0 to 200 in a box from 150 to 400 gives left 150 and width
    // 50.
    scissorRestored_ = false;
    const Rect frame = getViewRect();
    if (view->isScissorEnabled()) {
        scissorRestored_ = true;
        parentScissorRect_ = view->getScissorRect();
        const Rect& outer = parentScissorRect_;
        const float left = std::max(frame.getMinX(), outer.getMinX());
        const float bottom = std::max(frame.getMinY(), outer.getMinY());
        const float right = std::min(frame.getMaxX(), outer.getMaxX());
        const float top = std::min(frame.getMaxY(), outer.getMaxY());
        // A view outside the enclosing box shows nothing: its content must not draw
        // inside that box.
        view->setScissorInPoints(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
    } else {
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScrollView::onClipEnd() {
    if (!clippingToBounds_) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (scissorRestored_ && view) {
        view->setScissorInPoints(parentScissorRect_.origin.x, parentScissorRect_.origin.y,
                                 parentScissorRect_.size.width, parentScissorRect_.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// ---- touches --------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!isVisible()) return false;
    // A third finger is claimed but neither drags nor zooms; a fourth is not claimed.
    if (touches_.size() > 2 || touchMoved_ || !getViewRect().containsPoint(touch->getLocation())) return false;
    // The touchMoved_ test above means that a second finger cannot turn a scroll already under way
    // into a zoom.
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) touches_.push_back(touch);
    if (touches_.size() == 1) {
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        dragging_ = true;
        scrollDistance_ = Vec2(0.0f, 0.0f);
        touchLength_ = 0.0f;
    } else if (touches_.size() == 2) {
        // From the second finger on dragging_ is false, and it stays so when one finger lifts: the
        // remaining one does not scroll until all are up and a new touch begins.
        touchPoint_ = (convertTouchToNodeSpace(touches_[0]) + convertTouchToNodeSpace(touches_[1])) * 0.5f;
        touchLength_ = (container_->convertTouchToNodeSpace(touches_[0]) - container_->convertTouchToNodeSpace(touches_[1]))
                           .length();
        dragging_ = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!isVisible()) return;
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) return;
    if (touches_.size() == 1 && dragging_) {
        const Vec2 newPoint = convertTouchToNodeSpace(touches_[0]);
        Vec2 move = newPoint - touchPoint_;
        // Only movement along the scroll axis counts towards the threshold, so a sideways finger
        // does not start a vertical scroll. Measuring in inches asks for the same finger travel
        // whatever the screen density.
        float measured = move.length();
        if (direction_ == Direction::VERTICAL) measured = move.y;
        if (direction_ == Direction::HORIZONTAL) measured = move.x;
        if (!touchMoved_ && std::fabs(convertDistanceToInch(measured)) < kMoveInch) return;
        // The container does not jump by the distance the finger needed to start.
        if (!touchMoved_) move = Vec2(0.0f, 0.0f);
        touchPoint_ = newPoint;
        touchMoved_ = true;
        if (direction_ == Direction::VERTICAL) move.x = 0.0f;
        if (direction_ == Direction::HORIZONTAL) move.y = 0.0f;
        scrollDistance_ = move;
        setContentOffset(container_->getPosition() + move, false);
    } else if (touches_.size() == 2 && !dragging_) {
        const float length =
            (container_->convertTouchToNodeSpace(touches_[0]) - container_->convertTouchToNodeSpace(touches_[1]))
                .length();
        // Lengths in container space shrink as the scale grows, so the current scale is multiplied
        // back in. Fingers 100 apart at scale 1 store 100. At 150 apart the wanted scale is 1 *
        // 150 / 100 = 1.5; at 200 apart the length reads 200 / 1.5 = 133.3, and 1.5 * 133.3 / 100
        // = 2. touchLength_ must therefore keep its starting value during the pinch.
        if (touchLength_ != 0.0f) setZoomScale(getZoomScale() * length / touchLength_);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!isVisible()) return;
    auto found = std::find(touches_.begin(), touches_.end(), touch);
    if (found != touches_.end()) {
        // Only the last finger of a scroll starts the glide; a tap does not. dragging_ has to be
        // cleared below, or the first decelerateStep would stop at once.
        if (touches_.size() == 1 && touchMoved_) schedule(scheduleSelector(&ScrollView::decelerateStep));
        touches_.erase(found);
    }
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!isVisible()) return;
    auto found = std::find(touches_.begin(), touches_.end(), touch);
    // Unlike a lifted finger, a cancelled one starts no glide.
    if (found != touches_.end()) touches_.erase(found);
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

}  // namespace wren::extension
