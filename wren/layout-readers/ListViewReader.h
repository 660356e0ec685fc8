#pragma once

#include "wren/layout-readers/ScrollViewReader.h"

namespace wrenkit {

// Reads a list view: the scroll view's options, then its direction, item gravity
// and margin.
class ListViewReader : public ScrollViewReader {
public:
    static ListViewReader* getInstance();
    static wren::Ref* createInstance();

    ~ListViewReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    ListViewReader() = default;
};

}  // namespace wrenkit
