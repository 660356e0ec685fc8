// Focus navigation among a layout's children for directional input: the next or
// previous child in a row or column, descending into child layouts, climbing out to
// the layouts above, and wrapping around where a layout loops focus.
#include <cfloat>
#include <cmath>

#include "wren/ui/Layout.h"
#include "wren/ui/LayoutParameter.h"

namespace wren::ui {

namespace {

using Direction = Widget::FocusDirection;

bool isVertical(Direction d) { return d == Direction::UP || d == Direction::DOWN; }
bool isHorizontal(Direction d) { return d == Direction::LEFT || d == Direction::RIGHT; }

float distanceBetween(const Vec2& a, const Vec2& b) { return (a - b).length(); }

}  // namespace

// Adds up the children's content sizes plus half their margins, recursing into child layouts.
// Positions don't enter the sum, so it works before the children have been placed.
Size Layout::getLayoutAccumulatedSize() const {
    Size size;
    int widgetCount = 0;
    for (Node* node : children_) {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            const Size inner = layout->getLayoutAccumulatedSize();
            size.width += inner.width;
            size.height += inner.height;
        } else if (auto* widget = dynamic_cast<Widget*>(node)) {
            ++widgetCount;
            Margin margin;
            if (LayoutParameter* parameter = widget->getLayoutParameter()) margin = parameter->getMargin();
            const Size own = widget->getContentSize();
            size.width += own.width + (margin.left + margin.right) * 0.5f;
            size.height += own.height + (margin.top + margin.bottom) * 0.5f;
        }
    }
    // A column is as wide as its average child, a row as high; without plain widget
    // children there is nothing to average.
    if (widgetCount > 0) {
        // Subtracting (n - 1) / n of a sum leaves its average. Three plain widgets of 100 by 40 in
        // a column, without margins, add up to 300 by 120; the width becomes 300 - 2 * 300 / 3 =
        // 100 and the height stays 120.
        const auto n = static_cast<float>(widgetCount);
        if (layoutType_ == Type::VERTICAL) size.width -= (n - 1) * size.width / n;
        if (layoutType_ == Type::HORIZONTAL) size.height -= (n - 1) * size.height / n;
    }
    return size;
}

// A layout is measured by its accumulated size, not its content size, so empty room in the
// container doesn't shift the centre. World coordinates are needed because the widgets compared
// may sit under different parents.
Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

// Child layouts are searched whatever their own focus flag says. FLT_MAX comes back when no plain
// widget in the subtree accepts focus, and it cannot pass the strict comparison in
// findNearestChildWidgetIndex.
float Layout::calculateNearestDistance(Widget* baseWidget) {
    float nearest = FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* node : children_) {
        float distance = FLT_MAX;
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            distance = layout->calculateNearestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(node); widget && widget->isFocusEnabled()) {
            distance = std::trunc(distanceBetween(getWorldCenterPoint(widget), base));
        } else {
            continue;
        }
        if (distance < nearest) nearest = distance;
    }
    return nearest;
}

float Layout::calculateFarthestDistance(Widget* baseWidget) {
    float farthest = -FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* node : children_) {
        float distance = -FLT_MAX;
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            distance = layout->calculateFarthestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(node); widget && widget->isFocusEnabled()) {
            distance = std::trunc(distanceBetween(getWorldCenterPoint(widget), base));
        } else {
            continue;
        }
        if (distance > farthest) farthest = distance;
    }
    return farthest;
}

// The index counts non-widget nodes too, because it is used as a position in children_. Zero also
// comes back when no child qualifies; passFocusToChild rules that case out beforehand with
// checkFocusEnabledChild.
int Layout::findFirstFocusEnabledWidgetIndex() {
    int index = 0;
    for (Node* node : children_) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->isFocusEnabled()) return index;
        ++index;
    }
    return 0;
}

// With no base widget, or this layout as its own base, there is nothing to measure from, so the
// first focus-enabled child is taken. The direction is only checked for range:
// findProperSearchingFunctor has already used it to choose between nearest and farthest.
int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (static_cast<int32_t>(direction) < 0 || static_cast<int32_t>(direction) > 3) return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    int found = 0;
    float best = FLT_MAX;
    int index = 0;
    for (Node* node : children_) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->isFocusEnabled()) {
            auto* layout = dynamic_cast<Layout*>(widget);
            const float distance = layout ? layout->calculateNearestDistance(baseWidget)
                                          : distanceBetween(getWorldCenterPoint(widget), base);
            if (distance < best) {
                best = distance;
                found = index;
            }
        }
        ++index;
    }
    return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (static_cast<int32_t>(direction) < 0 || static_cast<int32_t>(direction) > 3) return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    int found = 0;
    float best = -FLT_MAX;
    int index = 0;
    for (Node* node : children_) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->isFocusEnabled()) {
            auto* layout = dynamic_cast<Layout*>(widget);
            const float distance = layout ? layout->calculateFarthestDistance(baseWidget)
                                          : distanceBetween(getWorldCenterPoint(widget), base);
            if (distance > best) {
                best = distance;
                found = index;
            }
        }
        ++index;
    }
    return found;
}

// Depth-first search for a widget that serves only as a position reference, hence no check of its
// focus flag. Child layouts without a plain widget inside are passed over.
Widget* Layout::findFirstNonLayoutWidget() {
    for (Node* node : children_) {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            if (Widget* inner = layout->findFirstNonLayoutWidget()) return inner;
        } else if (auto* widget = dynamic_cast<Widget*>(node)) {
            return widget;
        }
    }
    return nullptr;
}

// Focus arriving from the side the movement starts at enters at the nearest child; arriving from
// the opposite side, as after wrapping around, it enters at the farthest. Moving LEFT from x = 300
// towards a reference at x = 100 gives nearest, from x = 50 farthest. World y grows upward, so
// DOWN gives nearest when the base is the higher one. If either widget is lacking,
// onPassFocusToChild keeps its previous value.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget) return;
    Widget* first = findFirstNonLayoutWidget();
    if (!first) return;
    const Vec2 reference = getWorldCenterPoint(first);
    const Vec2 base = getWorldCenterPoint(baseWidget);
    bool nearest = true;
    switch (direction) {
        case Direction::LEFT: nearest = base.x > reference.x; break;
        case Direction::RIGHT: nearest = !(base.x > reference.x); break;
        case Direction::UP: nearest = base.y < reference.y; break;
        case Direction::DOWN: nearest = base.y > reference.y; break;
    }
    if (nearest) {
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findNearestChildWidgetIndex(d, w); };
    } else {
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findFarthestChildWidgetIndex(d, w); };
    }
}

bool Layout::checkFocusEnabledChild() const {
    for (Node* node : children_) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->isFocusEnabled()) return true;
    }
    return false;
}

// The index is a starting point: the first widget at or after it wins, then the search wraps to
// the children before it. Null means there is no widget child. Callers notice a wrap by comparing
// the widget's real position with the index they asked for.
Widget* Layout::getChildWidgetByIndex(ssize_t index) const {
    const ssize_t size = children_.size();
    if (size == 0) return nullptr;
    for (ssize_t i = index < 0 ? 0 : index; i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children_.at(i))) return widget;
    }
    for (ssize_t i = 0; i < index && i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children_.at(i))) return widget;
    }
    return nullptr;
}

// A plain target gets a focus event and ends the search. For a layout target the flag makes
// findNextFocusedWidget take its entering branch; without it an unfocused layout would search for
// its own neighbour among its own children.
Widget* Layout::handOverFocus(FocusDirection direction, Widget* current, Widget* target) {
    if (auto* layout = dynamic_cast<Layout*>(target)) {
        layout->isFocusPassing_ = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, target);
    return target;
}

// Returning this layout tells findNextFocusedWidget that no plain widget below took the focus.
// Distances are measured from the widget that holds the focus, not from current, which may be a
// layout on the way down.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    if (!checkFocusEnabledChild()) return this;
    Widget* focused = getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, focused);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, focused) : 0;
    Widget* target = getChildWidgetByIndex(index);
    if (!target) return nullptr;
    return handOverFocus(direction, current, target);
}

// True when no sibling lies further along the direction at any level of the climb. A container
// running across the direction passes the question up: DOWN from a widget in a row depends on
// where the row stands in its column. Siblings count whether or not they accept focus. An absolute
// or relative parent answers false.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent) return true;
    const Vector<Node*>& siblings = parent->getChildren();
    const ssize_t index = siblings.getIndex(widget);
    const bool first = index == 0;
    const bool last = index == siblings.size() - 1;
    switch (parent->getLayoutType()) {
        case Type::HORIZONTAL:
            if (direction == Direction::LEFT && !first) return false;
            if (direction == Direction::RIGHT && !last) return false;
            return isLastWidgetInContainer(parent, direction);
        case Type::VERTICAL:
            if (direction == Direction::UP && !first) return false;
            if (direction == Direction::DOWN && !last) return false;
            return isLastWidgetInContainer(parent, direction);
        default:
            return false;
    }
}

// Layouts that don't loop are skipped, and a looping row asked about UP or DOWN passes the
// question further up. A looping absolute or relative layout ends the climb with false.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent) return false;
    if (!parent->isLoopFocus()) return isWidgetAncestorSupportLoopFocus(parent, direction);
    switch (parent->getLayoutType()) {
        case Type::VERTICAL:
            return isVertical(direction) || isWidgetAncestorSupportLoopFocus(parent, direction);
        case Type::HORIZONTAL:
            return isHorizontal(direction) || isWidgetAncestorSupportLoopFocus(parent, direction);
        default:
            return false;
    }
}

// The qualified call runs the base class version; an ordinary call would be dispatched back to
// this class's override. When there is nowhere to go, no event is sent and the result is the
// layout passed in or the widget already focused.
Widget* Layout::leaveAtTheEnd(FocusDirection direction, Widget* current) {
    if (!isLastWidgetInContainer(current, direction) || isWidgetAncestorSupportLoopFocus(this, direction)) {
        return Widget::findNextFocusedWidget(direction, this);
    }
    return dynamic_cast<Layout*>(current) ? current : getCurrentFocusedWidget();
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    const ssize_t count = children_.size();
    ssize_t index = children_.getIndex(current) + 1;
    // Each child is considered once per round; a loop starts a second round only.
    for (int rounds = 0; rounds < 2; ++rounds) {
        while (index < count) {
            Widget* widget = getChildWidgetByIndex(index);
            if (!widget) return current;
            if (widget->isFocusEnabled()) return handOverFocus(direction, current, widget);
            const ssize_t at = children_.getIndex(widget);
            if (at < index) break;  // wrapped around: nothing further on
            index = at + 1;
        }
        if (!loopFocus_ || !checkFocusEnabledChild()) return leaveAtTheEnd(direction, current);
        // With children A, B and C of which only A accepts focus, leaving C starts at index 3 and
        // round one finds nothing; a looping layout restarts here and hands focus to A.
        index = 0;
    }
    return leaveAtTheEnd(direction, current);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    const ssize_t count = children_.size();
    const ssize_t position = children_.getIndex(current);
    // The first child and a current that is not among the children both give -1, which skips round
    // one; only a looping layout then continues, from its last child.
    ssize_t index = position < 0 ? -1 : position - 1;
    for (int rounds = 0; rounds < 2; ++rounds) {
        while (index >= 0 && index < count) {
            Widget* widget = getChildWidgetByIndex(index);
            if (!widget) return current;
            if (widget->isFocusEnabled()) return handOverFocus(direction, current, widget);
            const ssize_t at = children_.getIndex(widget);
            if (at > index || at < 0) break;
            index = at - 1;
        }
        if (!loopFocus_ || !checkFocusEnabledChild()) return leaveAtTheEnd(direction, current);
        index = count - 1;
    }
    return leaveAtTheEnd(direction, current);
}

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    // Handles focus entering this layout, handed over by another layout or resting on the layout
    // itself. The flag is good for one call: left set, a later move between children would be
    // taken for another entry.
    if (isFocusPassing_ || focused_) {
        isFocusPassing_ = false;
        Widget* result = this;
        if (passFocusToChild_) {
            result = passFocusToChild(direction, current);
            if (!result) return nullptr;
            if (!dynamic_cast<Layout*>(result)) return result;
        }
        if (auto* parent = dynamic_cast<Layout*>(parent_)) {
            parent->isFocusPassing_ = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return result;
    }

    if (!current) return nullptr;
    // A layout is accepted without holding focus, because a layout passes itself as current when
    // the search climbs out of it.
    if (!current->isFocused() && !dynamic_cast<Layout*>(current)) return current;

    switch (layoutType_) {
        case Type::VERTICAL:
            if (direction == Direction::DOWN) return getNextFocusedWidget(direction, current);
            if (direction == Direction::UP) return getPreviousFocusedWidget(direction, current);
            break;
        case Type::HORIZONTAL:
            if (direction == Direction::RIGHT) return getNextFocusedWidget(direction, current);
            if (direction == Direction::LEFT) return getPreviousFocusedWidget(direction, current);
            break;
        default:
            return current;
    }
    // Reached when the direction runs across the layout, such as RIGHT in a column: its own
    // children can't answer, so the search moves outward with this layout as the current one.
    if (!isLastWidgetInContainer(this, direction) || isWidgetAncestorSupportLoopFocus(current, direction)) {
        return Widget::findNextFocusedWidget(direction, this);
    }
    return current;
}

}  // namespace wren::ui
