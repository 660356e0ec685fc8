/*
 * Configures a text drawn from a character map. The widget takes its string, map file, cell size
 * and first character in a single setProperty call, so both paths must collect all five values
 * before touching it. JSON supplies fallbacks for the string and cell size; binary gathers the
 * values in locals during the key walk and makes the call at the end. In both, resource type 0 is
 * the one that leads to setProperty.
 */
#include "wren/layout-readers/TextAtlasReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/TextAtlas.h"

namespace wrenkit {

using wren::ui::TextAtlas;
using wren::ui::Widget;

WRENKIT_DEFINE_READER(TextAtlasReader)

void TextAtlasReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* atlas = static_cast<TextAtlas*>(widget);
    const rapidjson::Value& resource = json->getSubDictionary(options, "charMapFileData");
    if (json->getIntValue(resource, "resourceType") == 0) {
        const char* path = json->getStringValue(resource, "path");
        const char* start = json->getStringValue(options, "startCharMap");
        // Without a map file or a first character there is nothing to configure with:
        // the widget stays as it is, as for another resource type.
        if (path && start) {
            // The path in the options is relative to the layout, so the layout's own path is put
            // in front before the check.
            const std::string file = wren::FileUtils::getInstance()->checkedDataFilePath(
                GUIReader::getInstance()->getFilePath() + path, "layout char map");
            // An empty result counts as having no map. The string and cell size are then dropped
            // as well, because they can't be set without it.
            if (!file.empty()) {
                atlas->setProperty(json->getStringValue(options, "stringValue", "12345678"), file,
                                   json->getIntValue(options, "itemWidth", 24), json->getIntValue(options, "itemHeight", 32),
                                   start);
            }
        }
    }
    WidgetReader::readJsonColorOptions(widget, options);
}

void TextAtlasReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                        const BinaryLayoutNode* options) {
    auto* atlas = static_cast<TextAtlas*>(widget);
    beginBinaryOptions(widget);
    std::string string;
    std::string file;
    std::string start;
    // Stands for no map seen yet: if charMapFileData never turns up, the test for type 0 fails
    // after the walk and the widget is left as it was.
    int type = -1;
    float itemWidth = 0.0f;
    float itemHeight = 0.0f;
    readBinaryKeys(widget, loader, options, [&](const char* key, const char* value, const BinaryLayoutNode& child) {
        if (isKey(key, "stringValue")) {
            string = value;
        } else if (isKey(key, "charMapFileData")) {
            type = binaryResourceType(loader, &child);
            // The type must be read first, since resolving the path depends on it.
            file = resolveResourcePath(loader, &child, type);
        } else if (isKey(key, "itemWidth")) {
            itemWidth = textToFloat(value);
        } else if (isKey(key, "itemHeight")) {
            itemHeight = textToFloat(value);
        } else if (isKey(key, "startCharMap")) {
            start = value;
        }
    });
    // Cell sizes were parsed as floats and are cut to integers here, as setProperty is given whole
    // numbers on the JSON path too.
    if (type == 0) atlas->setProperty(string, file, truncateToInt(itemWidth), truncateToInt(itemHeight), start);
    endBinaryOptions(widget);
}

}  // namespace wrenkit
