/*
 * Turns a loading bar's layout options, in JSON or binary form, into calls on the widget. The base
 * reader runs first in both methods, and the bar's own settings follow. JSON values can be fetched
 * by name, so they are applied in a fixed order; binary keys come as a stream, so the cap insets
 * and percent are held back until the walk is over.
 */
#include "wren/layout-readers/LoadingBarReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/LoadingBar.h"

namespace wrenkit {

using wren::ui::LoadingBar;
using wren::ui::Widget;

namespace {
// Pairs the class name with its creator function during static initialisation, which lets the
// factory make the reader from the name alone.
const wren::ObjectFactory::TypeEntry s_LoadingBarReaderRegistration("LoadingBarReader",
                                                                    &LoadingBarReader::createInstance);
}

// Unlike the other readers' instances, this one is an object of its own, destroyed
// when the process ends.
LoadingBarReader* LoadingBarReader::getInstance() {
    static LoadingBarReader instance;
    return &instance;
}

// The factory is handed the one static object, not a new one, so whoever receives it does not own
// it.
wren::Ref* LoadingBarReader::createInstance() { return getInstance(); }

void LoadingBarReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* bar = static_cast<LoadingBar*>(widget);
    const ImageOption texture = jsonImage(options, "textureData");
    bar->loadTexture(texture.path, texture.type);

    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    bar->setScale9Enabled(scale9);
    const wren::Rect capInsets = jsonCapInsets(options, 1.0f, 1.0f);
    if (scale9) bar->setCapInsets(capInsets);
    bar->setContentSize(wren::Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    bar->setDirection(LoadingBar::Direction(json->getIntValue(options, "direction")));
    bar->setPercent(float(json->getIntValue(options, "percent", 100)));
    WidgetReader::readJsonColorOptions(widget, options);
}

void LoadingBarReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                         const BinaryLayoutNode* options) {
    WidgetReader::readBinaryOptions(widget, loader, options);
    auto* bar = static_cast<LoadingBar*>(widget);
    beginBinaryOptions(widget);
    // Starting from the bar's present value means a missing percent key changes nothing beyond
    // dropping a fraction: 62.5 is set back as 62.
    int percent = int(bar->getPercent());
    wren::Rect capInsets;
    readBinaryKeys(widget, loader, options, [&](const char* key, const char* value, const BinaryLayoutNode& child) {
        if (readBinaryCapInset(key, value, capInsets)) return;
        if (isKey(key, "scale9Enable")) {
            bar->setScale9Enabled(textToBool(value));
        } else if (isKey(key, "textureData")) {
            const ImageOption texture = binaryImage(loader, child);
            bar->loadTexture(texture.path, texture.type);
        } else if (isKey(key, "direction")) {
            bar->setDirection(LoadingBar::Direction(textToInt(value)));
        } else if (isKey(key, "percent")) {
            percent = textToInt(value);
        }
    });
    // Held until here because the inset keys and scale9Enable may come in either order; the final
    // scale-9 state decides whether the gathered rectangle is used.
    if (bar->isScale9Enabled()) bar->setCapInsets(capInsets);
    bar->setPercent(float(percent));
    endBinaryOptions(widget);
}

}  // namespace wrenkit
