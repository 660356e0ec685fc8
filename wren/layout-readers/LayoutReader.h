#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads a panel's background colours and image, clipping and layout type; the base
// of the other container readers.
class LayoutReader : public WidgetReader {
public:
    static LayoutReader* getInstance();
    static wren::Ref* createInstance();

    ~LayoutReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    LayoutReader() = default;
};

}  // namespace wrenkit
