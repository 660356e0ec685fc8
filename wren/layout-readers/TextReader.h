/*
 * Declares one reader with two entry points, one taking its options as a JSON value and one as a
 * binary layout node; the protected constructor leaves creation to the static functions.
 */
#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads a text's string, font, area and alignment.
class TextReader : public WidgetReader {
public:
    static TextReader* getInstance();
    static wren::Ref* createInstance();

    ~TextReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    TextReader() = default;
};

}  // namespace wrenkit
