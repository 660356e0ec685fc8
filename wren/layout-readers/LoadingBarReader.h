#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads a loading bar's image, scale-9 settings, direction and percent.
class LoadingBarReader : public WidgetReader {
public:
    static LoadingBarReader* getInstance();
    static wren::Ref* createInstance();

    ~LoadingBarReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    LoadingBarReader() = default;
};

}  // namespace wrenkit
