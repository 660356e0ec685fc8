#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wren/ui/ScrollView.h"

namespace wren::ui {

// A scroll view whose widget children are items stacked along the scroll direction,
// a fixed gap apart and aligned alike across it, in the order they were added. The
// list reports which item a touch began and ended on. Changes only mark the list;
// the items are renumbered and the inner container sized once, at the next layout.
class ListView : public ScrollView {
public:
    // Across the direction: the first three for vertical lists, the last three for
    // horizontal ones.
    enum class Gravity : int32_t { LEFT = 0, RIGHT = 1, CENTER_HORIZONTAL = 2, TOP = 3, BOTTOM = 4, CENTER_VERTICAL = 5 };
    enum class EventType : int32_t { SELECTION_STARTED = 0, SELECTION_ENDED = 1 };
    using SEL_ListViewEvent = void (Ref::*)(Ref*, EventType);
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    static ListView* create();
    static Ref* createInstance();

    ~ListView() override;

    // A template item, kept and cloned with the list; null keeps the one there is.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return model_; }
    void pushBackItem(Widget* item);
    // Inserts before `index` (0 to the item count); another index is refused.
    void insertItem(Widget* item, ssize_t index);
    // Indexes outside the items are ignored.
    void removeItem(ssize_t index);
    void removeAllItems();
    Widget* getItem(ssize_t index) const;
    const Vector<Widget*>& getItems() const { return items_; }
    // -1 for null and for widgets that are not items.
    ssize_t getIndex(Widget* item) const;
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return gravity_; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return itemsMargin_; }
    // Renumbers the items, gives them their layout parameters and sizes the inner
    // container to them.
    void refreshView();
    ssize_t getCurSelectedIndex() const { return curSelectedIndex_; }
    // Selections; the scroll view's listeners hear the scrolling.
    void addTargetEventListener(Ref* target, SEL_ListViewEvent selector);
    using ScrollView::addTargetEventListener;

    // Both directions at once is refused.
    void setDirection(Direction direction) override;

    std::string getDescription() const override;
    void addChild(Node* child) override;
    void addChild(Node* child, int32_t localZOrder) override;
    void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
    void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    bool init() override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void doLayout() override;

protected:
    ListView();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void applyItemLayoutParameter(Widget* item);
    void selectedItemEvent(TouchEventType event);

    Widget* model_ = nullptr;
    Vector<Widget*> items_;
    Gravity gravity_ = Gravity::CENTER_VERTICAL;
    float itemsMargin_ = 0.0f;
    ssize_t curSelectedIndex_ = 0;
    bool refreshViewDirty_ = true;
    Ref* listViewEventListener_ = nullptr;
    SEL_ListViewEvent listViewEventSelector_ = nullptr;
    ccListViewCallback eventCallback_;
};

}  // namespace wren::ui
