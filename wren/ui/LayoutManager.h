#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "wren/base/Ref.h"
#include "wren/base/Vector.h"

namespace wren::ui {

class LayoutProtocol;
class RelativeLayoutParameter;
class Widget;

// Places the children of one layout, once; a layout makes a new one per arrangement.
// Sizes and anchors are the children's own; scale and rotation are not considered.
class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;

protected:
    LayoutManager() = default;
};

// A column from the top down, by each child's linear parameter.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// A row from the left, by each child's linear parameter.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Each child against the layout's edges or against a sibling named by its relative
// name. A child whose sibling is placed later in child order is placed in a later
// pass; children that refer to each other in a cycle keep their positions.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    void collectWidgets(LayoutProtocol* layout);
    // False while the widget's sibling has not been placed in this arrangement.
    bool calculateFinalPosition(LayoutProtocol* layout, Widget* child);
    void applyMargins(Widget* child);
    Widget* getRelativeWidget(Widget* child);

    int32_t unlayoutChildCount_ = 0;
    // Held for the arrangement, with their relative parameters (null for another kind).
    Vector<Widget*> widgetChildren_;
    std::vector<RelativeLayoutParameter*> parameters_;
    // Relative name to the first widget that carries it.
    std::unordered_map<std::string, size_t> byRelativeName_;
    Widget* widget_ = nullptr;
    float finalPositionX_ = 0.0f;
    float finalPositionY_ = 0.0f;
    RelativeLayoutParameter* relativeWidgetLP_ = nullptr;
};

}  // namespace wren::ui
