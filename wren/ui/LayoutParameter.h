#pragma once

#include <cstdint>
#include <string>

#include "wren/base/Ref.h"

namespace wren::ui {

// Space kept around a widget by the layout that places it.
struct Margin {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    bool operator==(const Margin&) const = default;
};

// How a layout places one widget child. A widget keeps one of each kind and
// answers the one of the kind set last.
class LayoutParameter : public Ref {
public:
    enum class Type : int32_t { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    ~LayoutParameter() override = default;

    void setMargin(const Margin& margin) { margin_ = margin; }
    const Margin& getMargin() const { return margin_; }
    Type getLayoutType() const { return layoutParameterType_; }

    // A copy of the same kind.
    LayoutParameter* clone();

protected:
    LayoutParameter() = default;

    virtual LayoutParameter* createCloneInstance() = 0;
    virtual void copyProperties(LayoutParameter* model);

    Margin margin_;
    Type layoutParameterType_ = Type::NONE;
};

// Placement in a row or a column.
class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity : int32_t {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { linearGravity_ = gravity; }
    LinearGravity getGravity() const { return linearGravity_; }

protected:
    LinearLayoutParameter() { layoutParameterType_ = Type::LINEAR; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

    LinearGravity linearGravity_ = LinearGravity::NONE;
};

// Placement against the layout's edges or against a sibling, which is named by its
// relative name (not its node name).
class RelativeLayoutParameter : public LayoutParameter {
public:
    enum class RelativeAlign : int32_t {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_MIDDLE = 4,
        PARENT_CENTER = 5,
        PARENT_RIGHT_MIDDLE = 6,
        PARENT_BOTTOM_LEFT = 7,
        PARENT_BOTTOM_CENTER = 8,
        PARENT_BOTTOM_RIGHT = 9,
        ABOVE_ALIGN_LEFT = 10,
        ABOVE_ALIGN_CENTER = 11,
        ABOVE_ALIGN_RIGHT = 12,
        LEFT_OF_ALIGN_TOP = 13,
        LEFT_OF_ALIGN_MIDDLE = 14,
        LEFT_OF_ALIGN_BOTTOM = 15,
        RIGHT_OF_ALIGN_TOP = 16,
        RIGHT_OF_ALIGN_MIDDLE = 17,
        RIGHT_OF_ALIGN_BOTTOM = 18,
        BELOW_ALIGN_LEFT = 19,
        BELOW_ALIGN_CENTER = 20,
        BELOW_ALIGN_RIGHT = 21,
    };

    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { relativeAlign_ = align; }
    RelativeAlign getAlign() const { return relativeAlign_; }
    void setRelativeToWidgetName(const std::string& name) { relativeWidgetName_ = name; }
    const std::string& getRelativeToWidgetName() const { return relativeWidgetName_; }
    void setRelativeName(const std::string& name) { relativeLayoutName_ = name; }
    const std::string& getRelativeName() const { return relativeLayoutName_; }

    // Set by the layout manager once the widget is placed in the current pass.
    bool isPlaced() const { return put_; }
    void setPlaced(bool placed) { put_ = placed; }

protected:
    RelativeLayoutParameter() { layoutParameterType_ = Type::RELATIVE; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

    RelativeAlign relativeAlign_ = RelativeAlign::NONE;
    std::string relativeWidgetName_;
    std::string relativeLayoutName_;
    bool put_ = false;
};

}  // namespace wren::ui
