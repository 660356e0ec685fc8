#pragma once

#include <vector>

#include "wren/ui/Widget.h"

namespace wren::ui {
class Layout;
}

// A vertical list of widgets scrolled by hand, as the chat lists want it: a new item
// goes in at the top without moving what is shown (the older items stay where they
// are, the new one lies above them), the oldest falls off the bottom past a maximum
// count, and an item can be taken out with its followers sliding up while it fades.
// Dragging moves the items within wide limits; a release springs them back into the
// frame or lets them glide on.
//
// The list fills the layout it is made in, which clips it and owns it. Its items lie
// in an inner container whose origin is the frame's top-left corner: the first item's
// top starts there and the others lie below it (negative y), or above it after
// insertions at the top. Every item and the container have the anchor (0, 0).
class XListView : public wren::ui::Widget {
public:
    static constexpr int kDefaultMaxItems = 200;
    // The tag of the container's spring-back and glide.
    static constexpr int kMoveTag = 10000;
    // The tag of the spring-back that follows an animated removal.
    static constexpr int kLateBounceTag = 10001;
    static constexpr float kSlideSeconds = 0.6f;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kLateBounceSeconds = 0.8f;
    static constexpr float kBounceSeconds = 0.25f;
    static constexpr float kGlideSeconds = 0.5f;
    // A finger that stays this close (in inches, on both axes) to where it came down
    // does not drag.
    static constexpr float kDragInches = 7.0f / 160.0f;

    // The list inside `frame` (which stops taking touches itself and clips); null
    // without a frame.
    static XListView* create(wren::ui::Layout* frame);

    ~XListView() override;

    // With items present `index` must name one of them (0 to count - 1): an index
    // outside is refused with a log line. With no items it is not read. The item is
    // placed directly above the item at `index`, and the items before it move up by
    // the new item's height (whole points); the rest stay. Past the maximum count the
    // bottom item goes.
    void insertItem(wren::ui::Widget* item, int index);
    // Takes the item out; the items after it move up by its height (whole points), at
    // once or over 0.6 s. Animated, the item fades for 0.3 s before it leaves the
    // container, and the list springs back 0.8 s after the call; either way it is out
    // of the list at once. An index outside the list is refused with a log line.
    void removeItem(int index, bool animated);
    // The first entry of that widget; nothing when it is not in the list.
    void removeItemWidget(wren::ui::Widget* item, bool animated);
    // The bottom item goes at once; the list springs back.
    void removeLastItem();
    // Every item goes; the container returns to the frame's top.
    void removeAllItems();
    // Null outside 0 to count - 1.
    wren::ui::Widget* getItem(int index) const;
    const std::vector<wren::ui::Widget*>& getItems() const { return items_; }
    void setMaxItems(int count) { maxItems_ = count; }
    int getMaxItems() const { return maxItems_; }
    // The first item's top on the frame's top.
    void jumpToFirstItem();
    // Brings the container back into range over 0.25 s: the last item's bottom on the
    // frame's bottom, or, when the items are shorter than the frame, the first item's
    // top on its top. True when it started a move.
    bool bounceBack();
    // Moves the container by dy, stopping on the limits: the last item's bottom on the
    // frame's top, the first item's top on its bottom. Nothing without items.
    void scrollBy(float dy);

    wren::ui::Widget* getInnerContainer() const { return inner_; }
    wren::ui::Layout* getFrame() const { return frame_; }
    bool isTouching() const { return touching_; }
    // Seconds since the current (or last) touch began.
    float getTouchTime() const { return touchTime_; }

    void update(float dt) override;
    bool onTouchBegan(wren::Touch* touch, wren::Event* event) override;
    void onTouchMoved(wren::Touch* touch, wren::Event* event) override;
    void onTouchEnded(wren::Touch* touch, wren::Event* event) override;
    // The items' touches: handled here and passed no further up.
    void interceptTouchEvent(TouchEventType type, wren::ui::Widget* sender, wren::Touch* touch) override;

protected:
    XListView() = default;
    bool initWithFrame(wren::ui::Layout* frame);

private:
    float frameHeight() const;
    void touchStarted();
    // The release: spring back, or glide on by the drag's speed.
    void glide(wren::Touch* touch);
    // The container to (0, y) over `seconds`, easing out; replaces a running move.
    void moveInnerTo(float y, float seconds);
    void stopActionsTagged(int tag);
    // Which index the entry has, or -1.
    int indexOf(const wren::ui::Widget* item) const;
    // Logs and returns false for an index outside the items.
    bool checkIndex(int index, const char* operation) const;

    wren::ui::Layout* frame_ = nullptr;
    wren::ui::Widget* inner_ = nullptr;
    std::vector<wren::ui::Widget*> items_;
    bool touching_ = false;
    float touchTime_ = 0.0f;
    int maxItems_ = kDefaultMaxItems;
};
