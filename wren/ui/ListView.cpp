/*
 * Keeps an ordered item list beside the inner container's children and turns it into linear layout
 * parameters and a container length. Adding and removing go through overrides that update both, so
 * items_ must change only together with the container. Edits set refreshViewDirty_, and doLayout()
 * then runs refreshView() once for all of them. Touches arrive through interceptTouchEvent(),
 * which finds the item under the sender before the listeners are told.
 */
#include "wren/ui/ListView.h"

#include <optional>

#include "wren/ui/LayoutParameter.h"

namespace wren::ui {

ListView::ListView() { setTouchEnabled(true); }

ListView::~ListView() {
    listViewEventListener_ = nullptr;
    listViewEventSelector_ = nullptr;
    items_.clear();
    // Gives up the reference that setItemModel() holds through assignRetained().
    safeRelease(model_);
}

ListView* ListView::create() {
    auto* widget = new ListView();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* ListView::createInstance() { return create(); }

bool ListView::init() {
    if (!ScrollView::init()) return false;
    setLayoutType(Type::VERTICAL);
    return true;
}

std::string ListView::getDescription() const { return "ListView"; }

void ListView::setDirection(Direction direction) {
    switch (direction) {
    case Direction::VERTICAL:
        setLayoutType(Type::VERTICAL);
        ScrollView::setDirection(direction);
        break;
    case Direction::HORIZONTAL:
        setLayoutType(Type::HORIZONTAL);
        ScrollView::setDirection(direction);
        break;
    // Items stack along one axis, so the old direction and layout type both stay.
    case Direction::BOTH: break;
    // The layout type keeps its last value here, while refreshView() stops resizing the container.
    case Direction::NONE: ScrollView::setDirection(direction); break;
    }
}

// ---- items ------------------------------------------------------------------------

void ListView::setItemModel(Widget* model) {
    if (model) assignRetained(model_, model);
}

void ListView::pushBackItem(Widget* item) {
    // The item is not in items_ yet, so even the very first one gets the gap here; refreshView()
    // takes it away at the next layout.
    applyItemLayoutParameter(item);
    addChild(item);
    refreshViewDirty_ = true;
}

void ListView::insertItem(Widget* item, ssize_t index) {
    // The item list takes it first: one the container refuses must not reach it.
    if (!item || innerContainer_->closesLoop(item)) return;
    // An index equal to the size appends: with three items 0 to 3 are accepted, and 4 is logged
    // and dropped.
    if (index < 0 || index > items_.size()) {
        log("ListView: no item can go at index %zd of %zd", index, items_.size());
        return;
    }
    items_.insert(index, item);
    // Straight into the inner container: the item is in the list already.
    ScrollView::addChild(item, item->getLocalZOrder(), item->getTag());
    // Runs after the insert because the gap depends on the item's index. An item put at 0 gets
    // none, and the one it pushed to 1 receives its gap in refreshView().
    applyItemLayoutParameter(item);
    refreshViewDirty_ = true;
}

void ListView::removeItem(ssize_t index) {
    Widget* item = getItem(index);
    if (!item) return;
    // The override drops the item from items_ as well as from the container.
    removeChild(item, true);
    refreshViewDirty_ = true;
}

void ListView::removeAllItems() { removeAllChildren(); }

Widget* ListView::getItem(ssize_t index) const { return items_.at(index); }

ssize_t ListView::getIndex(Widget* item) const { return item ? items_.getIndex(item) : -1; }

void ListView::setGravity(Gravity gravity) {
    if (gravity_ == gravity) return;
    gravity_ = gravity;
    refreshViewDirty_ = true;
}

void ListView::setItemsMargin(float margin) {
    if (itemsMargin_ == margin) return;
    itemsMargin_ = margin;
    refreshViewDirty_ = true;
}

void ListView::applyItemLayoutParameter(Widget* item) {
    if (!item) return;
    using LinearGravity = LinearLayoutParameter::LinearGravity;
    // Stays empty when gravity_ belongs to the other axis, as CENTER_VERTICAL does in a vertical
    // list. An existing parameter then keeps its own gravity and a new one keeps NONE.
    std::optional<LinearGravity> gravity;
    Margin margin;
    // The first item sits against the start; every other one (and a widget not yet
    // among the items) keeps the gap before it.
    const bool first = items_.getIndex(item) == 0;
    switch (direction_) {
    case Direction::VERTICAL:
        switch (gravity_) {
        case Gravity::LEFT: gravity = LinearGravity::LEFT; break;
        case Gravity::RIGHT: gravity = LinearGravity::RIGHT; break;
        case Gravity::CENTER_HORIZONTAL: gravity = LinearGravity::CENTER_HORIZONTAL; break;
        default: break;
        }
        if (!first) margin = Margin(0.0f, itemsMargin_, 0.0f, 0.0f);
        break;
    case Direction::HORIZONTAL:
        switch (gravity_) {
        case Gravity::TOP: gravity = LinearGravity::TOP; break;
        case Gravity::BOTTOM: gravity = LinearGravity::BOTTOM; break;
        case Gravity::CENTER_VERTICAL: gravity = LinearGravity::CENTER_VERTICAL; break;
        default: break;
        }
        if (!first) margin = Margin(itemsMargin_, 0.0f, 0.0f, 0.0f);
        break;
    // With no single axis to stack along, the item's parameter is left alone.
    default: return;
    }
    if (LayoutParameter* parameter = item->getLayoutParameter()) {
        // Replaces all four sides, so a margin set on the item by hand does not survive a refresh.
        parameter->setMargin(margin);
        // Only a linear parameter has a gravity to set.
        auto* linear = dynamic_cast<LinearLayoutParameter*>(parameter);
        if (linear && gravity) linear->setGravity(*gravity);
        return;
    }
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    if (gravity) linear->setGravity(*gravity);
    linear->setMargin(margin);
    item->setLayoutParameter(linear);
}

void ListView::refreshView() {
    float along = 0.0f;
    for (ssize_t i = 0; i < items_.size(); ++i) {
        Widget* item = items_.at(i);
        // The index overrides whatever z-order the item was added with, so an inserted item also
        // ranks by its place in the list.
        item->setLocalZOrder(static_cast<int32_t>(i));
        applyItemLayoutParameter(item);
        const Size& size = item->getContentSize();
        // Heights are summed for every direction but horizontal, though the sum is used only for
        // the two directions handled below.
        along += direction_ == Direction::HORIZONTAL ? size.width : size.height;
    }
    // An empty list needs its own case, since size() - 1 would count -1 gaps and make the length
    // negative. Three items 40 high with a margin of 10 give 2 gaps and 2 * 10 + 120 = 140,
    // matching the margins, which the first item goes without.
    const float gaps = items_.empty() ? 0.0f : static_cast<float>(items_.size() - 1);
    const float length = itemsMargin_ * gaps + along;
    switch (direction_) {
    case Direction::VERTICAL: setInnerContainerSize(Size(contentSize_.width, length)); break;
    case Direction::HORIZONTAL: setInnerContainerSize(Size(length, contentSize_.height)); break;
    default: break;
    }
}

void ListView::doLayout() {
    Layout::doLayout();
    if (!refreshViewDirty_) return;
    refreshView();
    // Cleared last, so a mark set while refreshing does not cause another refresh.
    refreshViewDirty_ = false;
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    // The inner container takes its cross extent from contentSize_, so it has to be sized again.
    refreshViewDirty_ = true;
}

// ---- children ---------------------------------------------------------------------

void ListView::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getName()); }

void ListView::addChild(Node* child, int32_t localZOrder) { addChild(child, localZOrder, child->getName()); }

void ListView::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    // The base call returns nothing, so a refusal has to be detected here; otherwise the push
    // below would list a child the container never took.
    if (!child || innerContainer_->closesLoop(child)) return;
    ScrollView::addChild(child, localZOrder, tag);
    // Other nodes go into the container without becoming items: they have no index and add nothing
    // to the length.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        items_.pushBack(widget);
        refreshViewDirty_ = true;
    }
}

void ListView::addChild(Node* child, int32_t localZOrder, const std::string& name) {
    if (!child || innerContainer_->closesLoop(child)) return;
    ScrollView::addChild(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        items_.pushBack(widget);
        refreshViewDirty_ = true;
    }
}

void ListView::removeChild(Node* child, bool cleanup) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        items_.eraseObject(widget);
        refreshViewDirty_ = true;
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    items_.clear();
    refreshViewDirty_ = true;
}

// ---- selection --------------------------------------------------------------------

void ListView::addTargetEventListener(Ref* target, SEL_ListViewEvent selector) {
    // The target is stored without a retain, so it must outlive its registration; passing null
    // ends it.
    listViewEventListener_ = target;
    listViewEventSelector_ = selector;
}

void ListView::selectedItemEvent(TouchEventType event) {
    // Everything except BEGAN counts as an end. MOVED does not get this far, because
    // interceptTouchEvent() returns on it.
    const EventType type = event == TouchEventType::BEGAN ? EventType::SELECTION_STARTED : EventType::SELECTION_ENDED;
    // A listener may remove the list, or the item, while the touch is still delivered.
    keepAliveThroughCallout(this);
    if (listViewEventListener_ && listViewEventSelector_) (listViewEventListener_->*listViewEventSelector_)(this, type);
    if (eventCallback_) eventCallback_(this, type);
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (event == TouchEventType::MOVED) return;
    // The item is the ancestor of the sender that sits in the inner container.
    for (Node* node = sender; node && node != this; node = node->getParent()) {
        if (node->getParent() == innerContainer_) {
            // For a button inside a panel that is an item, the walk stops at the panel and stores
            // its index. A plain node at that level gives -1, and a sender outside the inner
            // container leaves the previous index in place.
            curSelectedIndex_ = getIndex(dynamic_cast<Widget*>(node));
            break;
        }
    }
    // The index is stored by now, so a listener can read it with getCurSelectedIndex(). A sender
    // that is not highlighted changes the index but reports nothing.
    if (sender->isHighlighted()) selectedItemEvent(event);
}

// ---- cloning ----------------------------------------------------------------------

Widget* ListView::createCloneInstance() { return create(); }

void ListView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) return;
    // Walks the items, not the container's children, so plain nodes of the model are not copied
    // here.
    for (Widget* item : model->items_) {
        Widget* copy = item->clone();
        if (!copy) continue;
        // As in pushBackItem(), the copy is not listed yet and the gap is provisional.
        applyItemLayoutParameter(copy);
        addChild(copy);
    }
    refreshViewDirty_ = true;
}

void ListView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) return;
    ScrollView::copySpecialProperties(widget);
    // Both lists then hold the same template object; it is not duplicated.
    setItemModel(model->model_);
    setItemsMargin(model->itemsMargin_);
    setGravity(model->gravity_);
    // The clone reports to the same target and callback as its model.
    listViewEventListener_ = model->listViewEventListener_;
    listViewEventSelector_ = model->listViewEventSelector_;
    eventCallback_ = model->eventCallback_;
}

}  // namespace wren::ui
