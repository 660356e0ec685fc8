#include "wren/layout-readers/ImageViewReader.h"

#include <rapidjson/document.h>

#include "wren/base/ObjectFactory.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/ImageView.h"

namespace wrenkit {

using wren::ui::ImageView;
using wren::ui::Widget;

namespace {
const wren::ObjectFactory::TypeEntry s_type("ImageViewReader", &ImageViewReader::createInstance);
}

ImageViewReader* ImageViewReader::getInstance() {
    static ImageViewReader* instance = new ImageViewReader();
    return instance;
}

wren::Ref* ImageViewReader::createInstance() { return getInstance(); }

void ImageViewReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* image = static_cast<ImageView*>(widget);
    const rapidjson::Value& resource = json->getSubDictionary(options, "fileNameData");
    const int type = json->getIntValue(resource, "resourceType");
    image->loadTexture(resolveResourcePath(resource, "path", type), Widget::TextureResType(type));

    const bool scale9 = json->hasMember(options, "scale9Enable") && json->getBooleanValue(options, "scale9Enable");
    image->setScale9Enabled(scale9);
    if (scale9) {
        image->setContentSize(wren::Size(json->getFloatValue(options, "scale9Width", 80.0f),
                                         json->getFloatValue(options, "scale9Height", 80.0f)));
        image->setCapInsets(wren::Rect(json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
                                       json->getFloatValue(options, "capInsetsWidth", 1.0f),
                                       json->getFloatValue(options, "capInsetsHeight", 1.0f)));
    }
    WidgetReader::readJsonColorOptions(widget, options);
}

void ImageViewReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                        const BinaryLayoutNode* options) {
    WidgetReader::readBinaryOptions(widget, loader, options);
    auto* image = static_cast<ImageView*>(widget);
    beginBinaryOptions(widget);
    wren::Rect capInsets;
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryLayoutNode& child = children[i];
        if (readCommonBinaryKey(widget, loader, child, true)) continue;
        const char* key = child.getName(loader);
        const char* value = child.getValue(loader);
        if (isKey(key, "scale9Enable")) {
            image->setScale9Enabled(textToBool(value));
        } else if (isKey(key, "fileNameData")) {
            const int type = binaryResourceType(loader, &child);
            image->loadTexture(resolveResourcePath(loader, &child, type), Widget::TextureResType(type));
        } else if (isKey(key, "scale9Width")) {
            image->setContentSize(wren::Size(textToFloat(value), image->getContentSize().height));
        } else if (isKey(key, "scale9Height")) {
            image->setContentSize(wren::Size(image->getContentSize().width, textToFloat(value)));
        } else if (isKey(key, "capInsetsX")) {
            capInsets.origin.x = textToFloat(value);
        } else if (isKey(key, "capInsetsY")) {
            capInsets.origin.y = textToFloat(value);
        } else if (isKey(key, "capInsetsWidth")) {
            capInsets.size.width = textToFloat(value);
        } else if (isKey(key, "capInsetsHeight")) {
            capInsets.size.height = textToFloat(value);
        }
    }
    if (image->isScale9Enabled()) image->setCapInsets(capInsets);
    endBinaryOptions(widget);
}

}  // namespace wrenkit
