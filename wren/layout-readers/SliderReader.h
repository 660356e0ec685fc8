#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads a slider's bar, ball and progress images, length and percent.
class SliderReader : public WidgetReader {
public:
    static SliderReader* getInstance();
    static wren::Ref* createInstance();

    ~SliderReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    SliderReader() = default;
};

}  // namespace wrenkit
