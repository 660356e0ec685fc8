/*
 * Gives a bitmap-font text its font file and string. The JSON path builds the font's path from the
 * layout's own and checks it, then sets the string whether or not a font was accepted. The binary
 * path applies the two settings as their keys come up, so their order follows the data.
 */
#include "wren/layout-readers/TextBMFontReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/TextBMFont.h"

namespace wrenkit {

using wren::ui::TextBMFont;
using wren::ui::Widget;

WRENKIT_DEFINE_READER(TextBMFontReader)

void TextBMFontReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* text = static_cast<TextBMFont*>(widget);
    const rapidjson::Value& resource = json->getSubDictionary(options, "fileNameData");
    if (json->getIntValue(resource, "resourceType") == 0) {
        // Without a path there is no font file to name: the widget keeps its own.
        if (const char* path = json->getStringValue(resource, "path")) {
            const std::string file = wren::FileUtils::getInstance()->checkedDataFilePath(
                GUIReader::getInstance()->getFilePath() + path, "layout font");
            // An empty path means the check did not yield a file, so the widget keeps the font it
            // has.
            if (!file.empty()) text->setFntFile(file);
        }
    }
    // A missing key still replaces the widget's string, with this fallback; on the binary path a
    // missing key leaves the string alone.
    text->setString(json->getStringValue(options, "text", "Text Label"));
    WidgetReader::readJsonColorOptions(widget, options);
}

void TextBMFontReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                         const BinaryLayoutNode* options) {
    auto* text = static_cast<TextBMFont*>(widget);
    beginBinaryOptions(widget);
    readBinaryKeys(widget, loader, options, [&](const char* key, const char* value, const BinaryLayoutNode& child) {
        if (isKey(key, "fileNameData")) {
            // Only a font file beside the layout: a sprite-frame name names no font.
            const ImageOption file = binaryImage(loader, child);
            // Both conditions matter: a local resource can still come back with an empty path,
            // which must not replace the current font.
            if (file.type == Widget::TextureResType::LOCAL && !file.path.empty()) text->setFntFile(file.path);
        } else if (isKey(key, "text")) {
            text->setString(value);
        }
    });
    endBinaryOptions(widget);
}

}  // namespace wrenkit
