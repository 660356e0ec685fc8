/*
 * Loads the images of an existing CheckBox from JSON options or from a binary node. One table
 * pairs each option key with the CheckBox method that takes the image, and both paths work from
 * it. The JSON path walks the table and looks up each key, while the binary path gets each key
 * from the file and searches the table for it.
 */
#include "wren/layout-readers/CheckBoxReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/ui/CheckBox.h"

namespace wrenkit {

using wren::ui::CheckBox;
using wren::ui::Widget;

namespace {

struct BoxImage {
    const char* key;
    void (CheckBox::*load)(const std::string&, Widget::TextureResType);
};
// A further image needs just one row here to be read from both formats.
const BoxImage kBoxImages[] = {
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
    for (const BoxImage& image : kBoxImages) {
        // Runs for each row even when the key is absent; jsonImage then decides what path and type
        // are loaded.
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
        for (const BoxImage& image : kBoxImages) {
            // Keys that match no row fall through the loop and are ignored here. The first match
            // ends the search.
            if (!isKey(key, image.key)) continue;
            const ImageOption option = binaryImage(loader, child);
            (box->*image.load)(option.path, option.type);
            return;
        }
    });
    endBinaryOptions(widget);
}

}  // namespace wrenkit
