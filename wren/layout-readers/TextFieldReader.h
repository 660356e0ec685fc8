#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads a text field's texts, font, touch size, length limit and password mode.
class TextFieldReader : public WidgetReader {
public:
    static TextFieldReader* getInstance();
    static wren::Ref* createInstance();

    ~TextFieldReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    TextFieldReader() = default;
};

}  // namespace wrenkit
