/*
 * Declares the WidgetReader subclass that fills an existing ImageView from JSON options or a
 * binary node; callers must pass a widget of that class, since both overrides cast without
 * checking.
 */
#pragma once

#include "wren/layout-readers/WidgetReader.h"

namespace wrenkit {

// Reads an image view's image and scale-9 settings.
class ImageViewReader : public WidgetReader {
public:
    static ImageViewReader* getInstance();
    static wren::Ref* createInstance();

    ~ImageViewReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

protected:
    ImageViewReader() = default;
};

}  // namespace wrenkit
