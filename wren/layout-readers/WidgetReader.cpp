/*
 * Applies the options common to layout widgets, from JSON or from a binary node. The JSON path
 * looks keys up by name and sets the widget as it goes. The binary path meets its keys one at a
 * time in file order, so values that belong together or must come last wait in the pending fields:
 * beginBinaryOptions starts them, the key loop fills them and endBinaryOptions applies them. Those
 * fields hold one widget's values at a time, so a begin/end pair must finish before the same
 * reader starts another widget.
 */
#include "wren/layout-readers/WidgetReader.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>

#include "wren/base/Director.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/math/MathUtil.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/LayoutParameter.h"
#include "wren/ui/Widget.h"

namespace wrenkit {

using wren::ui::Widget;

namespace {

// Type 0 names a file beside the layout; type 1 a sprite frame, taken as written.
std::string resourcePath(const char* text, int type) {
    if (type == 0) {
        return wren::FileUtils::getInstance()->checkedDataFilePath(GUIReader::getInstance()->getFilePath() + text,
                                                                   "layout image");
    }
    // Any type other than 0 and 1 gives an empty path, though jsonImage and binaryImage still pass
    // on the type number as read.
    return type == 1 ? std::string(text) : std::string();
}

}  // namespace

// An exact, case-sensitive match; strcmp needs both texts to be non-null.
bool isKey(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// Callers share one instance, so its pending fields keep the last widget's values until
// beginBinaryOptions resets them.
WRENKIT_DEFINE_READER(WidgetReader)

int WidgetReader::textToInt(const char* text) { return textToIntClamped(text); }
bool WidgetReader::textToBool(const char* text) { return textToInt(text) == 1; }
float WidgetReader::textToFloat(const char* text) { return float(wren::atofTruncated(text)); }

// ---- JSON ------------------------------------------------------------------------

void WidgetReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    JsonHelper* json = JsonHelper::getInstance();
    // Keys tested with hasMember leave the widget's own setting alone when they are missing. The
    // untested ones are set in any case, from the helper's default or the one given in the call.
    if (json->hasMember(options, "ignoreSize")) widget->ignoreContentAdaptWithSize(json->getBooleanValue(options, "ignoreSize"));
    widget->setSizeType(Widget::SizeType(json->getIntValue(options, "sizeType")));
    widget->setPositionType(Widget::PositionType(json->getIntValue(options, "positionType")));
    widget->setSizePercent(
        wren::Vec2(json->getFloatValue(options, "sizePercentX"), json->getFloatValue(options, "sizePercentY")));
    widget->setPositionPercent(
        wren::Vec2(json->getFloatValue(options, "positionPercentX"), json->getFloatValue(options, "positionPercentY")));

    wren::Size size;
    // With adaptScreen the window size replaces width and height, which are then not read. The
    // size is handed to the widget without a look at its ignore-size flag, unlike in
    // endBinaryOptions.
    if (json->getBooleanValue(options, "adaptScreen")) {
        size = wren::Director::getInstance()->getWinSize();
    } else {
        size = wren::Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height"));
    }
    widget->setContentSize(size);

    widget->setTag(json->getIntValue(options, "tag"));
    widget->setActionTag(json->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(json->getBooleanValue(options, "touchAble"));
    widget->setName(json->getStringValue(options, "name", "default"));
    widget->setPosition(wren::Vec2(json->getFloatValue(options, "x"), json->getFloatValue(options, "y")));
    // A missing scale has to come out as 1, since 0 would shrink the widget to nothing.
    widget->setScaleX(json->getFloatValue(options, "scaleX", 1.0f));
    widget->setScaleY(json->getFloatValue(options, "scaleY", 1.0f));
    widget->setRotation(json->getFloatValue(options, "rotation"));
    if (json->hasMember(options, "visible")) widget->setVisible(json->getBooleanValue(options, "visible"));
    widget->setLocalZOrder(json->getIntValue(options, "ZOrder"));

    // This return skips the rest of the method, so an option that does not depend on the layout
    // parameter must be read above it.
    if (!json->hasMember(options, "layoutParameter")) return;
    const rapidjson::Value& p = json->getSubDictionary(options, "layoutParameter");
    wren::ui::LayoutParameter* parameter = nullptr;
    // Only the parameter kind that is named gets created. An unknown type returns before the
    // margin is read and leaves the widget's present layout parameter in place.
    switch (json->getIntValue(p, "type")) {
    case 2: {
        auto* relative = wren::ui::RelativeLayoutParameter::create();
        relative->setRelativeName(json->getStringValue(p, "relativeName", ""));
        relative->setRelativeToWidgetName(json->getStringValue(p, "relativeToName", ""));
        relative->setAlign(wren::ui::RelativeLayoutParameter::RelativeAlign(json->getIntValue(p, "align")));
        parameter = relative;
        break;
    }
    case 1: {
        auto* linear = wren::ui::LinearLayoutParameter::create();
        linear->setGravity(wren::ui::LinearLayoutParameter::LinearGravity(json->getIntValue(p, "gravity")));
        parameter = linear;
        break;
    }
    default: return;
    }
    // The margin takes left, top, right, bottom; the layout's name for the bottom one is
    // marginDown.
    parameter->setMargin(wren::ui::Margin(json->getFloatValue(p, "marginLeft"), json->getFloatValue(p, "marginTop"),
                                          json->getFloatValue(p, "marginRight"), json->getFloatValue(p, "marginDown")));
    widget->setLayoutParameter(parameter);
}

void WidgetReader::readJsonColorOptions(Widget* widget, const rapidjson::Value& options) {
    JsonHelper* json = JsonHelper::getInstance();
    // The cast keeps the low eight bits, so values are expected within 0 to 255: 300 would become
    // 44.
    if (json->hasMember(options, "opacity")) widget->setOpacity(uint8_t(json->getIntValue(options, "opacity")));
    // Each missing component counts as 255 by itself: with only colorR = 10 the colour is (10,
    // 255, 255), and with no colour keys at all the widget is set to white.
    auto component = [&](const char* key) {
        return json->hasMember(options, key) ? uint8_t(json->getIntValue(options, key)) : uint8_t(255);
    };
    const uint8_t r = component("colorR");
    const uint8_t g = component("colorG");
    const uint8_t b = component("colorB");
    widget->setColor(wren::Color3B(r, g, b));
    readJsonAnchorPoint(widget, options);
    widget->setFlippedX(json->getBooleanValue(options, "flipX"));
    widget->setFlippedY(json->getBooleanValue(options, "flipY"));
}

void WidgetReader::readJsonAnchorPoint(Widget* widget, const rapidjson::Value& options) {
    JsonHelper* json = JsonHelper::getInstance();
    const bool hasX = json->hasMember(options, "anchorPointX");
    const bool hasY = json->hasMember(options, "anchorPointY");
    // Without either key the anchor is not set at all. With one key the other axis keeps its
    // present value: an anchor of (0.5, 0.5) and only anchorPointX = 0 give (0, 0.5).
    if (!hasX && !hasY) return;
    const wren::Vec2 current = widget->getAnchorPoint();
    widget->setAnchorPoint(wren::Vec2(hasX ? json->getFloatValue(options, "anchorPointX") : current.x,
                                      hasY ? json->getFloatValue(options, "anchorPointY") : current.y));
}

std::string WidgetReader::resolveResourcePath(const rapidjson::Value& resource, const char* key, int type) const {
    const char* text = JsonHelper::getInstance()->getStringValue(resource, key);
    // A missing path comes back as null and must stop here, because resourcePath builds a
    // std::string from the text.
    if (!text) return std::string();
    return resourcePath(text, type);
}

WidgetReader::ImageOption WidgetReader::jsonImage(const rapidjson::Value& options, const char* key) const {
    const rapidjson::Value& resource = JsonHelper::getInstance()->getSubDictionary(options, key);
    const int type = JsonHelper::getInstance()->getIntValue(resource, "resourceType");
    // The path and the type travel together, since the type decides whether the path is to be
    // taken as a file or as a sprite-frame name.
    return {resolveResourcePath(resource, "path", type), Widget::TextureResType(type)};
}

WidgetReader::ImageOption WidgetReader::binaryImage(const BinaryLayoutLoader* loader,
                                                    const BinaryLayoutNode& resource) const {
    // A node with fewer than three children gives type 0 here and an empty path below, so the two
    // results agree.
    const int type = binaryResourceType(loader, &resource);
    return {resolveResourcePath(loader, &resource, type), Widget::TextureResType(type)};
}

// The caller's defaults cover only the width and height; a missing X or Y takes the helper's own
// default.
wren::Rect WidgetReader::jsonCapInsets(const rapidjson::Value& options, float defaultWidth, float defaultHeight) {
    JsonHelper* json = JsonHelper::getInstance();
    return wren::Rect(json->getFloatValue(options, "capInsetsX"), json->getFloatValue(options, "capInsetsY"),
                      json->getFloatValue(options, "capInsetsWidth", defaultWidth),
                      json->getFloatValue(options, "capInsetsHeight", defaultHeight));
}

// Stores one component per call, so the caller keeps the same rectangle for the whole key loop and
// uses it afterwards. A false result leaves it unchanged and lets the caller try the key against
// its own names.
bool WidgetReader::readBinaryCapInset(const char* key, const char* value, wren::Rect& insets) {
    if (isKey(key, "capInsetsX")) insets.origin.x = textToFloat(value);
    else if (isKey(key, "capInsetsY")) insets.origin.y = textToFloat(value);
    else if (isKey(key, "capInsetsWidth")) insets.size.width = textToFloat(value);
    else if (isKey(key, "capInsetsHeight")) insets.size.height = textToFloat(value);
    else return false;
    return true;
}

// Neither begins nor ends the pending values: the caller puts this loop between beginBinaryOptions
// and endBinaryOptions. A common key such as "width" or "name" never reaches ownKey. Since
// children are handled in order, a pending colour or opacity read inside ownKey holds only what
// earlier children have set.
void WidgetReader::readBinaryKeys(Widget* widget, const BinaryLayoutLoader* loader, const BinaryLayoutNode* options,
                                  const OwnKey& ownKey) {
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryLayoutNode& child = children[i];
        if (readCommonBinaryKey(widget, loader, child, true)) continue;
        ownKey(child.getName(loader), child.getValue(loader), child);
    }
}

bool WidgetReader::isFontAllowed(const std::string& fontName) {
    // An empty name passes without a file lookup, as it names no file.
    return fontName.empty() || !wren::FileUtils::getInstance()->checkedDataFilePath(fontName, "layout font").empty();
}

// ---- binary ----------------------------------------------------------------------

int WidgetReader::binaryResourceType(const BinaryLayoutLoader* loader, const BinaryLayoutNode* resource) {
    // The same test as in the binary resolveResourcePath; it also keeps index 2 within the child
    // array.
    if (!resource || resource->getChildCount() < 3) return 0;
    return textToInt(resource->getChildArray(loader)[2].getValue(loader));
}

std::string WidgetReader::resolveResourcePath(const BinaryLayoutLoader* loader, const BinaryLayoutNode* resource,
                                              int type) const {
    // A resource node holds path, (unused), type: one without all three names nothing.
    if (!resource || resource->getChildCount() < 3) return std::string();
    const char* text = resource->getChildArray(loader)[0].getValue(loader);
    // A text of one or two characters counts as no path, just like an empty one; three characters
    // are the shortest that go on.
    if (std::strlen(text) <= 2) return std::string();
    return resourcePath(text, type);
}

// Position, opacity and anchor point start from the widget's present values, so missing keys leave
// them unchanged. Size and both percentages start from fresh values and the colour from white, so
// those do not survive from the widget when their keys are missing. Every pending field is set
// here, otherwise the previous widget's value would leak into this one.
void WidgetReader::beginBinaryOptions(Widget* widget) {
    pendingPosition_ = widget->getPosition();
    pendingColor_ = wren::Color3B::WHITE;
    pendingOpacity_ = widget->getOpacity();
    pendingAnchorPoint_ = widget->getAnchorPoint();
    pendingSizePercent_ = wren::Vec2();
    pendingPositionPercent_ = wren::Vec2();
    pendingSize_ = wren::Size();
    pendingAdaptScreen_ = false;
    // The widget itself turns white at once, so code that reads its colour before endBinaryOptions
    // does not see the old one.
    widget->setColor(wren::Color3B::WHITE);
}

// Runs after the key loop, when both halves of each pair, such as x and y, are known whatever
// order they came in.
void WidgetReader::endBinaryOptions(Widget* widget) {
    widget->setPositionPercent(pendingPositionPercent_);
    widget->setSizePercent(pendingSizePercent_);
    // The window size wins over any width and height read, and is chosen here so that the place of
    // the adaptScreen key does not matter.
    if (pendingAdaptScreen_) pendingSize_ = wren::Director::getInstance()->getWinSize();
    widget->setColor(pendingColor_);
    widget->setOpacity(uint8_t(pendingOpacity_));
    // The flag is tested only now because an ignoreSize key may follow width and height. A widget
    // that sizes itself to its content keeps that size.
    if (!widget->isIgnoreContentAdaptWithSize()) widget->setContentSize(pendingSize_);
    widget->setPosition(pendingPosition_);
    widget->setAnchorPoint(pendingAnchorPoint_);
}

// Some keys act on the widget at once, while sizes, positions, percentages, colour, opacity and
// anchor parts only fill the pending fields and have no effect until endBinaryOptions. With
// colourKeys false, the chain stops before "opacity" and returns false with nothing changed. When
// a key is repeated, the later child wins. An empty name becomes "default".
bool WidgetReader::readCommonBinaryKey(Widget* widget, const BinaryLayoutLoader* loader, const BinaryLayoutNode& child,
                                       bool colourKeys) {
    const char* key = child.getName(loader);
    const char* value = child.getValue(loader);
    if (isKey(key, "ignoreSize")) widget->ignoreContentAdaptWithSize(textToBool(value));
    else if (isKey(key, "sizeType")) widget->setSizeType(Widget::SizeType(textToInt(value)));
    else if (isKey(key, "positionType")) widget->setPositionType(Widget::PositionType(textToInt(value)));
    else if (isKey(key, "sizePercentX")) pendingSizePercent_.x = textToFloat(value);
    else if (isKey(key, "sizePercentY")) pendingSizePercent_.y = textToFloat(value);
    else if (isKey(key, "positionPercentX")) pendingPositionPercent_.x = textToFloat(value);
    else if (isKey(key, "positionPercentY")) pendingPositionPercent_.y = textToFloat(value);
    else if (isKey(key, "width")) pendingSize_.width = textToFloat(value);
    else if (isKey(key, "height")) pendingSize_.height = textToFloat(value);
    else if (isKey(key, "tag")) widget->setTag(textToInt(value));
    else if (isKey(key, "actiontag")) widget->setActionTag(textToInt(value));
    else if (isKey(key, "touchAble")) widget->setTouchEnabled(textToBool(value));
    else if (isKey(key, "name")) widget->setName(value[0] ? value : "default");
    else if (isKey(key, "x")) pendingPosition_.x = textToFloat(value);
    else if (isKey(key, "y")) pendingPosition_.y = textToFloat(value);
    else if (isKey(key, "scaleX")) widget->setScaleX(textToFloat(value));
    else if (isKey(key, "scaleY")) widget->setScaleY(textToFloat(value));
    else if (isKey(key, "rotation")) widget->setRotation(textToFloat(value));
    else if (isKey(key, "visible")) widget->setVisible(textToBool(value));
    else if (isKey(key, "ZOrder")) widget->setLocalZOrder(textToInt(value));
    else if (isKey(key, "layoutParameter")) readBinaryLayoutParameter(widget, loader, child);
    else if (!colourKeys) return false;
    else if (isKey(key, "opacity")) pendingOpacity_ = textToInt(value);
    else if (isKey(key, "colorR")) pendingColor_.r = uint8_t(textToInt(value));
    else if (isKey(key, "colorG")) pendingColor_.g = uint8_t(textToInt(value));
    else if (isKey(key, "colorB")) pendingColor_.b = uint8_t(textToInt(value));
    else if (isKey(key, "flipX")) widget->setFlippedX(textToBool(value));
    else if (isKey(key, "flipY")) widget->setFlippedY(textToBool(value));
    else if (isKey(key, "anchorPointX")) pendingAnchorPoint_.x = textToFloat(value);
    else if (isKey(key, "anchorPointY")) pendingAnchorPoint_.y = textToFloat(value);
    else return false;
    return true;
}

void WidgetReader::readBinaryLayoutParameter(Widget* widget, const BinaryLayoutLoader* loader,
                                             const BinaryLayoutNode& node) {
    // Both kinds are made up front because the type child may come after gravity, align or the
    // margins; each key goes to the kind it belongs to.
    auto* linear = wren::ui::LinearLayoutParameter::create();
    auto* relative = wren::ui::RelativeLayoutParameter::create();
    wren::ui::Margin margin;
    int type = 0;
    const BinaryLayoutNode* children = node.getChildArray(loader);
    for (int i = 0; i < node.getChildCount(); ++i) {
        const char* key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (isKey(key, "type")) type = textToInt(value);
        else if (isKey(key, "gravity")) linear->setGravity(wren::ui::LinearLayoutParameter::LinearGravity(textToInt(value)));
        else if (isKey(key, "relativeName")) relative->setRelativeName(value);
        else if (isKey(key, "relativeToName")) relative->setRelativeToWidgetName(value);
        else if (isKey(key, "align")) relative->setAlign(wren::ui::RelativeLayoutParameter::RelativeAlign(textToInt(value)));
        else if (isKey(key, "marginLeft")) margin.left = textToFloat(value);
        else if (isKey(key, "marginTop")) margin.top = textToFloat(value);
        else if (isKey(key, "marginRight")) margin.right = textToFloat(value);
        else if (isKey(key, "marginDown")) margin.bottom = textToFloat(value);
    }
    // Both get the margin, as either may be the one chosen below.
    linear->setMargin(margin);
    relative->setMargin(margin);
    // Type 2 picks relative and type 1 linear, as in the JSON form; with another type, or none,
    // the widget keeps the parameter it had.
    if (type == 2) widget->setLayoutParameter(relative);
    else if (type == 1) widget->setLayoutParameter(linear);
}

// Colour keys are off here and the result is ignored, so those keys and unknown ones are skipped.
// The widget therefore ends up white, with its opacity and anchor point as they were.
void WidgetReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                     const BinaryLayoutNode* options) {
    beginBinaryOptions(widget);
    const BinaryLayoutNode* children = options->getChildArray(loader);
    for (int i = 0; i < options->getChildCount(); ++i) readCommonBinaryKey(widget, loader, children[i], false);
    endBinaryOptions(widget);
}

}  // namespace wrenkit
