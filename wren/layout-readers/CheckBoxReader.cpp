#include "wren/layout-readers/CheckBoxReader.h"

#include <rapidjson/document.h>

#include "wren/base/ObjectFactory.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/CheckBox.h"

namespace wrenkit {

using wren::ui::CheckBox;
using wren::ui::Widget;

namespace {

const wren::ObjectFactory::TypeEntry s_type("CheckBoxReader", &CheckBoxReader::createInstance);

using Load = void (CheckBox::*)(const std::string&, Widget::TextureResType);
struct Image {
    const char* key;
    Load load;
};
const Image kImages[] = {
    {"backGroundBoxData", &CheckBox::loadTextureBackGround},
    {"backGroundBoxSelectedData", &CheckBox::loadTextureBackGroundSelected},
    {"frontCrossData", &CheckBox::loadTextureFrontCross},
    {"backGroundBoxDisabledData", &CheckBox::loadTextureBackGroundDisabled},
    {"frontCrossDisabledData", &CheckBox::loadTextureFrontCrossDisabled},
};

}  // namespace

CheckBoxReader* CheckBoxReader::getInstance() {
    static CheckBoxReader* instance = new CheckBoxReader();
    return instance;
}

wren::Ref* CheckBoxReader::createInstance() { return getInstance(); }

void CheckBoxReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* box = static_cast<CheckBox*>(widget);
    for (const Image& image : kImages) {
        const rapidjson::Value& resource = json->getSubDictionary(options, image.key);
        const int type = json->getIntValue(resource, "resourceType");
        (box->*image.load)(resolveResourcePath(resource, "path", type), Widget::TextureResType(type));
    }
    WidgetReader::readJsonColorOptions(widget, options);
}

void CheckBoxReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                       const BinaryLayoutNode* options) {
    auto* box = static_cast<CheckBox*>(widget);
    beginBinaryOptions(widget);
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryLayoutNode& child = children[i];
        if (readCommonBinaryKey(widget, loader, child, true)) continue;
        const char* key = child.getName(loader);
        for (const Image& image : kImages) {
            if (!isKey(key, image.key)) continue;
            const int type = binaryResourceType(loader, &child);
            (box->*image.load)(resolveResourcePath(loader, &child, type), Widget::TextureResType(type));
            break;
        }
    }
    endBinaryOptions(widget);
}

}  // namespace wrenkit
