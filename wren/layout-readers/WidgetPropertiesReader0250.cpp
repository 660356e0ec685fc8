/*
 * Builds widget trees from JSON layouts of an earlier generation, with one table deciding by class
 * name what is made and how it is set up. buildFromJson stores the layout's folder, loads the
 * sprite sheets and starts widgetFromJson, which looks up the class name, makes the widget, runs
 * the option setter paired with it and then adds the children. The setters are layered: the shared
 * widget fields come first, then those of the kind, and the colour options last. File names are
 * resolved against the stored folder, so the setters depend on buildFromJson having set it.
 */
#include "wren/layout-readers/WidgetPropertiesReader0250.h"

#include <rapidjson/document.h>

#include <cstring>

#include "wren/base/Director.h"
#include "wren/layout-readers/ActionManagerEx.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/layout-readers/WidgetReader.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/Button.h"
#include "wren/ui/CheckBox.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/ScrollView.h"
#include "wren/ui/Slider.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextAtlas.h"
#include "wren/ui/TextBMFont.h"
#include "wren/ui/TextField.h"

namespace wrenkit {

using namespace wren::ui;

namespace {

JsonHelper* json() { return JsonHelper::getInstance(); }

// Keeps the low eight bits of the integer, so values wrap instead of being clamped: 255 stays 255,
// 256 becomes 0 and -1 becomes 255.
uint8_t lowByte(const rapidjson::Value& options, const char* key, int def = 0) {
    return uint8_t(json()->getIntValue(options, key, def));
}

using Apply = void (WidgetPropertiesReader0250::*)(Widget*, const rapidjson::Value&);
// One row of the lookup table. make and apply must agree on the widget type, because the setter
// casts the widget down with static_cast, which does no check at run time.
struct Kind {
    const char* className;
    Widget* (*make)();
    Apply apply;
};

// Gives each widget type's create the same signature, returning the base pointer, so that one
// function pointer type fits the whole table.
template <typename T>
Widget* makeOldWidget() {
    return T::create();
}

// Several class names share a type: TextButton is made as a Button, TextArea as a Text and
// DragPanel as a ScrollView. A new kind needs a row here, or its nodes and everything beneath them
// are left out of the tree.
const Kind kKinds[] = {
    {"Button", &makeOldWidget<Button>, &WidgetPropertiesReader0250::setButtonOptions},
    {"TextButton", &makeOldWidget<Button>, &WidgetPropertiesReader0250::setButtonOptions},
    {"CheckBox", &makeOldWidget<CheckBox>, &WidgetPropertiesReader0250::setCheckBoxOptions},
    {"Label", &makeOldWidget<Text>, &WidgetPropertiesReader0250::setLabelOptions},
    {"TextArea", &makeOldWidget<Text>, &WidgetPropertiesReader0250::setLabelOptions},
    {"LabelAtlas", &makeOldWidget<TextAtlas>, &WidgetPropertiesReader0250::setLabelAtlasOptions},
    {"LabelBMFont", &makeOldWidget<TextBMFont>, &WidgetPropertiesReader0250::setLabelBMFontOptions},
    {"LoadingBar", &makeOldWidget<LoadingBar>, &WidgetPropertiesReader0250::setLoadingBarOptions},
    {"ScrollView", &makeOldWidget<ScrollView>, &WidgetPropertiesReader0250::setScrollViewOptions},
    {"DragPanel", &makeOldWidget<ScrollView>, &WidgetPropertiesReader0250::setScrollViewOptions},
    {"TextField", &makeOldWidget<TextField>, &WidgetPropertiesReader0250::setTextFieldOptions},
    {"ImageView", &makeOldWidget<ImageView>, &WidgetPropertiesReader0250::setImageViewOptions},
    {"Panel", &makeOldWidget<Layout>, &WidgetPropertiesReader0250::setPanelOptions},
    {"Slider", &makeOldWidget<Slider>, &WidgetPropertiesReader0250::setSliderOptions},
};

}  // namespace

// Returned autoreleased; retain it to keep it past the current pool.
WidgetPropertiesReader0250* WidgetPropertiesReader0250::create() {
    auto* reader = new WidgetPropertiesReader0250();
    reader->autorelease();
    return reader;
}

Widget* WidgetPropertiesReader0250::buildFromJson(const rapidjson::Value& document, const std::string& fileFolder,
                                                  const char* fileName) {
    // Must be set before anything is loaded, since sheets, images, char maps and fonts are all
    // looked up under it. Names are appended without a separator, so the folder has to end in one:
    // "ui/" and "a.png" give "ui/a.png".
    fileFolder_ = fileFolder;
    // The sheets go in before the tree is built, so that their frames are in the cache when the
    // widgets load their images.
    const int sheets = json()->getArrayCount(document, "textures");
    for (int i = 0; i < sheets; ++i) {
        const char* sheet = json()->getStringValueAt(document, "textures", i);
        // An entry that yields no string is skipped, and so is one whose checked path comes back
        // empty; neither stops the load.
        if (!sheet) continue;
        const std::string path =
            wren::FileUtils::getInstance()->checkedDataFilePath(fileFolder_ + sheet, "layout sprite sheet");
        if (!path.empty()) wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
    }
    const float designWidth = json()->getFloatValue(document, "designWidth");
    const float designHeight = json()->getFloatValue(document, "designHeight");
    Widget* root = widgetFromJson(json()->getSubDictionary(document, "widgetTree"));
    if (!root) return nullptr;
    // Fitting follows the option setters, because the root's size is only known once its width and
    // height have been applied.
    fitRootToDesign(root, designWidth, designHeight);
    ActionManagerEx::getInstance()->initWithDictionary(fileName, json()->getSubDictionary(document, "animation"), root);
    return root;
}

// Recursive. A missing class name, or one that is not in kKinds, gives null, and the subtree below
// that node is never visited.
Widget* WidgetPropertiesReader0250::widgetFromJson(const rapidjson::Value& node) {
    const char* className = json()->getStringValue(node, "classname");
    if (!className) return nullptr;
    const Kind* kind = nullptr;
    // The search runs on to the end, so if a name were listed twice the last row would win; the
    // names in the table are unique.
    for (const Kind& k : kKinds) {
        if (std::strcmp(k.className, className) == 0) kind = &k;
    }
    if (!kind) return nullptr;
    Widget* widget = kind->make();
    if (!widget) return nullptr;
    (this->*kind->apply)(widget, json()->getSubDictionary(node, "options"));
    // Children join through plain addChild, without the anchor shift or the page and list handling
    // that WidgetPropertiesReader0300::attachChild does. A child that cannot be built is skipped
    // and its siblings still join.
    const int count = json()->getArrayCount(node, "children");
    for (int i = 0; i < count; ++i) {
        if (Widget* child = widgetFromJson(json()->getDictionaryFromArray(node, "children", i))) widget->addChild(child);
    }
    return widget;
}

// Converts a char map cell from pixels to points, dropping the fraction: 33 pixels at a scale of 2
// is 16.5 and becomes 16. A scale of zero or less returns the pixels unchanged, which also avoids
// dividing by zero.
int WidgetPropertiesReader0250::cellInPoints(int pixels, float contentScale) {
    return contentScale > 0.0f ? truncateToInt(float(pixels) / contentScale) : pixels;
}

// A missing or empty name gives an empty string, which the setters pass on to the load call as it
// is. With useMergedTexture the bare name is returned, without folder or path check; otherwise the
// name is joined to the folder and checked as a data file.
std::string WidgetPropertiesReader0250::imagePath(const rapidjson::Value& options, const char* key) const {
    const char* name = json()->getStringValue(options, key);
    if (!name || !name[0]) return std::string();
    if (json()->getBooleanValue(options, "useMergedTexture")) return name;
    return wren::FileUtils::getInstance()->checkedDataFilePath(fileFolder_ + name, "layout image");
}

// Reads the same flag as imagePath, so the name and the resource type passed together agree.
// Changing how one of them treats useMergedTexture means changing the other.
int WidgetPropertiesReader0250::imageType(const rapidjson::Value& options) const {
    return json()->getBooleanValue(options, "useMergedTexture") ? 1 : 0;
}

// The fields shared by all kinds, which the other setters apply before their own. Fields guarded
// by hasMember leave the widget's present value alone when absent; the unguarded ones are written
// every time, with the helper's fallback if the key is missing.
void WidgetPropertiesReader0250::setWidgetOptions(Widget* widget, const rapidjson::Value& options) {
    JsonHelper* j = json();
    if (j->hasMember(options, "ignoreSize")) widget->ignoreContentAdaptWithSize(j->getBooleanValue(options, "ignoreSize"));
    // Set after ignoreSize, so the width and height from the layout are the last word here.
    // Scale-9 options of some kinds replace this size later.
    widget->setContentSize(wren::Size(j->getFloatValue(options, "width"), j->getFloatValue(options, "height")));
    widget->setTag(j->getIntValue(options, "tag"));
    widget->setActionTag(j->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(j->getBooleanValue(options, "touchAble"));
    widget->setName(j->getStringValue(options, "name", "default"));
    widget->setPosition(wren::Vec2(j->getFloatValue(options, "x"), j->getFloatValue(options, "y")));
    if (j->hasMember(options, "scaleX")) widget->setScaleX(j->getFloatValue(options, "scaleX"));
    if (j->hasMember(options, "scaleY")) widget->setScaleY(j->getFloatValue(options, "scaleY"));
    if (j->hasMember(options, "rotation")) widget->setRotation(j->getFloatValue(options, "rotation"));
    if (j->hasMember(options, "visible")) widget->setVisible(j->getBooleanValue(options, "visible"));
    widget->setLocalZOrder(j->getIntValue(options, "ZOrder"));
}

void WidgetPropertiesReader0250::setColorOptions(Widget* widget, const rapidjson::Value& options) {
    // The same rules as the current generation's colour options.
    WidgetReader::getInstance()->readJsonColorOptions(widget, options);
}

void WidgetPropertiesReader0250::setButtonOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* button = static_cast<Button*>(widget);
    JsonHelper* j = json();
    // Read once, because it decides both the drawing mode set before the textures load and whether
    // the insets and size below are applied.
    const bool scale9 = j->getBooleanValue(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    button->loadTextures(imagePath(options, "normal"), imagePath(options, "pressed"), imagePath(options, "disabled"),
                         Widget::TextureResType(imageType(options)));
    if (scale9) {
        button->setCapInsets(wren::Rect(j->getFloatValue(options, "capInsetsX"), j->getFloatValue(options, "capInsetsY"),
                                        j->getFloatValue(options, "capInsetsWidth"),
                                        j->getFloatValue(options, "capInsetsHeight")));
        // Both keys are needed; with only one, the size from setWidgetOptions stays. When present
        // they replace that size.
        if (j->hasMember(options, "scale9Width") && j->hasMember(options, "scale9Height")) {
            button->setContentSize(
                wren::Size(j->getFloatValue(options, "scale9Width"), j->getFloatValue(options, "scale9Height")));
        }
    }
    if (const char* text = j->getStringValue(options, "text")) button->setTitleText(text);
    // A missing component counts as 255, not 0, so a button with no text colour gets a white
    // title, and one with only textColorR of 10 gets (10, 255, 255).
    auto component = [&](const char* key) { return j->hasMember(options, key) ? lowByte(options, key) : uint8_t(255); };
    button->setTitleColor(wren::Color3B(component("textColorR"), component("textColorG"), component("textColorB")));
    if (j->hasMember(options, "fontSize")) button->setTitleFontSize(float(j->getIntValue(options, "fontSize")));
    if (const char* font = j->getStringValue(options, "fontName")) {
        // A font that isFontAllowed turns down is left out without failing the widget, which keeps
        // the font it already had.
        if (WidgetReader::isFontAllowed(font)) button->setTitleFontName(font);
    }
    setColorOptions(widget, options);
}

void WidgetPropertiesReader0250::setCheckBoxOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* box = static_cast<CheckBox*>(widget);
    // Argument order matters: box, selected box, cross, disabled box, disabled cross. All five
    // share one resource type, so a check box cannot mix merged images with separate files.
    box->loadTextures(imagePath(options, "backGroundBox"), imagePath(options, "backGroundBoxSelected"),
                      imagePath(options, "frontCross"), imagePath(options, "backGroundBoxDisabled"),
                      imagePath(options, "frontCrossDisabled"), Widget::TextureResType(imageType(options)));
    // The state is applied after the textures, so the images it switches between have been handed
    // over by then.
    box->setSelectedState(json()->getBooleanValue(options, "selectedState"));
    setColorOptions(widget, options);
}

void WidgetPropertiesReader0250::setImageViewOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* image = static_cast<ImageView*>(widget);
    JsonHelper* j = json();
    // An absent scale9Enable counts as off, and the insets and scale-9 size are then not read even
    // if the layout has them.
    const bool scale9 = j->hasMember(options, "scale9Enable") && j->getBooleanValue(options, "scale9Enable");
    image->setScale9Enabled(scale9);
    image->loadTexture(imagePath(options, "fileName"), Widget::TextureResType(imageType(options)));
    if (scale9) {
        // Here the size is set before the insets, the reverse of the order in setButtonOptions. As
        // there, it takes both keys to replace the size from setWidgetOptions.
        if (j->hasMember(options, "scale9Width") && j->hasMember(options, "scale9Height")) {
            image->setContentSize(
                wren::Size(j->getFloatValue(options, "scale9Width"), j->getFloatValue(options, "scale9Height")));
        }
        image->setCapInsets(wren::Rect(j->getFloatValue(options, "capInsetsX"), j->getFloatValue(options, "capInsetsY"),
                                       j->getFloatValue(options, "capInsetsWidth"),
                                       j->getFloatValue(options, "capInsetsHeight")));
    }
    setColorOptions(widget, options);
}

void WidgetPropertiesReader0250::setLabelOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* text = static_cast<Text*>(widget);
    JsonHelper* j = json();
    text->setTouchScaleChangeEnabled(j->getBooleanValue(options, "touchScaleEnable"));
    text->setString(j->getStringValue(options, "text", ""));
    // Size, font, area and alignment are each optional, and an absent one leaves the Text at its
    // own setting. The string is not: a missing text is set as empty.
    if (j->hasMember(options, "fontSize")) text->setFontSize(j->getIntValue(options, "fontSize"));
    if (const char* font = j->getStringValue(options, "fontName")) {
        if (WidgetReader::isFontAllowed(font)) text->setFontName(font);
    }
    // Width and height only make sense as a pair, so an area with one of them missing is ignored.
    if (j->hasMember(options, "areaWidth") && j->hasMember(options, "areaHeight")) {
        text->setTextAreaSize(wren::Size(j->getFloatValue(options, "areaWidth"), j->getFloatValue(options, "areaHeight")));
    }
    // The stored integer is cast straight to the enum, so the numbers in the layout have to match
    // the enumerators' values; the same goes for vAlignment.
    if (j->hasMember(options, "hAlignment")) {
        text->setTextHorizontalAlignment(wren::TextHAlignment(j->getIntValue(options, "hAlignment")));
    }
    if (j->hasMember(options, "vAlignment")) {
        text->setTextVerticalAlignment(wren::TextVAlignment(j->getIntValue(options, "vAlignment")));
    }
    setColorOptions(widget, options);
}

void WidgetPropertiesReader0250::setLabelAtlasOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* atlas = static_cast<TextAtlas*>(widget);
    JsonHelper* j = json();
    const char* string = j->getStringValue(options, "stringValue");
    const char* file = j->getStringValue(options, "charMapFile");
    const char* start = j->getStringValue(options, "startCharMap");
    // setProperty takes all of these at once, so if one is missing the atlas is left without
    // string and char map, and only the shared and colour options apply. The string itself may be
    // empty, but the file name may not.
    if (string && file && file[0] && start && j->hasMember(options, "itemWidth") && j->hasMember(options, "itemHeight")) {
        const std::string path =
            wren::FileUtils::getInstance()->checkedDataFilePath(fileFolder_ + file, "layout char map");
        // Cell sizes are stored in pixels of the char map image, so they are divided by the
        // director's content scale: 48 at a scale of 2 becomes 24.
        const float scale = wren::Director::getInstance()->getContentScaleFactor();
        if (!path.empty()) {
            atlas->setProperty(string, path, cellInPoints(j->getIntValue(options, "itemWidth"), scale),
                               cellInPoints(j->getIntValue(options, "itemHeight"), scale), start);
        }
    }
    setColorOptions(widget, options);
}

void WidgetPropertiesReader0250::setLabelBMFontOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* text = static_cast<TextBMFont*>(widget);
    // The font file is always looked up in the layout's folder rather than through imagePath, so
    // useMergedTexture has no effect on it.
    if (const char* file = json()->getStringValue(options, "fileName")) {
        const std::string path = wren::FileUtils::getInstance()->checkedDataFilePath(fileFolder_ + file, "layout font");
        if (!path.empty()) text->setFntFile(path);
    }
    // The string is set after the font file and regardless of it, so it is kept even when the font
    // was missing or its path came back empty.
    text->setString(json()->getStringValue(options, "text", ""));
    setColorOptions(widget, options);
}

void WidgetPropertiesReader0250::setLoadingBarOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* bar = static_cast<LoadingBar*>(widget);
    bar->loadTexture(imagePath(options, "texture"), Widget::TextureResType(imageType(options)));
    // The integer is cast directly to Direction, so the layout must use the enumerators' own
    // values.
    bar->setDirection(LoadingBar::Direction(json()->getIntValue(options, "direction")));
    // Read as an integer and then widened, since setPercent is given a float; it follows the
    // texture and direction it is shown with.
    bar->setPercent(float(json()->getIntValue(options, "percent")));
    setColorOptions(widget, options);
}

void WidgetPropertiesReader0250::setSliderOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* slider = static_cast<Slider*>(widget);
    JsonHelper* j = json();
    // One type for the bar, the three ball images and the progress bar, since useMergedTexture is
    // a single flag for the whole slider.
    const auto type = Widget::TextureResType(imageType(options));
    const bool scale9 = j->getBooleanValue(options, "barTextureScale9Enable");
    slider->setScale9Enabled(scale9);
    // Without barFileName the slider keeps its present bar, and length is not read either.
    if (j->hasMember(options, "barFileName")) {
        slider->loadBarTexture(imagePath(options, "barFileName"), type);
        // Only the width comes from length; the height is the one the slider has after the bar
        // texture was loaded. A length of 200 on a slider 30 high gives 200 x 30.
        if (scale9) slider->setContentSize(wren::Size(j->getFloatValue(options, "length"), slider->getContentSize().height));
    }
    slider->loadBallTextures(imagePath(options, "ballNormal"), imagePath(options, "ballPressed"),
                             imagePath(options, "ballDisabled"), type);
    slider->setPercent(j->getIntValue(options, "percent"));
    slider->loadProgressBarTexture(imagePath(options, "progressBarFileName"), type);
    setColorOptions(widget, options);
}

void WidgetPropertiesReader0250::setTextFieldOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* field = static_cast<TextField*>(widget);
    JsonHelper* j = json();
    // A missing placeholder leaves the field's own, whereas a missing text is written as an empty
    // one.
    if (const char* placeHolder = j->getStringValue(options, "placeHolder")) field->setPlaceHolder(placeHolder);
    field->setText(j->getStringValue(options, "text", ""));
    if (j->hasMember(options, "fontSize")) field->setFontSize(j->getIntValue(options, "fontSize"));
    if (const char* font = j->getStringValue(options, "fontName")) {
        if (WidgetReader::isFontAllowed(font)) field->setFontName(font);
    }
    // Like other paired sizes, the touch size is only set when both keys are there.
    if (j->hasMember(options, "touchSizeWidth") && j->hasMember(options, "touchSizeHeight")) {
        field->setTouchSize(wren::Size(j->getFloatValue(options, "touchSizeWidth"), j->getFloatValue(options, "touchSizeHeight")));
    }
    // The switch is set either way, so a field without the key is put into the unlimited state;
    // the length itself is read only when the limit is on.
    const bool maxLength = j->getBooleanValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLength);
    if (maxLength) field->setMaxLength(j->getIntValue(options, "maxLength"));
    const bool password = j->getBooleanValue(options, "passwordEnable");
    field->setPasswordEnabled(password);
    // The mask text matters only in password mode, and a missing one leaves the field's own mask.
    if (password) {
        if (const char* mask = j->getStringValue(options, "passwordStyleText")) field->setPasswordStyleText(mask);
    }
    setColorOptions(widget, options);
}



// A scroll view is set up as a panel first, which covers the shared options, the background and
// the colours. This works because setPanelOptions reaches the widget as a Layout, and it leaves
// clipping alone for scroll views.
void WidgetPropertiesReader0250::setScrollViewOptions(Widget* widget, const rapidjson::Value& options) {
    setPanelOptions(widget, options);
    auto* view = static_cast<ScrollView*>(widget);
    JsonHelper* j = json();
    view->setInnerContainerSize(wren::Size(j->getFloatValue(options, "innerWidth"), j->getFloatValue(options, "innerHeight")));
    // The direction is read as a float and cut to an integer before the cast, so a stored 1.0
    // selects the enumerator with value 1.
    view->setDirection(ScrollView::Direction(truncateToInt(j->getFloatValue(options, "direction"))));
    view->setBounceEnabled(j->getBooleanValue(options, "bounceEnable"));
    setColorOptions(widget, options);
}

// Also called by setScrollViewOptions, so the widget may be a ScrollView as well as a plain
// Layout; changes here affect both kinds.
void WidgetPropertiesReader0250::setPanelOptions(Widget* widget, const rapidjson::Value& options) {
    setWidgetOptions(widget, options);
    auto* panel = static_cast<Layout*>(widget);
    JsonHelper* j = json();
    // A scroll view keeps its own clipping.
    if (!dynamic_cast<ScrollView*>(widget)) panel->setClippingEnabled(j->getBooleanValue(options, "clipAble"));
    const bool scale9 = j->getBooleanValue(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(scale9);
    // The solid and gradient colours are read whatever colorType says. A missing component becomes
    // 0, unlike the 255 used for button titles, so an unset colour is black.
    const wren::Color3B solid(lowByte(options, "bgColorR"), lowByte(options, "bgColorG"), lowByte(options, "bgColorB"));
    const wren::Color3B start(lowByte(options, "bgStartColorR"), lowByte(options, "bgStartColorG"),
                              lowByte(options, "bgStartColorB"));
    const wren::Color3B end(lowByte(options, "bgEndColorR"), lowByte(options, "bgEndColorG"),
                            lowByte(options, "bgEndColorB"));
    const wren::Vec2 vector(j->getFloatValue(options, "vectorX"), j->getFloatValue(options, "vectorY"));
    const int opacity = j->getIntValue(options, "bgColorOpacity");
    const int colourType = j->getIntValue(options, "colorType");
    // The vector and the type go in before the colours. The two setBackGroundColor calls are
    // different overloads, one for the gradient's ends and one for the solid colour, so the second
    // is not a repeat of the first.
    panel->setBackGroundColorVector(vector);
    panel->setBackGroundColorType(Layout::BackGroundColorType(colourType));
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(solid);
    // Narrowed to eight bits, so 255 is the largest value that survives; 256 would wrap to 0.
    panel->setBackGroundColorOpacity(uint8_t(opacity));
    panel->setBackGroundImage(imagePath(options, "backGroundImage"), Widget::TextureResType(imageType(options)));
    // Insets apply only to a scale-9 background, and they are set after that mode was switched on
    // and the image loaded.
    if (scale9) {
        panel->setBackGroundImageCapInsets(wren::Rect(j->getFloatValue(options, "capInsetsX"),
                                                      j->getFloatValue(options, "capInsetsY"),
                                                      j->getFloatValue(options, "capInsetsWidth"),
                                                      j->getFloatValue(options, "capInsetsHeight")));
    }
    setColorOptions(widget, options);
}

}  // namespace wrenkit
