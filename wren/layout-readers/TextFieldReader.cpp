/*
 * Sets up a text field from JSON or binary options. The JSON path runs in a fixed order, so it can
 * read a switch first and then decide whether the value that goes with it is needed. The binary
 * path handles keys one at a time as they come, so switches and their values are applied
 * independently. Font names pass through isFontAllowed on both paths.
 */
#include "wren/layout-readers/TextFieldReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/TextField.h"

namespace wrenkit {

using wren::ui::TextField;
using wren::ui::Widget;

WRENKIT_DEFINE_READER(TextFieldReader)

void TextFieldReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* field = static_cast<TextField*>(widget);
    // With the key missing, the current placeholder stays; the fallback text is for a key that is
    // present but yields no string.
    if (json->hasMember(options, "placeHolder")) {
        field->setPlaceHolder(json->getStringValue(options, "placeHolder", "input words here"));
    }
    field->setText(json->getStringValue(options, "text", "Text Tield"));
    field->setFontSize(json->getIntValue(options, "fontSize", 20));
    const char* font = json->getStringValue(options, "fontName", "微软雅黑");
    // A refused name is skipped without an error, and the field keeps its present font.
    if (isFontAllowed(font)) field->setFontName(font);
    // Both halves are required here: a width without a height changes nothing.
    if (json->hasMember(options, "touchSizeWidth") && json->hasMember(options, "touchSizeHeight")) {
        field->setTouchSize(
            wren::Size(json->getFloatValue(options, "touchSizeWidth"), json->getFloatValue(options, "touchSizeHeight")));
    }
    const bool maxLengthEnabled = json->getBooleanValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLengthEnabled);
    // The length is read just when the limit is on, and 10 applies if the limit is on but no
    // length is given.
    if (maxLengthEnabled) field->setMaxLength(json->getIntValue(options, "maxLength", 10));
    const bool passwordEnabled = json->getBooleanValue(options, "passwordEnable");
    field->setPasswordEnabled(passwordEnabled);
    // The mask text follows the same pattern: ignored while password mode is off, and "*" when the
    // mode is on without one.
    if (passwordEnabled) field->setPasswordStyleText(json->getStringValue(options, "passwordStyleText", "*"));
    WidgetReader::readJsonColorOptions(widget, options);
}

void TextFieldReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                        const BinaryLayoutNode* options) {
    auto* field = static_cast<TextField*>(widget);
    beginBinaryOptions(widget);
    readBinaryKeys(widget, loader, options, [&](const char* key, const char* value, const BinaryLayoutNode&) {
        if (isKey(key, "placeHolder")) {
            field->setPlaceHolder(value);
        } else if (isKey(key, "text")) {
            field->setText(value);
        } else if (isKey(key, "fontSize")) {
            field->setFontSize(textToInt(value));
        } else if (isKey(key, "fontName")) {
            if (isFontAllowed(value)) field->setFontName(value);
        } else if (isKey(key, "touchSizeWidth")) {
            // Replaces one half and keeps the other, so the two keys can come in either order: a
            // width of 250 on a 100 by 40 area gives 250 by 40, and a later height of 60 gives 250
            // by 60.
            field->setTouchSize(wren::Size(textToFloat(value), field->getTouchSize().height));
        } else if (isKey(key, "touchSizeHeight")) {
            field->setTouchSize(wren::Size(field->getTouchSize().width, textToFloat(value)));
        } else if (isKey(key, "maxLengthEnable")) {
            // Unlike in JSON, maxLength is passed on below even when this switch is off, since the
            // two keys are not tied together here.
            field->setMaxLengthEnabled(textToBool(value));
        } else if (isKey(key, "maxLength")) {
            field->setMaxLength(textToInt(value));
        } else if (isKey(key, "passwordEnable")) {
            field->setPasswordEnabled(textToBool(value));
        } else if (isKey(key, "passwordStyleText")) {
            field->setPasswordStyleText(value);
        }
    });
    endBinaryOptions(widget);
}

}  // namespace wrenkit
