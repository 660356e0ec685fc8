/*
 * Declares the WidgetReader subclass that fills an existing CheckBox from JSON options or a binary
 * node; both overrides expect a widget that really is a CheckBox, since they cast without
 * checking.
 */
#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads a check box's five images.
class CheckBoxReader : public WidgetReader {
public:
    static CheckBoxReader* getInstance();
    static wren::Ref* createInstance();

    ~CheckBoxReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    CheckBoxReader() = default;
};

}  // namespace wrenkit
