/*
 * Scrolls a column of widgets by moving one inner container, while the items hold their places
 * inside it until one goes in or out. Drags reach scrollBy directly or through an item, and a
 * release goes to glide, which moves on only if bounceBack finds the container in range. items_
 * runs from top to bottom, and the limits are worked out from its first and last entries alone, so
 * their positions must be settled before a limit is read.
 */
#include "src/ui/XListView.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/src/common/Logger.h"
#include "src/ui/actions/XCallFunc.h"
#include "src/ui/actions/XFadeout.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/ActionManager.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/base/Touch.h"
#include "wren/platform/Device.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"

namespace {

constexpr const char* kListTag = "XListView";

// An item's height as the items are moved by it: whole points, toward zero.
float wholeHeight(const wren::ui::Widget* item) { return std::trunc(item->getContentSize().height); }

// The touch's travel from where it came down, on one axis of the view, in inches.
float inchesInView(float travel) {
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    // Travel comes in the design's points, so the view's mean scale turns it into pixels before
    // the division by the pixels per inch. Without a view the scale counts as 1.
    const float scale = view ? (view->getScaleX() + view->getScaleY()) / 2.0f : 1.0f;
    return std::fabs(travel) * scale / static_cast<float>(wren::Device::getDPI());
}

}  // namespace

XListView* XListView::create(wren::ui::Layout* frame) {
    if (!frame) return nullptr;
    auto* list = new XListView();
    if (!list->initWithFrame(frame)) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

bool XListView::initWithFrame(wren::ui::Layout* frame) {
    if (!Widget::init()) return false;
    frame_ = frame;
    const wren::Size size = frame->getContentSize();
    setTouchEnabled(true);
    setEnabled(true);
    setVisible(true);
    setName("XListView");
    setContentSize(size);
    setAnchorPoint(wren::Vec2(0.0f, 0.0f));
    // The frame would otherwise compete with the list for the touches, as both cover the same
    // area.
    frame->setTouchEnabled(false);
    frame->setClippingEnabled(true);
    frame->addChild(this);

    inner_ = Widget::create();
    inner_->setTouchEnabled(false);
    inner_->setEnabled(true);
    inner_->setVisible(true);
    inner_->setName("innerContainer");
    inner_->setContentSize(size);
    inner_->setAnchorPoint(wren::Vec2(0.0f, 0.0f));
    // With the anchor at (0, 0) this puts the container's origin on the frame's top edge, so an
    // item at minus its own height shows directly under that edge.
    inner_->setPosition(wren::Vec2(0.0f, size.height));
    addChild(inner_);

    // update() counts the touch time that glide() reads, so the list has to be scheduled.
    scheduleUpdate();
    items_.reserve(8);
    return true;
}

XListView::~XListView() {
    // The late spring-back calls this list: it must not outlive it in a container that
    // someone else still holds.
    if (inner_) inner_->stopAllActions();
}

float XListView::frameHeight() const { return getContentSize().height; }

bool XListView::checkIndex(int index, const char* operation) const {
    if (index >= 0 && index < static_cast<int>(items_.size())) return true;
    kestrel::Logger::instance()->warn(kListTag, "%s: index %d outside the %d items", operation, index,
                                      static_cast<int>(items_.size()));
    return false;
}

int XListView::indexOf(const wren::ui::Widget* item) const {
    const auto found = std::find(items_.begin(), items_.end(), item);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void XListView::insertItem(wren::ui::Widget* item, int index) {
    if (!item) return;
    item->setAnchorPoint(wren::Vec2(0.0f, 0.0f));
    if (items_.empty()) {
        item->setPosition(wren::Vec2(0.0f, -item->getContentSize().height));
        index = 0;
    } else {
        if (!checkIndex(index, "insertItem")) return;
        const wren::ui::Widget* below = items_[static_cast<size_t>(index)];
        // With two items 40 high at -40 and -80, a new one 30 high at index 1 goes to -40 and the
        // first moves from -40 to -10. At index 0 the loop below has nothing to move, and the
        // container stays put as well, so the view does not jump.
        item->setPosition(wren::Vec2(0.0f, below->getPositionY() + below->getContentSize().height));
        const float shift = wholeHeight(item);
        for (int i = 0; i < index; ++i) {
            wren::ui::Widget* above = items_[static_cast<size_t>(i)];
            above->setPosition(wren::Vec2(0.0f, above->getPositionY() + shift));
        }
    }
    inner_->addChild(item);
    items_.insert(items_.begin() + index, item);
    // At most one item goes for each insertion, which is enough to hold the maximum once the list
    // is within it.
    if (static_cast<int>(items_.size()) > maxItems_) removeLastItem();
}

void XListView::removeItem(int index, bool animated) {
    if (!checkIndex(index, "removeItem")) return;
    wren::ui::Widget* item = items_[static_cast<size_t>(index)];
    // Read while the item is surely still there: further down it leaves the container, which may
    // destroy it.
    const float shift = wholeHeight(item);
    for (size_t i = static_cast<size_t>(index) + 1; i < items_.size(); ++i) {
        wren::ui::Widget* follower = items_[i];
        if (animated) {
            const wren::Vec2 to(follower->getPositionX(), follower->getPositionY() + shift);
            follower->runAction(wren::MoveTo::create(kSlideSeconds, to));
        } else {
            follower->setPositionY(follower->getPositionY() + shift);
        }
    }
    // The entry goes at once, even while its widget still fades, so that scrolling and spring-back
    // no longer count it as the first or last item.
    items_.erase(items_.begin() + index);
    if (animated) {
        inner_->runAction(XFadeout::create(item, kFadeSeconds));
        // The wait of 0.8 s outlasts the slide of 0.6 s, because bounceBack() reads the items'
        // positions and would aim at a wrong place while they still move. A touch in between
        // cancels this action, and the release then does the check itself.
        wren::Action* late = wren::Sequence::create(wren::DelayTime::create(kLateBounceSeconds),
                                                    XCallFunc::create([this](int32_t) { bounceBack(); }, 0), nullptr);
        late->setTag(kLateBounceTag);
        inner_->runAction(late);
    } else {
        inner_->removeChild(item, true);
    }
}

void XListView::removeItemWidget(wren::ui::Widget* item, bool animated) {
    const int index = indexOf(item);
    if (index >= 0) removeItem(index, animated);
}

void XListView::removeLastItem() {
    if (items_.empty()) return;
    wren::ui::Widget* last = items_.back();
    // The entry goes before its widget, and bounceBack() comes last, so that it measures from the
    // new bottom item.
    items_.pop_back();
    inner_->removeChild(last, true);
    bounceBack();
}

void XListView::removeAllItems() {
    inner_->removeAllChildrenWithCleanup(true);
    inner_->setPosition(wren::Vec2(0.0f, frameHeight()));
    items_.clear();
}

wren::ui::Widget* XListView::getItem(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void XListView::jumpToFirstItem() {
    if (items_.empty()) return;
    const wren::ui::Widget* first = items_.front();
    inner_->setPositionY(frameHeight() - first->getPositionY() - first->getContentSize().height);
}

// Works in container positions. In a frame 300 high with five items of 100 at -100 to -500, the
// range is 300 (first top on the frame's top) to 500 (last bottom on its bottom). Standing exactly
// on a limit also starts a move, to that same place, and returns true.
bool XListView::bounceBack() {
    if (items_.empty()) return false;
    const float h = frameHeight();
    const wren::ui::Widget* first = items_.front();
    const wren::ui::Widget* last = items_.back();
    const float y = inner_->getPositionY();
    const float firstH = first->getContentSize().height;
    float target = 0.0f;
    if (y >= -last->getPositionY()) {
        target = -last->getPositionY();
        const float content = firstH + std::fabs(first->getPositionY() - last->getPositionY());
        // Items shorter than the frame hang from its top: two of 100 at -100 and -200 in a frame
        // of 300 give 300 - 200 + 200 = 300, the container's starting height.
        if (content < h) target = h - content - last->getPositionY();
    } else if (y <= h - first->getPositionY() - firstH) {
        target = h - first->getPositionY() - firstH;
    } else {
        return false;
    }
    moveInnerTo(target, kBounceSeconds);
    return true;
}

void XListView::scrollBy(float dy) {
    if (items_.empty()) return;
    const wren::ui::Widget* first = items_.front();
    const wren::ui::Widget* last = items_.back();
    // These limits are wider than those of bounceBack() by one frame height at each end: for five
    // items of 100 in a frame of 300 they are 0 and 800 instead of 300 and 500. The finger can
    // thus pull past the ends, and the release brings the items back.
    const float upper = frameHeight() - last->getPositionY();
    const float lower = -first->getPositionY() - first->getContentSize().height;
    const float moved = inner_->getPositionY() + dy;
    float y = moved;
    if (moved <= lower) {
        y = lower;
    } else if (moved >= upper) {
        y = upper;
    }
    inner_->setPositionY(y);
}

void XListView::moveInnerTo(float y, float seconds) {
    // Two moves at once would both set the position and fight each other. One stop is enough here,
    // since this method is where the tag is given and it clears the earlier move first.
    inner_->stopActionByTag(kMoveTag);
    wren::Action* move = wren::EaseExponentialOut::create(wren::MoveTo::create(seconds, wren::Vec2(0.0f, y)));
    move->setTag(kMoveTag);
    inner_->runAction(move);
}

void XListView::stopActionsTagged(int tag) {
    // Stopping by tag ends one action at a time, and several animated removals can each have left
    // a late spring-back waiting, hence the loop.
    wren::ActionManager* actions = inner_->getActionManager();
    while (actions && actions->getActionByTag(tag, inner_)) inner_->stopActionByTag(tag);
}

void XListView::update(float dt) {
    Widget::update(dt);
    if (touching_) touchTime_ += dt;
}

void XListView::touchStarted() {
    touching_ = true;
    // The moves stop under the finger. A fading item fades on: stopped, it would stay
    // half faded in the container for good, out of the list yet shown.
    stopActionsTagged(kMoveTag);
    stopActionsTagged(kLateBounceTag);
    touchTime_ = 0.0f;
}

bool XListView::onTouchBegan(wren::Touch* touch, wren::Event* event) {
    // The base class call can run outside code that lets go of the list, while members are still
    // used after it. This line has to stay ahead of that call in all three touch handlers.
    wren::keepAliveThroughCallout(this);
    if (!Widget::onTouchBegan(touch, event)) return false;
    touchStarted();
    return true;
}

void XListView::onTouchMoved(wren::Touch* touch, wren::Event* event) {
    const wren::Vec2 travel = touch->getLocationInView() - touch->getStartLocationInView();
    // Each axis is tested alone, so a slanted travel just under the limit on both does not drag.
    // Sideways travel can pass the test too, though only the vertical part scrolls.
    if (inchesInView(travel.x) < kDragInches && inchesInView(travel.y) < kDragInches) return;
    wren::keepAliveThroughCallout(this);
    Widget::onTouchMoved(touch, event);
    // Only the step since the previous event counts, so the travel used up by the test above is
    // not made up with a jump.
    scrollBy(touch->getLocation().y - touch->getPreviousLocation().y);
}

void XListView::onTouchEnded(wren::Touch* touch, wren::Event* event) {
    wren::keepAliveThroughCallout(this);
    Widget::onTouchEnded(touch, event);
    glide(touch);
    touching_ = false;
}

void XListView::interceptTouchEvent(TouchEventType type, wren::ui::Widget*, wren::Touch* touch) {
    switch (type) {
    case TouchEventType::BEGAN:
        touchStarted();
        break;
    case TouchEventType::MOVED:
        // An item's touch scrolls from its first move event, without the distance test of
        // onTouchMoved().
        scrollBy(touch->getLocation().y - touch->getPreviousLocation().y);
        break;
    case TouchEventType::ENDED:
        glide(touch);
        touching_ = false;
        break;
    case TouchEventType::CANCELED:
        break;
    }
}

void XListView::glide(wren::Touch* touch) {
    // Once bounceBack() has started a move, a glide would replace it, so the release ends here.
    // Past this line the container stands strictly between its two resting limits.
    if (items_.empty() || bounceBack()) return;
    const float h = frameHeight();
    const wren::ui::Widget* first = items_.front();
    const wren::ui::Widget* last = items_.back();
    const float y = inner_->getPositionY();
    const float top = h - first->getPositionY() - first->getContentSize().height;
    if (top > 0.0f) {
        jumpToFirstItem();
        return;
    }
    // The drag as a share of the frame's height, positive when the finger went up. In a frame of
    // 300, a drag of 60 gives 0.2; after 0.1 s, with 1000 between the first and last positions,
    // the glide is 0.2 * 0.4 * 1000 = 80 points.
    const float speed = (touch->getLocation().y - touch->getStartLocation().y) / h;
    // A drag held longer than half a second glides again, the farther the longer.
    const float distance =
        std::min(std::fabs(speed * (0.5f - touchTime_) * (first->getPositionY() - last->getPositionY())), 3.0f * h);
    // Clamped to the resting limits, so a glide needs no spring-back after it. A drag that ends at
    // its starting height has speed 0 and a target equal to y.
    const float target = speed > 0.0f ? std::min(y + distance, -last->getPositionY()) : std::max(y - distance, top);
    moveInnerTo(target, kGlideSeconds);
}
