/*
 * Keeps a row of pages in step with one current index, drags the row with the finger and animates
 * it to a page after release. doLayout puts the current page at x 0 and records the first and last
 * page, which scrollPagesBy needs before it moves anything. Touches on the view and those passed
 * up by a child both go through continueDrag and endDrag. endDrag usually hands over to
 * scrollToPage, which only fills the auto-scroll fields; update then spends them step by step
 * through scrollPagesBy, lands the row exactly and sends the page-turn event.
 */
#include "wren/ui/PageView.h"

#include <cmath>

#include "wren/base/Touch.h"

namespace wren::ui {

PageView::PageView() { setTouchEnabled(true); }

PageView::~PageView() {
    pageViewEventListener_ = nullptr;
    pageViewEventSelector_ = nullptr;
}

PageView* PageView::create() {
    auto* widget = new PageView();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* PageView::createInstance() { return create(); }

bool PageView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    return true;
}

std::string PageView::getDescription() const { return "PageView"; }

void PageView::onEnter() {
    Layout::onEnter();
    // Animated movements advance in update, so without this a released row would stay where the
    // finger left it.
    scheduleUpdate();
}

void PageView::addEventListenerPageView(Ref* target, SEL_PageViewEvent selector) {
    pageViewEventListener_ = target;
    pageViewEventSelector_ = selector;
}

void PageView::pageTurningEvent() {
    // A listener may remove the view, and the second test still reads its fields after the first
    // call returns.
    keepAliveThroughCallout(this);
    if (pageViewEventListener_ && pageViewEventSelector_) {
        (pageViewEventListener_->*pageViewEventSelector_)(this, EventType::PAGE_TURNED);
    }
    if (eventCallback_) eventCallback_(this, EventType::PAGE_TURNED);
}

// ---- pages ------------------------------------------------------------------------

void PageView::addPage(Layout* page) {
    // A page held twice would be given two places in the row, the later one winning.
    if (!page || pages_.contains(page)) return;
    addChild(page);
    pages_.pushBack(page);
    doLayoutDirty_ = true;
}

void PageView::setLayoutType(Type /*type*/) {}

Layout::Type PageView::getLayoutType() const { return Type::ABSOLUTE; }

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    // The right end of the row is held against this edge, so it has to follow the view's width.
    rightBoundary_ = contentSize_.width;
    doLayoutDirty_ = true;
}

void PageView::doLayout() {
    if (!doLayoutDirty_) return;
    if (pages_.empty()) {
        curPageIdx_ = 0;
    } else {
        if (curPageIdx_ >= pages_.size()) curPageIdx_ = pages_.size() - 1;
        for (ssize_t i = 0; i < pages_.size(); ++i) {
            // Offsets count from the current page: with a width of 320 and page 1 of three
            // current, the pages stand at -320, 0 and 320.
            pages_.at(i)->setPosition(Vec2(contentSize_.width * static_cast<float>(i - curPageIdx_), 0.0f));
        }
    }
    for (Layout* page : pages_) page->setContentSize(contentSize_);
    leftBoundaryChild_ = pages_.front();
    rightBoundaryChild_ = pages_.back();
    doLayoutDirty_ = false;
}

void PageView::movePages(float offsetX) {
    for (Layout* page : pages_) page->setPosition(page->getPosition() + Vec2(offsetX, 0.0f));
}

bool PageView::scrollPagesBy(float offsetX) {
    if (pages_.empty() || !leftBoundaryChild_ || !rightBoundaryChild_) return false;
    // The end test follows the finger's last way, automatic movements included.
    if (touchMoveDirection_ == 1) {
        // With the boundary at 0 and the first page's left edge at -30, a step of 50 would open a
        // gap, so the row moves only 30 and the call reports false.
        if (leftBoundary_ <= leftBoundaryChild_->getLeftBoundary() + offsetX) {
            movePages(leftBoundary_ - leftBoundaryChild_->getLeftBoundary());
            return false;
        }
    } else if (rightBoundary_ >= rightBoundaryChild_->getRightBoundary() + offsetX) {
        movePages(rightBoundary_ - rightBoundaryChild_->getRightBoundary());
        return false;
    }
    movePages(offsetX);
    return true;
}

void PageView::scrollToPage(ssize_t index) {
    if (index < 0 || index >= pages_.size()) return;
    // The index changes before any movement, so getCurPageIndex names the target while the row is
    // still on its way.
    curPageIdx_ = index;
    const float x = pages_.at(index)->getPosition().x;
    autoScrollDistance_ = -x;
    // A page at x 160 gives a distance of -160, a speed of 800 a second and direction 0. A page
    // already at 0 gives no distance and no speed: the next update finishes at once and still
    // sends the event.
    autoScrollSpeed_ = std::fabs(x) / kPageTurnTime;
    autoScrollDirection_ = x < 0.0f ? 1 : 0;
    isAutoScrolling_ = true;
}

void PageView::update(float dt) {
    if (!isAutoScrolling_) return;
    // The signed distance shrinks towards zero and the last step takes just what is left. From
    // -160 with a step of 120 the row moves -120, then -40.
    const float step = autoScrollSpeed_ * dt;
    float move = 0.0f;
    if (autoScrollDirection_ == 1) {
        if (autoScrollDistance_ - step <= 0.0f) {
            move = autoScrollDistance_;
            autoScrollDistance_ = 0.0f;
            isAutoScrolling_ = false;
        } else {
            autoScrollDistance_ -= step;
            move = step;
        }
    } else if (autoScrollDistance_ + step >= 0.0f) {
        move = autoScrollDistance_;
        autoScrollDistance_ = 0.0f;
        isAutoScrolling_ = false;
    } else {
        autoScrollDistance_ += step;
        move = -step;
    }
    scrollPagesBy(move);
    if (isAutoScrolling_) return;
    // The steps add up in floating point: the row lands exactly, so that the next
    // half-width drag is measured from the page's true place and no neighbour shows
    // a sliver.
    for (ssize_t i = 0; i < pages_.size(); ++i) {
        pages_.at(i)->setPositionX(contentSize_.width * static_cast<float>(i - curPageIdx_));
    }
    // Sent last, with the flag down and the row in place, so that a listener can start the next
    // movement from here.
    pageTurningEvent();
}

// ---- touches ----------------------------------------------------------------------

void PageView::continueDrag(Touch* touch) {
    const float offset = touch->getLocation().x - touch->getPreviousLocation().x;
    if (offset < 0.0f) {
        touchMoveDirection_ = 0;
    } else if (offset > 0.0f) {
        touchMoveDirection_ = 1;
    }
    scrollPagesBy(offset);
}

void PageView::endDrag(Touch* /*touch*/) {
    if (pages_.empty()) return;
    Layout* current = pages_.at(curPageIdx_);
    if (!current) return;
    const float x = current->getPosition().x;
    const float width = contentSize_.width;
    const ssize_t last = pages_.size() - 1;
    // Exactly half the width counts as a turn: at a width of 320 a page at -160 gives way to the
    // next one, at -159 it springs back.
    if (x <= -width / 2.0f) {
        if (curPageIdx_ < last) {
            scrollToPage(curPageIdx_ + 1);
        } else {
            // No page follows, so the row is pushed back in one step, without animation or event.
            scrollPagesBy(-x);
        }
    } else if (x >= width / 2.0f) {
        if (curPageIdx_ >= 1) {
            scrollToPage(curPageIdx_ - 1);
        } else {
            scrollPagesBy(-x);
        }
    } else {
        scrollToPage(curPageIdx_);
    }
}

// A new touch does not stop a movement under way.
bool PageView::onTouchBegan(Touch* touch, Event* event) { return Layout::onTouchBegan(touch, event); }

void PageView::onTouchMoved(Touch* touch, Event* /*event*/) {
    continueDrag(touch);
    reportTouchToParent(TouchEventType::MOVED, touch);
    moveEvent();
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    endDrag(touch);
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    endDrag(touch);
}

void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    switch (event) {
    case TouchEventType::BEGAN: break;
    case TouchEventType::MOVED:
        // Only a sideways move takes the touch from the child.
        if (std::fabs(sender->getTouchBeganPosition().x - touch->getLocation().x) > childFocusCancelOffset_) {
            // With an offset of 5, a touch that began at x 100 stays with the child up to 105.
            // Beyond that it drags the row, and the child loses its pressed look.
            sender->setHighlighted(false);
            continueDrag(touch);
        }
        break;
    case TouchEventType::ENDED:
    // Runs after a plain tap on a child too: with the row at rest, scrollToPage gets the current
    // index and a movement of no length follows.
    case TouchEventType::CANCELED: endDrag(touch); break;
    }
}

// ---- cloning ----------------------------------------------------------------------

Widget* PageView::createCloneInstance() { return create(); }

void PageView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) return;
    // The model's pages stay alive while their copies are made.
    const Vector<Layout*> pages = model->pages_;
    for (Layout* page : pages) {
        // addPage rather than addChild, so that the copy also joins pages_ and gets a place in the
        // row.
        if (auto* copy = dynamic_cast<Layout*>(page->clone())) addPage(copy);
    }
}

void PageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) return;
    Layout::copySpecialProperties(widget);
    eventCallback_ = model->eventCallback_;
    // A plain pointer, not retained: the listener has to outlive the clone as well as the model.
    pageViewEventListener_ = model->pageViewEventListener_;
    pageViewEventSelector_ = model->pageViewEventSelector_;
}

}  // namespace wren::ui
