#include "wren/layout-readers/CheckBoxReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/ui/CheckBox.h"

namespace wrenkit {

using wren::ui::CheckBox;
using wren::ui::Widget;

namespace {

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

WRENKIT_DEFINE_READER(CheckBoxReader)

void CheckBoxReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    auto* box = static_cast<CheckBox*>(widget);
    for (const Image& image : kImages) {
        const ImageOption option = jsonImage(options, image.key);
        (box->*image.load)(option.path, option.type);
    }
    WidgetReader::readJsonColorOptions(widget, options);
}

void CheckBoxReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                       const BinaryLayoutNode* options) {
    auto* box = static_cast<CheckBox*>(widget);
    beginBinaryOptions(widget);
    readBinaryKeys(widget, loader, options, [&](const char* key, const char*, const BinaryLayoutNode& child) {
        for (const Image& image : kImages) {
            if (!isKey(key, image.key)) continue;
            const ImageOption option = binaryImage(loader, child);
            (box->*image.load)(option.path, option.type);
            return;
        }
    });
    endBinaryOptions(widget);
}

}  // namespace wrenkit
