#pragma once

#include <functional>
#include <string>

#include "wren/base/ObjectFactory.h"
#include "wren/base/Ref.h"
#include "wren/layout-readers/WidgetReaderProtocol.h"
#include "wren/math/Color.h"
#include "wren/math/Geometry.h"
#include "wren/math/Vec2.h"
#include "wren/ui/Widget.h"

namespace wrenkit {

// Reads the options every widget of a layout file has (size, position, name, tag,
// visibility, layout parameter, colour, opacity, anchor point, flips), from JSON or
// from a binary options node; the base of the reader of every widget kind, and the
// reader of a widget class without one of its own.
class WidgetReader : public wren::Ref, public WidgetReaderProtocol {
public:
    static WidgetReader* getInstance();
    // The object factory's creator: the single instance, neither retained nor released
    // by the caller.
    static wren::Ref* createInstance();

    ~WidgetReader() override = default;

    void readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) override;
    // Opacity, colour, anchor point and flips: the kind readers call it last.
    virtual void readJsonColorOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    void readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                           const BinaryLayoutNode* options) override;

    // The frame around every binary key loop: starts the widget's pending values, and
    // applies them.
    void beginBinaryOptions(wren::ui::Widget* widget);
    void endBinaryOptions(wren::ui::Widget* widget);
    // Handles `key` when it is a common binary key (with `colourKeys`, also the colour,
    // opacity, flip and anchor keys of the kind readers); false when it is not one.
    bool readCommonBinaryKey(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                             const BinaryLayoutNode& child, bool colourKeys);

    // The path to load for a resource object: the layout's folder and the path for a
    // file (type 0), the bare path for a sprite frame (type 1), else empty. A file
    // outside the program's files gives empty.
    std::string resolveResourcePath(const rapidjson::Value& resource, const char* key, int type) const;
    std::string resolveResourcePath(const BinaryLayoutLoader* loader, const BinaryLayoutNode* resource,
                                    int type) const;
    // The resource type of a binary resource node (its third child), 0 without one.
    static int binaryResourceType(const BinaryLayoutLoader* loader, const BinaryLayoutNode* resource);

    // An image option as the widgets load it.
    struct ImageOption {
        std::string path;
        wren::ui::Widget::TextureResType type;
    };
    // The resource object `key` of JSON options, or a binary resource node.
    ImageOption jsonImage(const rapidjson::Value& options, const char* key) const;
    ImageOption binaryImage(const BinaryLayoutLoader* loader, const BinaryLayoutNode& resource) const;
    // "capInsetsX", "capInsetsY", "capInsetsWidth", "capInsetsHeight" of JSON options.
    static wren::Rect jsonCapInsets(const rapidjson::Value& options, float defaultWidth, float defaultHeight);
    // A binary cap-inset key stored into `insets`; false for any other key.
    static bool readBinaryCapInset(const char* key, const char* value, wren::Rect& insets);

    // The key loop of the kind readers' binary form: the common keys (colour keys
    // included) are handled here, every other child goes to `ownKey` in child order.
    using OwnKey = std::function<void(const char* key, const char* value, const BinaryLayoutNode& child)>;
    void readBinaryKeys(wren::ui::Widget* widget, const BinaryLayoutLoader* loader, const BinaryLayoutNode* options,
                        const OwnKey& ownKey);
    // A font name of a layout may name a font file: one outside the program's files is
    // not used (logged).
    static bool isFontAllowed(const std::string& fontName);
    void readJsonAnchorPoint(wren::ui::Widget* widget, const rapidjson::Value& options);

    // The text converters of the binary form: atoi; atoi == 1 ("true" is false);
    // atof keeping 7 decimals.
    static int textToInt(const char* text);
    static bool textToBool(const char* text);
    static float textToFloat(const char* text);

    // Set by the layout reader's own "adaptScreen" key of the binary form.
    void setPendingAdaptScreen(bool adapt) { pendingAdaptScreen_ = adapt; }
    // The pending colour and opacity, which the panel reader also gives its background
    // image.
    const wren::Color3B& getPendingColor() const { return pendingColor_; }
    int getPendingOpacity() const { return pendingOpacity_; }

protected:
    WidgetReader() = default;

    void readBinaryLayoutParameter(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                                   const BinaryLayoutNode& node);

    wren::Vec2 pendingSizePercent_;
    wren::Vec2 pendingPositionPercent_;
    wren::Size pendingSize_;
    wren::Color3B pendingColor_ = wren::Color3B::WHITE;
    int pendingOpacity_ = 255;
    wren::Vec2 pendingPosition_;
    bool pendingAdaptScreen_ = false;
    wren::Vec2 pendingAnchorPoint_;
};

// The name and value of a binary option node, compared by text.
bool isKey(const char* key, const char* name);

// A reader class's single instance (made on first use, kept for the process), its
// object-factory creator and its registration under its class name.
#define WRENKIT_DEFINE_READER(CLASS)                                                              \
    CLASS* CLASS::getInstance() {                                                                 \
        static CLASS* instance = new CLASS();                                                     \
        return instance;                                                                          \
    }                                                                                             \
    wren::Ref* CLASS::createInstance() { return getInstance(); }                                  \
    namespace {                                                                                   \
    const wren::ObjectFactory::TypeEntry s_##CLASS##Registration(#CLASS, &CLASS::createInstance); \
    }

}  // namespace wrenkit
