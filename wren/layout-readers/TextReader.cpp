/*
 * Loads a text label's string, font, area and alignment from JSON or binary options. Both paths
 * choose the font through setFont, so the lookup rule stays the same whichever form the layout
 * has. JSON gives the string, font size and font name fallbacks but leaves area and alignment
 * alone when their keys are missing. Binary changes just what its keys name, between the begin and
 * end calls.
 */
#include "wren/layout-readers/TextReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/Text.h"

namespace wrenkit {

using wren::ui::Text;
using wren::ui::Widget;

namespace {

// A font file beside the layout file wins; otherwise the name as written, which the
// text takes as a file when one exists and else as a system font.
void setFont(Text* text, const std::string& fontName) {
    // Plain joining adds no separator, so the layout path has to end with one: "ui/" and "a.ttf"
    // give "ui/a.ttf".
    const std::string beside = GUIReader::getInstance()->getFilePath() + fontName;
    if (wren::FileUtils::getInstance()->isFileExist(beside)) {
        const std::string checked = wren::FileUtils::getInstance()->checkedDataFilePath(beside, "layout font");
        if (!checked.empty()) text->setFontName(checked);
        // Returning even after a failed check keeps the present font; without this, the bare name
        // would be tried although a file beside the layout had matched.
        return;
    }
    // Reached when nothing beside the layout matches. A name that isFontAllowed turns down leaves
    // the font unchanged.
    if (WidgetReader::isFontAllowed(fontName)) text->setFontName(fontName);
}

}  // namespace

WRENKIT_DEFINE_READER(TextReader)

void TextReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* text = static_cast<Text*>(widget);
    text->setTouchScaleChangeEnabled(json->getBooleanValue(options, "touchScaleEnable"));
    text->setString(json->getStringValue(options, "text", "Text Label"));
    text->setFontSize(json->getIntValue(options, "fontSize", 20));
    setFont(text, json->getStringValue(options, "fontName", "微软雅黑"));
    // The area is set when both sides are given; one alone is ignored, whereas the binary path
    // accepts them singly.
    if (json->hasMember(options, "areaWidth") && json->hasMember(options, "areaHeight")) {
        text->setTextAreaSize(wren::Size(json->getFloatValue(options, "areaWidth"), json->getFloatValue(options, "areaHeight")));
    }
    // Testing for the key first keeps the widget's own alignment when the layout says nothing
    // about it. A number that is given goes straight into the enum, so it must match one of its
    // values.
    if (json->hasMember(options, "hAlignment")) {
        text->setTextHorizontalAlignment(wren::TextHAlignment(json->getIntValue(options, "hAlignment")));
    }
    if (json->hasMember(options, "vAlignment")) {
        text->setTextVerticalAlignment(wren::TextVAlignment(json->getIntValue(options, "vAlignment")));
    }
    WidgetReader::readJsonColorOptions(widget, options);
}

void TextReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader, const BinaryLayoutNode* options) {
    auto* text = static_cast<Text*>(widget);
    beginBinaryOptions(widget);
    readBinaryKeys(widget, loader, options, [&](const char* key, const char* value, const BinaryLayoutNode&) {
        if (isKey(key, "touchScaleEnable")) {
            text->setTouchScaleChangeEnabled(textToBool(value));
        } else if (isKey(key, "text")) {
            text->setString(value);
        } else if (isKey(key, "fontSize")) {
            text->setFontSize(textToInt(value));
        } else if (isKey(key, "fontName")) {
            setFont(text, value);
        } else if (isKey(key, "areaWidth")) {
            // The other side is read back from the widget, which lets the two keys come in either
            // order: a width of 300 on a 120 by 50 area gives 300 by 50.
            text->setTextAreaSize(wren::Size(textToFloat(value), text->getTextAreaSize().height));
        } else if (isKey(key, "areaHeight")) {
            text->setTextAreaSize(wren::Size(text->getTextAreaSize().width, textToFloat(value)));
        } else if (isKey(key, "hAlignment")) {
            text->setTextHorizontalAlignment(wren::TextHAlignment(textToInt(value)));
        } else if (isKey(key, "vAlignment")) {
            text->setTextVerticalAlignment(wren::TextVAlignment(textToInt(value)));
        }
    });
    endBinaryOptions(widget);
}

}  // namespace wrenkit
