#pragma once

#include "wren/layout-readers/LayoutReader.h"

namespace wrenkit {

// Reads a scroll view: the panel's options, then its inner size, direction and
// bounce.
class ScrollViewReader : public LayoutReader {
public:
    static ScrollViewReader* getInstance();
    static wren::Ref* createInstance();

    ~ScrollViewReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    ScrollViewReader() = default;
};

}  // namespace wrenkit
