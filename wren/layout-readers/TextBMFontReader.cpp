#include "wren/layout-readers/TextBMFontReader.h"

#include <rapidjson/document.h>

#include "wren/base/ObjectFactory.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/platform/DataFilePath.h"
#include "wren/ui/TextBMFont.h"

namespace wrenkit {

using wren::ui::TextBMFont;
using wren::ui::Widget;

namespace {
const wren::ObjectFactory::TypeEntry s_type("TextBMFontReader", &TextBMFontReader::createInstance);
}

TextBMFontReader* TextBMFontReader::getInstance() {
    static TextBMFontReader* instance = new TextBMFontReader();
    return instance;
}

wren::Ref* TextBMFontReader::createInstance() { return getInstance(); }

void TextBMFontReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* text = static_cast<TextBMFont*>(widget);
    const rapidjson::Value& resource = json->getSubDictionary(options, "fileNameData");
    if (json->getIntValue(resource, "resourceType") == 0) {
        // Without a path there is no font file to name: the widget keeps its own.
        if (const char* path = json->getStringValue(resource, "path")) {
            const std::string file =
                wren::checkedDataFilePath(GUIReader::getInstance()->getFilePath() + path, "layout font");
            if (!file.empty()) text->setFntFile(file);
        }
    }
    text->setString(json->getStringValue(options, "text", "Text Label"));
    WidgetReader::readJsonColorOptions(widget, options);
}

void TextBMFontReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                         const BinaryLayoutNode* options) {
    auto* text = static_cast<TextBMFont*>(widget);
    beginBinaryOptions(widget);
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryLayoutNode& child = children[i];
        if (readCommonBinaryKey(widget, loader, child, true)) continue;
        const char* key = child.getName(loader);
        if (isKey(key, "fileNameData")) {
            const int type = binaryResourceType(loader, &child);
            const std::string file = resolveResourcePath(loader, &child, type);
            if (type == 0 && !file.empty()) text->setFntFile(file);
        } else if (isKey(key, "text")) {
            text->setString(child.getValue(loader));
        }
    }
    endBinaryOptions(widget);
}

}  // namespace wrenkit
