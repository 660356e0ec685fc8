/*
 * Declares a reader that adds no fields to LayoutReader; its protected constructor keeps outside
 * code from creating one directly, leaving the two static functions as the way to get an instance.
 */
#pragma once

#include "wren/layout-readers/LayoutReader.h"

namespace wrenkit {

// Reads a page view: exactly a panel's options.
class PageViewReader : public LayoutReader {
public:
    static PageViewReader* getInstance();
    static wren::Ref* createInstance();

    ~PageViewReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    PageViewReader() = default;
};

}  // namespace wrenkit
