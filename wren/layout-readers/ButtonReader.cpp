#include "wren/layout-readers/ButtonReader.h"

#include <rapidjson/document.h>

#include "wren/base/ObjectFactory.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/Button.h"

namespace wrenkit {

using wren::ui::Button;
using wren::ui::Widget;

namespace {
const wren::ObjectFactory::TypeEntry s_type("ButtonReader", &ButtonReader::createInstance);
}

ButtonReader* ButtonReader::getInstance() {
    static ButtonReader* instance = new ButtonReader();
    return instance;
}

wren::Ref* ButtonReader::createInstance() { return getInstance(); }

void ButtonReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* button = static_cast<Button*>(widget);

    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    auto load = [&](const char* key, void (Button::*loader)(const std::string&, Widget::TextureResType)) {
        const rapidjson::Value& resource = json->getSubDictionary(options, key);
        const int type = json->getIntValue(resource, "resourceType");
        (button->*loader)(resolveResourcePath(resource, "path", type), Widget::TextureResType(type));
    };
    load("normalData", &Button::loadTextureNormal);
    load("pressedData", &Button::loadTexturePressed);
    load("disabledData", &Button::loadTextureDisabled);
    if (scale9) {
        button->setCapInsets(wren::Rect(json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
                                        json->getFloatValue(options, "capInsetsWidth"),
                                        json->getFloatValue(options, "capInsetsHeight")));
        if (json->hasMember(options, "scale9Width") && json->hasMember(options, "scale9Height")) {
            button->setContentSize(
                wren::Size(json->getFloatValue(options, "scale9Width"), json->getFloatValue(options, "scale9Height")));
        }
    }
    if (const char* text = json->getStringValue(options, "text")) button->setTitleText(text);
    button->setTitleColor(wren::Color3B(uint8_t(json->getIntValue(options, "textColorR", 255)),
                                        uint8_t(json->getIntValue(options, "textColorG", 255)),
                                        uint8_t(json->getIntValue(options, "textColorB", 255))));
    button->setTitleFontSize(float(json->getIntValue(options, "fontSize", 14)));
    button->setTitleFontName(json->getStringValue(options, "fontName", "微软雅黑"));

    WidgetReader::readJsonColorOptions(widget, options);
}

void ButtonReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                     const BinaryLayoutNode* options) {
    WidgetReader::readBinaryOptions(widget, loader, options);
    auto* button = static_cast<Button*>(widget);
    beginBinaryOptions(widget);
    wren::Rect capInsets;
    wren::Size scale9Size;
    int red = 255, green = 255, blue = 255;
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryLayoutNode& child = children[i];
        if (readCommonBinaryKey(widget, loader, child, true)) continue;
        const char* key = child.getName(loader);
        const char* value = child.getValue(loader);
        auto resource = [&]() {
            const int type = binaryResourceType(loader, &child);
            return std::pair{resolveResourcePath(loader, &child, type), Widget::TextureResType(type)};
        };
        if (isKey(key, "scale9Enable")) {
            button->setScale9Enabled(textToBool(value));
        } else if (isKey(key, "normalData")) {
            const auto [path, type] = resource();
            button->loadTextureNormal(path, type);
        } else if (isKey(key, "pressedData")) {
            const auto [path, type] = resource();
            button->loadTexturePressed(path, type);
        } else if (isKey(key, "disabledData")) {
            const auto [path, type] = resource();
            button->loadTextureDisabled(path, type);
        } else if (isKey(key, "text")) {
            button->setTitleText(value);
        } else if (isKey(key, "capInsetsX")) {
            capInsets.origin.x = textToFloat(value);
        } else if (isKey(key, "capInsetsY")) {
            capInsets.origin.y = textToFloat(value);
        } else if (isKey(key, "capInsetsWidth")) {
            capInsets.size.width = textToFloat(value);
        } else if (isKey(key, "capInsetsHeight")) {
            capInsets.size.height = textToFloat(value);
        } else if (isKey(key, "scale9Width")) {
            scale9Size.width = textToFloat(value);
        } else if (isKey(key, "scale9Height")) {
            scale9Size.height = textToFloat(value);
        } else if (isKey(key, "textColorR")) {
            red = textToInt(value);
        } else if (isKey(key, "textColorG")) {
            green = textToInt(value);
        } else if (isKey(key, "textColorB")) {
            blue = textToInt(value);
        } else if (isKey(key, "fontSize")) {
            button->setTitleFontSize(textToFloat(value));
        } else if (isKey(key, "fontName")) {
            button->setTitleFontName(value);
        }
    }
    endBinaryOptions(widget);
    if (button->isScale9Enabled()) {
        button->setCapInsets(capInsets);
        button->setContentSize(scale9Size);
    }
    button->setTitleColor(wren::Color3B(uint8_t(red), uint8_t(green), uint8_t(blue)));
}

}  // namespace wrenkit
