#include "wren/layout-readers/LoadingBarReader.h"

#include <rapidjson/document.h>

#include "wren/base/ObjectFactory.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/LoadingBar.h"

namespace wrenkit {

using wren::ui::LoadingBar;
using wren::ui::Widget;

namespace {
const wren::ObjectFactory::TypeEntry s_type("LoadingBarReader", &LoadingBarReader::createInstance);
}

LoadingBarReader* LoadingBarReader::getInstance() {
    static LoadingBarReader instance;
    return &instance;
}

wren::Ref* LoadingBarReader::createInstance() { return getInstance(); }

void LoadingBarReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* bar = static_cast<LoadingBar*>(widget);
    const rapidjson::Value& resource = json->getSubDictionary(options, "textureData");
    const int type = json->getIntValue(resource, "resourceType");
    bar->loadTexture(resolveResourcePath(resource, "path", type), Widget::TextureResType(type));

    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    bar->setScale9Enabled(scale9);
    const wren::Rect capInsets(json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
                               json->getFloatValue(options, "capInsetsWidth", 1.0f),
                               json->getFloatValue(options, "capInsetsHeight", 1.0f));
    if (scale9) bar->setCapInsets(capInsets);
    bar->setContentSize(wren::Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    bar->setDirection(LoadingBar::Direction(json->getIntValue(options, "direction")));
    bar->setPercent(float(json->getIntValue(options, "percent", 100)));
    WidgetReader::readJsonColorOptions(widget, options);
}

void LoadingBarReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                         const BinaryLayoutNode* options) {
    WidgetReader::readBinaryOptions(widget, loader, options);
    auto* bar = static_cast<LoadingBar*>(widget);
    beginBinaryOptions(widget);
    int percent = int(bar->getPercent());
    wren::Rect capInsets;
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryLayoutNode& child = children[i];
        if (readCommonBinaryKey(widget, loader, child, true)) continue;
        const char* key = child.getName(loader);
        const char* value = child.getValue(loader);
        if (isKey(key, "scale9Enable")) {
            bar->setScale9Enabled(textToBool(value));
        } else if (isKey(key, "textureData")) {
            const int type = binaryResourceType(loader, &child);
            bar->loadTexture(resolveResourcePath(loader, &child, type), Widget::TextureResType(type));
        } else if (isKey(key, "capInsetsX")) {
            capInsets.origin.x = textToFloat(value);
        } else if (isKey(key, "capInsetsY")) {
            capInsets.origin.y = textToFloat(value);
        } else if (isKey(key, "capInsetsWidth")) {
            capInsets.size.width = textToFloat(value);
        } else if (isKey(key, "capInsetsHeight")) {
            capInsets.size.height = textToFloat(value);
        } else if (isKey(key, "direction")) {
            bar->setDirection(LoadingBar::Direction(textToInt(value)));
        } else if (isKey(key, "percent")) {
            percent = textToInt(value);
        }
    }
    if (bar->isScale9Enabled()) bar->setCapInsets(capInsets);
    bar->setPercent(float(percent));
    endBinaryOptions(widget);
}

}  // namespace wrenkit
