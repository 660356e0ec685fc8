/*
 * Fills an existing Layout container, including page, list and scroll views, with its size,
 * clipping, background and layout type. Both paths run the shared WidgetReader step first. The
 * JSON path starts from default colours chosen by the kind of container and overwrites those the
 * file names. The binary path collects colours, vector, insets and layout type in locals while the
 * keys arrive, then applies them together with the pending colour and opacity held by the base
 * reader, and closes with endBinaryOptions.
 */
#include "wren/layout-readers/LayoutReader.h"

#include <rapidjson/document.h>

#include "wren/base/Director.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/PageView.h"
#include "wren/ui/ScrollView.h"

namespace wrenkit {

using wren::ui::Layout;
using wren::ui::Widget;

namespace {

// The background colours a container has when its file names none, by its kind.
struct ColourDefaults {
    // Red, green and blue in that order; solid is set alone, start and end as a pair.
    int solid[3];
    int start[3];
    int end[3];
};

// dynamic_cast also succeeds for derived classes, so the first matching test wins when a widget
// fits more than one. A container that fits none gets the last row.
ColourDefaults defaultsFor(Widget* widget) {
    if (dynamic_cast<wren::ui::PageView*>(widget)) return {{150, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    if (dynamic_cast<wren::ui::ListView*>(widget)) return {{150, 150, 255}, {255, 255, 255}, {150, 150, 255}};
    if (dynamic_cast<wren::ui::ScrollView*>(widget)) return {{255, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    return {{150, 200, 255}, {255, 255, 255}, {150, 200, 255}};
}

// Taking the array by reference makes the compiler reject arrays of another length. The casts keep
// the low eight bits, so 256 becomes 0 and -1 becomes 255.
wren::Color3B colour(const int (&c)[3]) { return wren::Color3B(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])); }

}  // namespace

WRENKIT_DEFINE_READER(LayoutReader)

void LayoutReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* panel = static_cast<Layout*>(widget);

    // With adaptScreen on, the window size is used and the file's width and height are ignored
    // here.
    if (json->getBooleanValue(options, "adaptScreen")) {
        panel->setContentSize(wren::Director::getInstance()->getWinSize());
    } else {
        panel->setContentSize(wren::Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    }
    panel->setClippingEnabled(json->getBooleanValue(options, "clipAble"));
    const bool scale9 = json->getBooleanValue(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(scale9);

    // A local copy that the loop below overwrites, so changes do not carry over to the next
    // widget.
    ColourDefaults c = defaultsFor(widget);
    const char* const keys[3][3] = {{"bgColorR", "bgColorG", "bgColorB"},
                                    {"bgStartColorR", "bgStartColorG", "bgStartColorB"},
                                    {"bgEndColorR", "bgEndColorG", "bgEndColorB"}};
    // Rows of keys and slots must stay in the same order, since one index picks both.
    int* const slots[3] = {c.solid, c.start, c.end};
    for (int set = 0; set < 3; ++set) {
        // The slot is both the default and the destination, so each component falls back on its
        // own. A page view whose file has just bgColorR 10 ends with a solid colour of 10, 150,
        // 100.
        for (int i = 0; i < 3; ++i) slots[set][i] = json->getIntValue(options, keys[set][i], slots[set][i]);
    }
    panel->setBackGroundColorVector(
        wren::Vec2(json->getFloatValue(options, "vectorX"), json->getFloatValue(options, "vectorY", -0.5f)));
    const int colourOpacity = json->getIntValue(options, "bgColorOpacity", 100);
    panel->setBackGroundColorType(Layout::BackGroundColorType(json->getIntValue(options, "colorType", 1)));
    // Both overloads run whatever colorType was read, so the pair and the solid colour are each
    // handed to the panel.
    panel->setBackGroundColor(colour(c.start), colour(c.end));
    panel->setBackGroundColor(colour(c.solid));
    panel->setBackGroundColorOpacity(uint8_t(colourOpacity));

    const ImageOption image = jsonImage(options, "backGroundImageData");
    panel->setBackGroundImage(image.path, image.type);
    if (scale9) panel->setBackGroundImageCapInsets(jsonCapInsets(options, 1.0f, 1.0f));
    panel->setLayoutType(Layout::Type(json->getIntValue(options, "layoutType")));
    // The plain colour and opacity keys tint the background image here; the background fill has
    // its own keys, which start with bg.
    panel->setBackGroundImageColor(wren::Color3B(uint8_t(json->getIntValue(options, "colorR", 255)),
                                                 uint8_t(json->getIntValue(options, "colorG", 255)),
                                                 uint8_t(json->getIntValue(options, "colorB", 255))));
    panel->setBackGroundImageOpacity(uint8_t(json->getIntValue(options, "opacity", 255)));
    WidgetReader::readJsonColorOptions(widget, options);
}

void LayoutReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                     const BinaryLayoutNode* options) {
    WidgetReader::readBinaryOptions(widget, loader, options);
    auto* panel = static_cast<Layout*>(widget);
    beginBinaryOptions(widget);
    // Components arrive as separate keys and are kept until the pass ends. One that is absent
    // stays 0, as the defaultsFor table serves the JSON path.
    int solid[3] = {0, 0, 0};
    int start[3] = {0, 0, 0};
    int end[3] = {0, 0, 0};
    wren::Vec2 vector;
    // Starts from the panel's present value, so a file without bgColorOpacity leaves the opacity
    // unchanged.
    int colourOpacity = panel->getBackGroundColorOpacity();
    wren::Rect capInsets;
    int layoutType = 0;
    readBinaryKeys(widget, loader, options, [&](const char* key, const char* value, const BinaryLayoutNode& child) {
        // Stored in the reader's pending state instead of being applied to the panel at this
        // point.
        if (isKey(key, "adaptScreen")) setPendingAdaptScreen(textToBool(value));
        else if (isKey(key, "clipAble")) panel->setClippingEnabled(textToBool(value));
        else if (isKey(key, "backGroundScale9Enable")) panel->setBackGroundImageScale9Enabled(textToBool(value));
        else if (isKey(key, "bgColorR")) solid[0] = textToInt(value);
        else if (isKey(key, "bgColorG")) solid[1] = textToInt(value);
        else if (isKey(key, "bgColorB")) solid[2] = textToInt(value);
        else if (isKey(key, "bgStartColorR")) start[0] = textToInt(value);
        else if (isKey(key, "bgStartColorG")) start[1] = textToInt(value);
        else if (isKey(key, "bgStartColorB")) start[2] = textToInt(value);
        else if (isKey(key, "bgEndColorR")) end[0] = textToInt(value);
        else if (isKey(key, "bgEndColorG")) end[1] = textToInt(value);
        else if (isKey(key, "bgEndColorB")) end[2] = textToInt(value);
        else if (isKey(key, "vectorX")) vector.x = textToFloat(value);
        else if (isKey(key, "vectorY")) vector.y = textToFloat(value);
        else if (isKey(key, "bgColorOpacity")) colourOpacity = textToInt(value);
        else if (isKey(key, "colorType")) panel->setBackGroundColorType(Layout::BackGroundColorType(textToInt(value)));
        else if (isKey(key, "backGroundImageData")) {
            const ImageOption image = binaryImage(loader, child);
            panel->setBackGroundImage(image.path, image.type);
        } else if (isKey(key, "layoutType")) {
            layoutType = textToInt(value);
        } else {
            // Last in the chain, so the result can be dropped: a key that is not an inset key
            // needs no further handling here.
            readBinaryCapInset(key, value, capInsets);
        }
    });
    panel->setBackGroundColor(colour(start), colour(end));
    panel->setBackGroundColor(colour(solid));
    panel->setBackGroundColorVector(vector);
    panel->setBackGroundColorOpacity(uint8_t(colourOpacity));
    // Read after the key pass, because the colour and opacity keys are not handled in the callback
    // above and reach this method through the pending state.
    panel->setBackGroundImageColor(getPendingColor());
    panel->setBackGroundImageOpacity(uint8_t(getPendingOpacity()));
    // The panel is asked after the pass, since the flag may come before or after the insets among
    // the keys.
    if (panel->isBackGroundImageScale9Enabled()) panel->setBackGroundImageCapInsets(capInsets);
    panel->setLayoutType(Layout::Type(layoutType));
    endBinaryOptions(widget);
}

}  // namespace wrenkit
