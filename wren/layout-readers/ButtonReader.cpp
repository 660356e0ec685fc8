/*
 * Fills an existing Button from a layout's options, in a JSON form and a binary form. Both run the
 * shared WidgetReader step first, then set the three state images, the scale-9 settings and the
 * title. The JSON path can look each key up directly, so it applies values as it goes and leaves
 * the colour options to the end. The binary path is handed one key at a time, so values that
 * belong together wait in locals until the keys are done.
 */
#include "wren/layout-readers/ButtonReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/Button.h"

namespace wrenkit {

using wren::ui::Button;
using wren::ui::Widget;

// Supplies the static getInstance and createInstance declared in the header; GUIReader registers
// the latter with the object factory.
WRENKIT_DEFINE_READER(ButtonReader)

void ButtonReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* button = static_cast<Button*>(widget);

    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    const ImageOption normal = jsonImage(options, "normalData");
    button->loadTextureNormal(normal.path, normal.type);
    const ImageOption pressed = jsonImage(options, "pressedData");
    button->loadTexturePressed(pressed.path, pressed.type);
    const ImageOption disabled = jsonImage(options, "disabledData");
    button->loadTextureDisabled(disabled.path, disabled.type);
    // Insets and size are read just when scale-9 is on. The size needs both members: with
    // scale9Width alone, the content size stays as the steps above left it.
    if (scale9) {
        button->setCapInsets(jsonCapInsets(options, 0.0f, 0.0f));
        if (json->hasMember(options, "scale9Width") && json->hasMember(options, "scale9Height")) {
            button->setContentSize(
                wren::Size(json->getFloatValue(options, "scale9Width"), json->getFloatValue(options, "scale9Height")));
        }
    }
    // A missing text reads as null and leaves the title alone, while an empty string is still set.
    if (const char* text = json->getStringValue(options, "text")) button->setTitleText(text);
    // The casts keep the low eight bits, so a component of 300 becomes 44. Absent components give
    // white.
    button->setTitleColor(wren::Color3B(uint8_t(json->getIntValue(options, "textColorR", 255)),
                                        uint8_t(json->getIntValue(options, "textColorG", 255)),
                                        uint8_t(json->getIntValue(options, "textColorB", 255))));
    // Read as an integer, so a size of 14.9 becomes 14 before the conversion to float.
    button->setTitleFontSize(float(json->getIntValue(options, "fontSize", 14)));
    const char* font = json->getStringValue(options, "fontName", "微软雅黑");
    // A font that is not allowed leaves the button's present font in place; the default name goes
    // through the same test.
    if (isFontAllowed(font)) button->setTitleFontName(font);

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
    readBinaryKeys(widget, loader, options, [&](const char* key, const char* value, const BinaryLayoutNode& child) {
        // True means the key was one of the inset keys and has been stored, so the chain below can
        // be skipped.
        if (readBinaryCapInset(key, value, capInsets)) return;
        if (isKey(key, "scale9Enable")) {
            button->setScale9Enabled(textToBool(value));
        } else if (isKey(key, "normalData")) {
            const ImageOption image = binaryImage(loader, child);
            button->loadTextureNormal(image.path, image.type);
        } else if (isKey(key, "pressedData")) {
            const ImageOption image = binaryImage(loader, child);
            button->loadTexturePressed(image.path, image.type);
        } else if (isKey(key, "disabledData")) {
            const ImageOption image = binaryImage(loader, child);
            button->loadTextureDisabled(image.path, image.type);
        } else if (isKey(key, "text")) {
            button->setTitleText(value);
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
            if (isFontAllowed(value)) button->setTitleFontName(value);
        }
    });
    endBinaryOptions(widget);
    // Asked of the button after the pass, because scale9Enable may come before or after the insets
    // and sizes among the keys. Setting the size after endBinaryOptions lets it replace a size set
    // earlier.
    if (button->isScale9Enabled()) {
        button->setCapInsets(capInsets);
        button->setContentSize(scale9Size);
    }
    button->setTitleColor(wren::Color3B(uint8_t(red), uint8_t(green), uint8_t(blue)));
}

}  // namespace wrenkit
