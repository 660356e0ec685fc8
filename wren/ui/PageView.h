#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wren/ui/Layout.h"

namespace wren::ui {

// A clipping container showing one of several pages, each a layout of the view's own
// size, side by side in a row. The finger drags the row; on release the view turns to
// the next or previous page when the current one was dragged at least half the view's
// width, or springs back otherwise, in a movement of 0.2 s that ends with a page-turn
// event.
class PageView : public Layout {
public:
    enum class EventType : int32_t { PAGE_TURNED = 0 };
    using SEL_PageViewEvent = void (Ref::*)(Ref*, EventType);
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;

    // Every page movement takes this long, whatever its length.
    static constexpr float kPageTurnTime = 0.2f;

    static PageView* create();
    static Ref* createInstance();

    ~PageView() override;

    // Null and pages already in the view are ignored; the page is placed and sized at
    // the next layout pass.
    void addPage(Layout* page);
    // Starts the movement to a page; an index outside the pages does nothing.
    void scrollToPage(ssize_t index);
    ssize_t getCurPageIndex() const { return curPageIdx_; }
    const Vector<Layout*>& getPages() const { return pages_; }
    bool isAutoScrolling() const { return isAutoScrolling_; }

    void addEventListener(const ccPageViewCallback& callback) { eventCallback_ = callback; }
    void addEventListenerPageView(Ref* target, SEL_PageViewEvent selector);

    // Moves the row; false when an end of the row stopped it.
    virtual bool scrollPagesBy(float offsetX);

    std::string getDescription() const override;
    void onEnter() override;
    void update(float dt) override;
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    // The pages are always placed in a row.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

protected:
    PageView();

    virtual void continueDrag(Touch* touch);
    virtual void endDrag(Touch* touch);

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void movePages(float offsetX);
    void pageTurningEvent();

    bool isAutoScrolling_ = false;
    float autoScrollDistance_ = 0.0f;
    float autoScrollSpeed_ = 0.0f;
    // 0 towards negative x, 1 towards positive x.
    int autoScrollDirection_ = 0;
    ssize_t curPageIdx_ = 0;
    Vector<Layout*> pages_;
    // The way the finger last moved: 0 towards negative x, 1 towards positive x.
    int touchMoveDirection_ = 0;
    Layout* leftBoundaryChild_ = nullptr;
    Layout* rightBoundaryChild_ = nullptr;
    float leftBoundary_ = 0.0f;
    float rightBoundary_ = 0.0f;
    float childFocusCancelOffset_ = 5.0f;
    Ref* pageViewEventListener_ = nullptr;
    SEL_PageViewEvent pageViewEventSelector_ = nullptr;
    ccPageViewCallback eventCallback_;
};

}  // namespace wren::ui
