#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wren/ui/Layout.h"

namespace wren::ui {

// A clipping container whose content sits in an inner container, larger than the
// view, that the finger drags. After a release the content glides and slows down,
// springs back when it was pulled past an edge (with bounce on), and can be scrolled
// automatically to a destination. Children added to the view go into the inner
// container. Positions are in the view's own points; the inner container's anchor is
// its lower left corner, so its position is that corner.
class ScrollView : public Layout {
public:
    enum class Direction : int32_t { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType : int32_t {
        REACHED_TOP = 0,
        REACHED_BOTTOM = 1,
        REACHED_LEFT = 2,
        REACHED_RIGHT = 3,
        SCROLLING = 4,
        BOUNCED_TOP = 5,
        BOUNCED_BOTTOM = 6,
        BOUNCED_LEFT = 7,
        BOUNCED_RIGHT = 8,
    };
    using SEL_ScrollViewEvent = void (Ref::*)(Ref*, EventType);
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    // A glide lasts at most one second: its speed starts at no more than this and
    // drops by the same amount per second.
    static constexpr float kMaxInertiaSpeed = 1000.0f;
    // A spring-back, whatever its length, takes this long.
    static constexpr float kBounceTime = 0.2f;
    // A touch shorter than this starts no glide.
    static constexpr float kMinGlidePressTime = 0.016f;

    static ScrollView* create();
    static Ref* createInstance();

    ~ScrollView() override;

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    // An empty callback removes it.
    virtual void addEventListener(const ccScrollViewCallback& callback);
    void addTargetEventListener(Ref* target, SEL_ScrollViewEvent selector);

    Layout* getInnerContainer() const { return innerContainer_; }
    // Never smaller than the view; a growing container keeps its top left corner.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setBounceEnabled(bool enabled) { bounceEnabled_ = enabled; }
    bool isBounceEnabled() const { return bounceEnabled_; }
    void setInertiaScrollEnabled(bool enabled) { inertiaScrollEnabled_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertiaScrollEnabled_; }
    bool isAutoScrolling() const { return autoScroll_; }
    bool isBouncing() const { return bouncing_; }

    // Places the content at once, without events.
    void jumpToTop();
    void jumpToDestination(const Vec2& destination);
    // Scrolls so that `percent` of the content's hidden width lies left of the view.
    void scrollToPercentHorizontal(float percent, float time, bool speedDecreases);
    // Moves the inner container's corner to `destination` in `time` seconds; slowing
    // down to rest there, or at an even speed that stops exactly on it.
    void startAutoScrollToDestination(const Vec2& destination, float time, bool speedDecreases);

    // One scroll step; false when an edge stopped it.
    virtual bool scrollBy(float offsetX, float offsetY);
    virtual void startInertiaScroll();

    // ---- node ----
    std::string getDescription() const override;
    void addChild(Node* child) override;
    void addChild(Node* child, int32_t localZOrder) override;
    void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
    void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
    Node* getChildByTag(int32_t tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void update(float dt) override;
    bool init() override;

    // ---- widget ----
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // ---- layout ----
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

protected:
    ScrollView();

    virtual void beginDrag(Touch* touch);
    virtual void continueDrag(Touch* touch);
    virtual void endDrag(Touch* touch);

    void onSizeChanged() override;
    void initRenderer() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void sendEvent(EventType type);
    void moveInner(float dx, float dy);
    // An edge of the inner container that a step of `offset` would carry to `limit` or past it
    // (upwards when `rising`): the step becomes what is left to the limit and the event is sent.
    bool stopAtLimit(float& step, float edge, float offset, float limit, bool rising, EventType event);
    void autoScrollStep(float dt);
    void stopAutoScroll();
    // Shortens a step so that it lands on the destination; false once it gets there.
    bool limitToDestination(float& dx, float& dy) const;
    bool startBounceIfNeeded();
    void checkBounceBoundary();
    void bounceStep(float dt);
    void stopBounce();

    float innerLeft() const;
    float innerRight() const;
    float innerBottom() const;
    float innerTop() const;

    Layout* innerContainer_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    Vec2 autoScrollDir_;
    float topBoundary_ = 0.0f;
    float bottomBoundary_ = 0.0f;
    float leftBoundary_ = 0.0f;
    float rightBoundary_ = 0.0f;
    float bounceTopBoundary_ = 0.0f;
    float bounceBottomBoundary_ = 0.0f;
    float bounceLeftBoundary_ = 0.0f;
    float bounceRightBoundary_ = 0.0f;
    bool autoScroll_ = false;
    float autoScrollAddUpTime_ = 0.0f;
    float autoScrollOriginalSpeed_ = 0.0f;
    float autoScrollAcceleration_ = -1000.0f;
    bool isAutoScrollSpeedAttenuated_ = false;
    bool needCheckAutoScrollDestination_ = false;
    Vec2 autoScrollDestination_;
    bool bePressed_ = false;
    float slidTime_ = 0.0f;
    Vec2 moveChildPoint_;
    float childFocusCancelOffset_ = 5.0f;
    bool leftBounceNeeded_ = false;
    bool topBounceNeeded_ = false;
    bool rightBounceNeeded_ = false;
    bool bottomBounceNeeded_ = false;
    bool bounceEnabled_ = false;
    bool bouncing_ = false;
    Vec2 bounceDir_;
    float bounceOriginalSpeed_ = 0.0f;
    bool inertiaScrollEnabled_ = true;
    Ref* scrollViewEventListener_ = nullptr;
    SEL_ScrollViewEvent scrollViewEventSelector_ = nullptr;
    ccScrollViewCallback eventCallback_;
};

}  // namespace wren::ui
