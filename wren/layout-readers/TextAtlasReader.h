#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads a char-map text's map image, cell size and first character.
class TextAtlasReader : public WidgetReader {
public:
    static TextAtlasReader* getInstance();
    static wren::Ref* createInstance();

    ~TextAtlasReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    TextAtlasReader() = default;
};

}  // namespace wrenkit
