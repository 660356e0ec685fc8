/*
 * Declares a reader that adds no fields to WidgetReader; outside code gets an instance through the
 * two static functions, since the constructor is protected.
 */
#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads a bitmap-font text's font file and string.
class TextBMFontReader : public WidgetReader {
public:
    static TextBMFontReader* getInstance();
    static wren::Ref* createInstance();

    ~TextBMFontReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    TextBMFontReader() = default;
};

}  // namespace wrenkit
