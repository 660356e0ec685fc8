#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wren/actions/ActionTweenDelegate.h"
#include "wren/nodes/Layer.h"
#include "wren/renderer/CustomCommand.h"

namespace wren {

class EventListenerTouchOneByOne;

namespace extension {

class ScrollView;

// Told of every move and zoom of a scroll view's container.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
};

// A clipping viewport through which a larger container node is dragged with one
// finger (gliding on after release, optionally past the edges and back), scaled with
// two, or moved by code. Drags start only once the finger has moved 0.075 inch.
//
// In centred mode (for carousels of cells) the view is widened across the scroll
// axis, its limits let the first and the last cell sit in the middle, and a container
// that comes to rest is snapped to a cell.
class ScrollView : public Layer, public ActionTweenDelegate {
public:
    // NONE marks a direction not yet applied (the table view's use).
    enum class Direction : int32_t { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // How far a finger moves before it drags, or stops counting as a tap.
    static constexpr float kMoveInch = 0.075f;
    // An animated move of the content offset takes this long.
    static constexpr float kAnimationTime = 0.15f;
    // Decelerating velocity left after each frame, and the speed (points per frame)
    // below which the container settles.
    static constexpr float kDecelerationRate = 0.95f;
    static constexpr float kStopSpeed = 1.0f;
    // How far past its limits a bouncing container may glide, as a share of the view.
    static constexpr float kBounceShare = 0.2f;
    // Share of a cell's width between neighbouring cells in centred mode.
    static constexpr float kCentredStep = 0.9f;
    // Widening of the view across the scroll axis in centred mode.
    static constexpr float kCentredWidening = 1.1f;

    static ScrollView* create(const Size& size, Node* container = nullptr);
    // 200 x 200, with a container of its own.
    static ScrollView* create();

    ~ScrollView() override;

    // A container of its own (an empty layer anchored at its corner) when none is given.
    bool initWithViewSize(const Size& size, Node* container = nullptr);
    bool init() override;

    // The size of the window onto the content. The node's own size is the one given;
    // in centred mode the window is widened across the scroll axis.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    virtual void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    // 0 normal, 1 centred; set before the view size and before the first reload.
    void setCenteredMode(int mode);
    int getCenteredMode() const { return centredMode_; }
    void setCentredCellSize(const Size& size) { centredCellSize_ = size; }
    const Size& getCentredCellSize() const { return centredCellSize_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clipping) { clippingToBounds_ = clipping; }
    bool isClippingToBounds() const { return clippingToBounds_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // True while the view listens to touches.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return scrollTouchListener_ != nullptr; }
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }

    Node* getContainer() const { return container_; }
    Vec2 getContentOffset() const;
    // Without bounce a direct move is kept within the limits; an animated one is not.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    // The next animated move ends with one deceleration run, so it settles (and snaps).
    void requestDecelerationAfterAnimatedScroll() { decelerateAfterAnimatedScroll_ = true; }
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const;
    void setZoomScale(float scale);
    float getZoomScale() const;
    void updateTweenAction(float value, const std::string& key) override;
    // The view's rectangle in world coordinates.
    Rect getViewRect() const;

    // The content's size is the container's.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    // The container goes on the view; anything else into the container.
    void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
    void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
    using Layer::addChild;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Layer::visit;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // A distance in points as inches on the device's screen.
    static float convertDistanceToInch(float points);

protected:
    ScrollView() = default;

    // Brings the container within the limits, or onto a cell in centred mode.
    void settleContainer(bool animated);
    void decelerateStep(float dt);
    void onAnimatedScrollTick(float dt);
    void onAnimatedScrollEnd(Node* container);
    void onAnimatedScrollEndDecelerate(Node* container);
    void updateBounceInsets();
    // The delegate's scrollViewDidScroll, with this view kept alive through it.
    void tellDelegateDidScroll();
    void onClipBegin();
    void onClipEnd();

    ScrollViewDelegate* delegate_ = nullptr;
    Direction direction_ = Direction::BOTH;
    bool dragging_ = false;
    Node* container_ = nullptr;
    bool touchMoved_ = false;
    Vec2 maxInset_;
    Vec2 minInset_;
    bool bounceable_ = false;
    bool clippingToBounds_ = false;
    // The last drag step; while decelerating, the velocity in points per frame.
    Vec2 scrollDistance_;
    Vec2 touchPoint_;
    float touchLength_ = 0.0f;
    // At most three, held by the event dispatcher while claimed.
    std::vector<Touch*> touches_;
    Size viewSize_;
    float minScale_ = 0.0f;
    float maxScale_ = 0.0f;
    Rect parentScissorRect_;
    bool scissorRestored_ = false;
    bool decelerateAfterAnimatedScroll_ = false;
    EventListenerTouchOneByOne* scrollTouchListener_ = nullptr;
    CustomCommand beforeDrawCommand_;
    CustomCommand afterDrawCommand_;
    int centredMode_ = 0;
    Size centredCellSize_;
};

}  // namespace extension
}  // namespace wren
