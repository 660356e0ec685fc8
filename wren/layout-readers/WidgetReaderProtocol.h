#pragma once

#include <rapidjson/fwd.h>

namespace wren::ui {
class Widget;
}

namespace wrenkit {

class BinaryLayoutLoader;
class BinaryLayoutNode;

// Applies the options of one widget node of a layout file to the widget made for it.
class WidgetReaderProtocol {
public:
    virtual ~WidgetReaderProtocol() = default;
    virtual void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                                   const BinaryLayoutNode* options) = 0;
};

}  // namespace wrenkit
