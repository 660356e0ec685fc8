#include "wren/layout-readers/TextReader.h"

#include <rapidjson/document.h>

#include "wren/base/ObjectFactory.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/platform/DataFilePath.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/Text.h"

namespace wrenkit {

using wren::ui::Text;
using wren::ui::Widget;

namespace {

const wren::ObjectFactory::TypeEntry s_type("TextReader", &TextReader::createInstance);

// A font file beside the layout file wins; otherwise the name as written, which the
// text takes as a file when one exists and else as a system font.
void setFont(Text* text, const std::string& fontName) {
    const std::string beside = GUIReader::getInstance()->getFilePath() + fontName;
    if (wren::FileUtils::getInstance()->isFileExist(beside)) {
        const std::string checked = wren::checkedDataFilePath(beside, "layout font");
        if (!checked.empty()) text->setFontName(checked);
        return;
    }
    if (!wren::isDataFilePathAllowed(fontName)) {
        wren::checkedDataFilePath(fontName, "layout font");
        return;
    }
    text->setFontName(fontName);
}

}  // namespace

TextReader* TextReader::getInstance() {
    static TextReader* instance = new TextReader();
    return instance;
}

wren::Ref* TextReader::createInstance() { return getInstance(); }

void TextReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* text = static_cast<Text*>(widget);
    text->setTouchScaleChangeEnabled(json->getBooleanValue(options, "touchScaleEnable"));
    text->setString(json->getStringValue(options, "text", "Text Label"));
    text->setFontSize(json->getIntValue(options, "fontSize", 20));
    setFont(text, json->getStringValue(options, "fontName", "微软雅黑"));
    if (json->hasMember(options, "areaWidth") && json->hasMember(options, "areaHeight")) {
        text->setTextAreaSize(wren::Size(json->getFloatValue(options, "areaWidth"), json->getFloatValue(options, "areaHeight")));
    }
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
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryLayoutNode& child = children[i];
        if (readCommonBinaryKey(widget, loader, child, true)) continue;
        const char* key = child.getName(loader);
        const char* value = child.getValue(loader);
        if (isKey(key, "touchScaleEnable")) {
            text->setTouchScaleChangeEnabled(textToBool(value));
        } else if (isKey(key, "text")) {
            text->setString(value);
        } else if (isKey(key, "fontSize")) {
            text->setFontSize(textToInt(value));
        } else if (isKey(key, "fontName")) {
            setFont(text, value);
        } else if (isKey(key, "areaWidth")) {
            text->setTextAreaSize(wren::Size(textToFloat(value), text->getTextAreaSize().height));
        } else if (isKey(key, "areaHeight")) {
            text->setTextAreaSize(wren::Size(text->getTextAreaSize().width, textToFloat(value)));
        } else if (isKey(key, "hAlignment")) {
            text->setTextHorizontalAlignment(wren::TextHAlignment(textToInt(value)));
        } else if (isKey(key, "vAlignment")) {
            text->setTextVerticalAlignment(wren::TextVAlignment(textToInt(value)));
        }
    }
    endBinaryOptions(widget);
}

}  // namespace wrenkit
