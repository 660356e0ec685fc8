/*
 * Places the widget children of a container in a column, in a row, or relative to the container's
 * edges and to each other. Each manager reads the size and the children through LayoutProtocol and
 * writes positions straight into the widgets, skipping children whose layout parameter is of
 * another kind. The two linear managers keep a running edge in a local variable and finish in one
 * pass. The relative one first gathers its children into member arrays, then repeats passes in
 * which a position is calculated, shifted by margins and applied, until every reference that can
 * be resolved has been. Those members are scratch data for a single doLayout call.
 */
#include "wren/ui/LayoutManager.h"

#include "wren/ui/Layout.h"
#include "wren/ui/LayoutParameter.h"
#include "wren/ui/Widget.h"

namespace wren::ui {

namespace {

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Fills in the widget even when the parameter is missing or of another kind. A non-null result
// implies a non-null widget, so callers test only the result.
LinearLayoutParameter* linearParameterOf(Node* node, Widget** widget) {
    *widget = dynamic_cast<Widget*>(node);
    if (!*widget) return nullptr;
    return dynamic_cast<LinearLayoutParameter*>((*widget)->getLayoutParameter());
}

template <typename T>
T* createManager() {
    // The autorelease pool holds the only reference, so a caller that keeps the manager must
    // retain it.
    auto* manager = new T();
    manager->autorelease();
    return manager;
}

}  // namespace

// ---- vertical -----------------------------------------------------------------

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return createManager<LinearVerticalLayoutManager>();
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    float top = layoutSize.height;
    for (Node* node : layout->getLayoutElements()) {
        Widget* child = nullptr;
        LinearLayoutParameter* parameter = linearParameterOf(node, &child);
        if (!parameter) continue;

        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getContentSize();
        float x = anchor.x * size.width;
        // The position refers to the anchor point, so each edge is corrected by the anchor's share
        // of the width. In a layout 300 wide, a child 50 wide with anchor 0.5 gets x = 25 by
        // default, 275 for RIGHT and 150 for CENTER_HORIZONTAL.
        switch (parameter->getGravity()) {
            case Gravity::RIGHT: x = layoutSize.width - (1.0f - anchor.x) * size.width; break;
            case Gravity::CENTER_HORIZONTAL: x = layoutSize.width * 0.5f - size.width * (0.5f - anchor.x); break;
            default: break;
        }
        float y = top - (1.0f - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // The next child starts below this one's bottom edge and bottom margin. From top = 200, a
        // child 40 high with anchor 0.5 and margins of 10 above and 5 below gets y = 200 - 20 - 10
        // = 170, leaving top = 170 - 20 - 5 = 145.
        top = child->getPositionY() - anchor.y * size.height - margin.bottom;
    }
}

// ---- horizontal ---------------------------------------------------------------

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return createManager<LinearHorizontalLayoutManager>();
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    float left = 0.0f;
    for (Node* node : layout->getLayoutElements()) {
        Widget* child = nullptr;
        LinearLayoutParameter* parameter = linearParameterOf(node, &child);
        if (!parameter) continue;

        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getContentSize();
        float x = left + anchor.x * size.width;
        float y = layoutSize.height - (1.0f - anchor.y) * size.height;
        // By default the child hangs from the top edge. In a layout 100 high, a child 20 high with
        // anchor 0.5 gets y = 90 by default, 10 for BOTTOM and 50 for CENTER_VERTICAL, before the
        // top margin is taken off.
        switch (parameter->getGravity()) {
            case Gravity::BOTTOM: y = anchor.y * size.height; break;
            case Gravity::CENTER_VERTICAL: y = layoutSize.height * 0.5f - size.height * (0.5f - anchor.y); break;
            default: break;
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // Must follow setPosition, since the boundary depends on the new position. It already
        // includes the left margin.
        left = child->getRightBoundary() + margin.right;
    }
}

// ---- relative -----------------------------------------------------------------

RelativeLayoutManager* RelativeLayoutManager::create() { return createManager<RelativeLayoutManager>(); }

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout) {
    widgetChildren_.clear();
    parameters_.clear();
    byRelativeName_.clear();
    for (Node* node : layout->getLayoutElements()) {
        auto* child = dynamic_cast<Widget*>(node);
        if (!child) continue;
        auto* parameter = dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
        if (parameter) {
            parameter->setPlaced(false);
            // The size before the push is the slot this child is about to take in both arrays.
            // Widgets without a relative parameter are stored with a null one to keep the arrays
            // in step.
            byRelativeName_.emplace(parameter->getRelativeName(), parameters_.size());
        }
        widgetChildren_.pushBack(child);
        parameters_.push_back(parameter);
    }
    // Widgets with a null parameter are counted too but are never placed, so with one present the
    // count stays above zero and the pass limit ends the loop in doLayout.
    unlayoutChildCount_ = static_cast<int32_t>(widgetChildren_.size());
}

Widget* RelativeLayoutManager::getRelativeWidget(Widget* child) {
    // Second result of this method, cleared first so that an early return can't leave the previous
    // child's reference behind. The cast below relies on doLayout calling only for children with a
    // relative parameter.
    relativeWidgetLP_ = nullptr;
    auto* parameter = static_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
    const std::string& name = parameter->getRelativeToWidgetName();
    if (name.empty()) return nullptr;
    auto found = byRelativeName_.find(name);
    if (found == byRelativeName_.end()) return nullptr;
    relativeWidgetLP_ = parameters_[found->second];
    return widgetChildren_.at(static_cast<ssize_t>(found->second));
}

bool RelativeLayoutManager::calculateFinalPosition(LayoutProtocol* layout, Widget* child) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vec2 ap = child->getAnchorPoint();
    const float w = child->getContentSize().width;
    const float h = child->getContentSize().height;
    const float lw = layoutSize.width;
    const float lh = layoutSize.height;
    auto* parameter = static_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
    Widget* relative = getRelativeWidget(child);
    const auto align = parameter->getAlign();

    finalPositionX_ = 0.0f;
    finalPositionY_ = 0.0f;
    const bool needsReference = static_cast<int32_t>(align) >= static_cast<int32_t>(Align::ABOVE_ALIGN_LEFT) &&
                                static_cast<int32_t>(align) <= static_cast<int32_t>(Align::BELOW_ALIGN_RIGHT);
    // The reference's boundaries mean nothing until it has been placed, so the child waits for a
    // later pass. The range test relies on the sibling alignments being declared consecutively. A
    // sibling alignment whose name isn't found does not wait: it keeps (0, 0) and still counts as
    // placed.
    if (needsReference && relative && relativeWidgetLP_ && !relativeWidgetLP_->isPlaced()) return false;

    float l = 0, r = 0, b = 0, t = 0, rw = 0, rh = 0;
    if (relative) {
        l = relative->getLeftBoundary();
        r = relative->getRightBoundary();
        b = relative->getBottomBoundary();
        t = relative->getTopBoundary();
        rw = relative->getContentSize().width;
        rh = relative->getContentSize().height;
    }
    auto place = [&](float x, float y) {
        finalPositionX_ = x;
        finalPositionY_ = y;
    };
    // Alignments to the parent. With lw = 200, w = 50 and ap.x = 0.5, x is 25 at the left, 100 in
    // the centre and 175 at the right.
    switch (align) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT: place(ap.x * w, lh - (1.0f - ap.y) * h); break;
        case Align::PARENT_TOP_CENTER: place(lw * 0.5f - w * (0.5f - ap.x), lh - (1.0f - ap.y) * h); break;
        case Align::PARENT_TOP_RIGHT: place(lw - (1.0f - ap.x) * w, lh - (1.0f - ap.y) * h); break;
        case Align::PARENT_LEFT_MIDDLE: place(ap.x * w, lh * 0.5f - h * (0.5f - ap.y)); break;
        case Align::PARENT_CENTER: place(lw * 0.5f - w * (0.5f - ap.x), lh * 0.5f - h * (0.5f - ap.y)); break;
        case Align::PARENT_RIGHT_MIDDLE: place(lw - (1.0f - ap.x) * w, lh * 0.5f - h * (0.5f - ap.y)); break;
        case Align::PARENT_BOTTOM_LEFT: place(ap.x * w, ap.y * h); break;
        case Align::PARENT_BOTTOM_CENTER: place(lw * 0.5f - (0.5f - ap.x) * w, ap.y * h); break;
        case Align::PARENT_BOTTOM_RIGHT: place(lw - (1.0f - ap.x) * w, ap.y * h); break;
        default: break;
    }
    if (relative) {
        // Alignments to the sibling's edges. For a sibling with l = 100, rw = 60 and t = 80, and a
        // child of 40 by 20 with anchor 0.5, ABOVE_ALIGN_CENTER gives x = 100 + 30 + 20 - 20 = 130
        // and y = 80 + 10 = 90.
        switch (align) {
            case Align::ABOVE_ALIGN_LEFT: place(l + ap.x * w, t + ap.y * h); break;
            case Align::ABOVE_ALIGN_CENTER: place(l + rw * 0.5f + ap.x * w - w * 0.5f, t + ap.y * h); break;
            case Align::ABOVE_ALIGN_RIGHT: place(r - (1.0f - ap.x) * w, t + ap.y * h); break;
            case Align::LEFT_OF_ALIGN_TOP: place(l - (1.0f - ap.x) * w, t - (1.0f - ap.y) * h); break;
            case Align::LEFT_OF_ALIGN_MIDDLE: place(l - (1.0f - ap.x) * w, b + rh * 0.5f + ap.y * h - h * 0.5f); break;
            case Align::LEFT_OF_ALIGN_BOTTOM: place(l - (1.0f - ap.x) * w, b + ap.y * h); break;
            case Align::RIGHT_OF_ALIGN_TOP: place(r + ap.x * w, t - (1.0f - ap.y) * h); break;
            case Align::RIGHT_OF_ALIGN_MIDDLE: place(r + ap.x * w, b + rh * 0.5f + ap.y * h - h * 0.5f); break;
            case Align::RIGHT_OF_ALIGN_BOTTOM: place(r + ap.x * w, b + ap.y * h); break;
            case Align::BELOW_ALIGN_LEFT: place(l + ap.x * w, b - (1.0f - ap.y) * h); break;
            case Align::BELOW_ALIGN_CENTER: place(l + rw * 0.5f + ap.x * w - w * 0.5f, b - (1.0f - ap.y) * h); break;
            case Align::BELOW_ALIGN_RIGHT: place(r - (1.0f - ap.x) * w, b - (1.0f - ap.y) * h); break;
            default: break;
        }
    }
    return true;
}

// Adjusts the position calculateFinalPosition left in the members, so it must run after it and
// once per child. Margins push inward from a parent edge and away from a sibling; an axis on which
// the child is centred gets none. Only the child's own margins count, not the sibling's.
void RelativeLayoutManager::applyMargins(Widget* child) {
    auto* parameter = static_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
    const Margin& m = parameter->getMargin();
    float& x = finalPositionX_;
    float& y = finalPositionY_;
    switch (parameter->getAlign()) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT: x += m.left; y -= m.top; break;
        case Align::PARENT_TOP_CENTER: y -= m.top; break;
        case Align::PARENT_TOP_RIGHT: x -= m.right; y -= m.top; break;
        case Align::PARENT_LEFT_MIDDLE: x += m.left; break;
        case Align::PARENT_CENTER: break;
        case Align::PARENT_RIGHT_MIDDLE: x -= m.right; break;
        case Align::PARENT_BOTTOM_LEFT: x += m.left; y += m.bottom; break;
        case Align::PARENT_BOTTOM_CENTER: y += m.bottom; break;
        case Align::PARENT_BOTTOM_RIGHT: x -= m.right; y += m.bottom; break;
        case Align::ABOVE_ALIGN_LEFT: x += m.left; y += m.bottom; break;
        case Align::ABOVE_ALIGN_CENTER: y += m.bottom; break;
        case Align::ABOVE_ALIGN_RIGHT: x -= m.right; y += m.bottom; break;
        case Align::LEFT_OF_ALIGN_TOP: x -= m.right; y -= m.top; break;
        case Align::LEFT_OF_ALIGN_MIDDLE: x -= m.right; break;
        case Align::LEFT_OF_ALIGN_BOTTOM: x -= m.right; y += m.bottom; break;
        case Align::RIGHT_OF_ALIGN_TOP: x += m.left; y -= m.top; break;
        case Align::RIGHT_OF_ALIGN_MIDDLE: x += m.left; break;
        case Align::RIGHT_OF_ALIGN_BOTTOM: x += m.left; y += m.bottom; break;
        case Align::BELOW_ALIGN_LEFT: x += m.left; y -= m.top; break;
        case Align::BELOW_ALIGN_CENTER: y -= m.top; break;
        case Align::BELOW_ALIGN_RIGHT: x -= m.right; y -= m.top; break;
        default: break;
    }
}

// If C refers to B and B to A, children listed as C, B, A need three passes, one placed in each;
// listed as A, B, C they need one. Widgets that refer to each other in a circle are never placed
// and keep their old positions, and the pass limit ends the loop.
void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    collectWidgets(layout);
    const ssize_t count = widgetChildren_.size();
    // One pass per widget is enough for any chain; passes after all are placed add nothing.
    for (ssize_t pass = 0; pass < count && unlayoutChildCount_ > 0; ++pass) {
        for (ssize_t i = 0; i < count; ++i) {
            RelativeLayoutParameter* parameter = parameters_[static_cast<size_t>(i)];
            if (!parameter || parameter->isPlaced()) continue;
            widget_ = widgetChildren_.at(i);
            if (!calculateFinalPosition(layout, widget_)) continue;
            applyMargins(widget_);
            widget_->setPosition(Vec2(finalPositionX_, finalPositionY_));
            // Set only after setPosition, because it allows dependants to read this widget's
            // boundaries, even later in the same pass.
            parameter->setPlaced(true);
            --unlayoutChildCount_;
        }
    }
    // Drops the scratch data so that the manager holds on to no widget or parameter between calls.
    widget_ = nullptr;
    relativeWidgetLP_ = nullptr;
    parameters_.clear();
    byRelativeName_.clear();
    widgetChildren_.clear();
}

}  // namespace wren::ui
