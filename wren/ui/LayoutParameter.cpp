/*
 * Creates and copies the parameters that tell a layout how to place a widget. clone() asks the
 * concrete kind for a blank instance, which then copies from the original: the shared margin
 * first, then the fields of its own kind. Each create() returns an autoreleased object, so a
 * holder must retain it.
 */
#include "wren/ui/LayoutParameter.h"

namespace wren::ui {

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    if (copy) copy->copyProperties(this);
    return copy;
}

void LayoutParameter::copyProperties(LayoutParameter* model) { margin_ = model->margin_; }

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* parameter = new LinearLayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // A model of another kind passes on its margin alone.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) setGravity(linear->linearGravity_);
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    auto* parameter = new RelativeLayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        // put_ is not copied, so a clone starts out unplaced.
        setAlign(relative->relativeAlign_);
        setRelativeName(relative->relativeLayoutName_);
        setRelativeToWidgetName(relative->relativeWidgetName_);
    }
}

}  // namespace wren::ui
