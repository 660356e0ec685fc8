/*
 * Declares the WidgetReader subclass that fills an existing Button from JSON options or a binary
 * node; the constructor is protected, so outside callers go through getInstance or createInstance.
 */
#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads a button's images, scale-9 insets and title.
class ButtonReader : public WidgetReader {
public:
    static ButtonReader* getInstance();
    static wren::Ref* createInstance();

    ~ButtonReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    ButtonReader() = default;
};

}  // namespace wrenkit
