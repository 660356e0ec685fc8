/*
 * Adds the scrolling options to a widget that the panel reader has already filled in. The widget
 * is cast without a check, so callers must pass a ScrollView or a class derived from it, as the
 * list view reader does. JSON options are looked up by name with fallbacks, while binary options
 * are found by walking the node's children and comparing key names.
 */
#include "wren/layout-readers/ScrollViewReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/ScrollView.h"

namespace wrenkit {

using wren::ui::ScrollView;

WRENKIT_DEFINE_READER(ScrollViewReader)

void ScrollViewReader::readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) {
    LayoutReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* view = static_cast<ScrollView*>(widget);
    view->setInnerContainerSize(
        wren::Size(json->getFloatValue(options, "innerWidth", 200.0f), json->getFloatValue(options, "innerHeight", 200.0f)));
    // The JSON number is read as a float and cut to an integer before the cast, so 2.0 selects
    // direction 2.
    view->setDirection(ScrollView::Direction(truncateToInt(json->getFloatValue(options, "direction", 1.0f))));
    view->setBounceEnabled(json->getBooleanValue(options, "bounceEnable"));
    WidgetReader::readJsonColorOptions(widget, options);
}

void ScrollViewReader::readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                                         const BinaryLayoutNode* options) {
    LayoutReader::readBinaryOptions(widget, loader, options);
    auto* view = static_cast<ScrollView*>(widget);
    // Width and height come as separate keys in either order, so they are gathered here and set
    // together once the loop is done.
    wren::Size inner;
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const char* key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (isKey(key, "innerWidth")) inner.width = textToFloat(value);
        else if (isKey(key, "innerHeight")) inner.height = textToFloat(value);
        else if (isKey(key, "direction")) view->setDirection(ScrollView::Direction(textToInt(value)));
        else if (isKey(key, "bounceEnable")) view->setBounceEnabled(textToBool(value));
    }
    view->setInnerContainerSize(inner);
}

}  // namespace wrenkit
