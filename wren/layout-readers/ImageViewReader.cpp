/*
 * Fills an existing ImageView with its image and scale-9 settings from JSON options or a binary
 * node. Both paths run the shared WidgetReader step first. JSON values are looked up by key and
 * applied in a fixed order, while binary values are applied as their keys arrive, except the cap
 * insets, which are gathered until the pass is over.
 */
#include "wren/layout-readers/ImageViewReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/ImageView.h"

namespace wrenkit {

using wren::ui::ImageView;
using wren::ui::Widget;

WRENKIT_DEFINE_READER(ImageViewReader)

void ImageViewReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* image = static_cast<ImageView*>(widget);
    const ImageOption file = jsonImage(options, "fileNameData");
    image->loadTexture(file.path, file.type);

    const bool scale9 = json->hasMember(options, "scale9Enable") && json->getBooleanValue(options, "scale9Enable");
    image->setScale9Enabled(scale9);
    if (scale9) {
        // Each axis falls back on its own: with scale9Width 120 and no height the view becomes 120
        // by 80.
        image->setContentSize(wren::Size(json->getFloatValue(options, "scale9Width", 80.0f),
                                         json->getFloatValue(options, "scale9Height", 80.0f)));
        image->setCapInsets(jsonCapInsets(options, 1.0f, 1.0f));
    }
    WidgetReader::readJsonColorOptions(widget, options);
}

void ImageViewReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                        const BinaryLayoutNode* options) {
    WidgetReader::readBinaryOptions(widget, loader, options);
    auto* image = static_cast<ImageView*>(widget);
    beginBinaryOptions(widget);
    wren::Rect capInsets;
    readBinaryKeys(widget, loader, options, [&](const char* key, const char* value, const BinaryLayoutNode& child) {
        if (readBinaryCapInset(key, value, capInsets)) return;
        if (isKey(key, "scale9Enable")) {
            image->setScale9Enabled(textToBool(value));
        } else if (isKey(key, "fileNameData")) {
            const ImageOption file = binaryImage(loader, child);
            image->loadTexture(file.path, file.type);
        } else if (isKey(key, "scale9Width")) {
            // One key carries one axis, so the other is taken from the view. On a 50 by 40 view, a
            // width of 120 gives 120 by 40, and a later height of 60 gives 120 by 60.
            image->setContentSize(wren::Size(textToFloat(value), image->getContentSize().height));
        } else if (isKey(key, "scale9Height")) {
            image->setContentSize(wren::Size(image->getContentSize().width, textToFloat(value)));
        }
    });
    // Waits for the end of the pass because the four insets and the flag arrive as separate keys.
    if (image->isScale9Enabled()) image->setCapInsets(capInsets);
    endBinaryOptions(widget);
}

}  // namespace wrenkit
