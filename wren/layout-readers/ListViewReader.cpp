/*
 * Applies list-specific options on top of what the scroll view reader has set. Both entry points
 * run the base reader first and then cast the widget without a check, so it must really be a
 * ListView. The JSON path writes a direction and gravity even when their keys are missing, while
 * the binary path touches just the settings whose keys it meets.
 */
#include "wren/layout-readers/ListViewReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/ListView.h"

namespace wrenkit {

using wren::ui::ListView;
using wren::ui::ScrollView;

WRENKIT_DEFINE_READER(ListViewReader)

void ListViewReader::readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) {
    ScrollViewReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* list = static_cast<ListView*>(widget);
    // The base call has already set a direction, with 1 for a missing key; setting it again here
    // makes a list without the key end up with 2.
    list->setDirection(ScrollView::Direction(truncateToInt(json->getFloatValue(options, "direction", 2.0f))));
    list->setGravity(ListView::Gravity(json->getIntValue(options, "gravity", 3)));
    list->setItemsMargin(json->getFloatValue(options, "itemMargin"));
}

void ListViewReader::readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                                       const BinaryLayoutNode* options) {
    ScrollViewReader::readBinaryOptions(widget, loader, options);
    auto* list = static_cast<ListView*>(widget);
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const char* key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (isKey(key, "direction")) list->setDirection(ScrollView::Direction(textToInt(value)));
        else if (isKey(key, "gravity")) list->setGravity(ListView::Gravity(textToInt(value)));
        else if (isKey(key, "itemMargin")) list->setItemsMargin(textToFloat(value));
    }
}

}  // namespace wrenkit
