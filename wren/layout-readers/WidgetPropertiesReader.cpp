/*
 * Turns a parsed layout, JSON or binary, into a tree of widgets. Both forms follow the same path:
 * make a widget from its class name, apply its options, then build the children recursively and
 * hand them to attachChild, which needs the parent's options already in place. A reader found
 * under the class name gets the options alone; otherwise the reader for the widget's own kind is
 * tried, and custom property text goes to a callback registered with GUIReader. The root is fitted
 * to the design size, and the finished tree is passed to ActionManagerEx with the animation data.
 */
#include "wren/layout-readers/WidgetPropertiesReader.h"

#include <rapidjson/document.h>

#include <cstring>

#include "wren/layout-readers/ActionManagerEx.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/layout-readers/WidgetReader.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/PageView.h"
#include "wren/ui/Widget.h"

namespace wrenkit {

using wren::ui::Widget;

// Does nothing for a null root, so a failed build can be passed straight in, nor for a root that
// is not a Layout. A root with a size of its own keeps it: in a 960 x 640 design, 0 x 0 becomes
// 960 x 640, while 100 x 0 stays as it is.
void WidgetPropertiesReader::fitRootToDesign(Widget* root, float designWidth, float designHeight) {
    if (!root || !dynamic_cast<wren::ui::Layout*>(root)) return;
    if (root->getContentSize().equals(wren::Size(0, 0))) root->setContentSize(wren::Size(designWidth, designHeight));
}

// The reader comes back autoreleased, so a caller that needs it beyond the current pool has to
// retain it.
WidgetPropertiesReader0300* WidgetPropertiesReader0300::create() {
    auto* reader = new WidgetPropertiesReader0300();
    reader->autorelease();
    return reader;
}

// The page view and list view tests come first because a parent that also passes the Layout test
// would otherwise take the child through plain addChild.
void WidgetPropertiesReader0300::attachChild(Widget* parent, Widget* child) {
    if (auto* pages = dynamic_cast<wren::ui::PageView*>(parent)) {
        // A page view holds panels only; anything else joins it as a plain child.
        if (auto* page = dynamic_cast<wren::ui::Layout*>(child)) {
            pages->addPage(page);
            return;
        }
    } else if (auto* list = dynamic_cast<wren::ui::ListView*>(parent)) {
        list->pushBackItem(child);
        return;
    }
    if (dynamic_cast<wren::ui::Layout*>(parent)) {
        parent->addChild(child);
        return;
    }
    // From here on the parent is no panel, and the child is moved by the parent's anchor before it
    // joins. In percent mode the fractions are added: anchor (0.5, 0.5) and percent (0.1, -0.2)
    // give (0.6, 0.3).
    const wren::Vec2 anchor = parent->getAnchorPoint();
    if (child->getPositionType() == Widget::PositionType::PERCENT) {
        const wren::Vec2 percent = child->getPositionPercent();
        child->setPositionPercent(wren::Vec2(percent.x + anchor.x, percent.y + anchor.y));
    }
    // The position in points is shifted in either mode: with the anchor at (50, 20) points, a
    // child at (10, -5) lands at (60, 15). The shift is written into the child, so attaching the
    // same child twice would move it twice.
    const wren::Vec2 shift = parent->getAnchorPointInPoints();
    const wren::Vec2 position = child->getPosition();
    child->setPosition(wren::Vec2(position.x + shift.x, position.y + shift.y));
    parent->addChild(child);
}

// ---- JSON ------------------------------------------------------------------------

Widget* WidgetPropertiesReader0300::buildFromJson(const rapidjson::Value& document, const std::string& fileFolder,
                                                  const char* fileName) {
    fileFolder_ = fileFolder;
    JsonHelper* json = JsonHelper::getInstance();
    const float designWidth = json->getFloatValue(document, "designWidth");
    const float designHeight = json->getFloatValue(document, "designHeight");
    Widget* root = widgetFromJson(json->getSubDictionary(document, "widgetTree"));
    if (!root) return nullptr;
    fitRootToDesign(root, designWidth, designHeight);
    // Comes last because it takes the finished root. A failed tree has returned by now, so no
    // animation is set up for it.
    ActionManagerEx::getInstance()->initWithDictionary(fileName, json->getSubDictionary(document, "animation"), root);
    return root;
}

// Returns null when classname is missing or GUIReader can make no widget for it; the calling loop
// then skips that node and goes on with its siblings.
Widget* WidgetPropertiesReader0300::widgetFromJson(const rapidjson::Value& node) {
    JsonHelper* json = JsonHelper::getInstance();
    GUIReader* gui = GUIReader::getInstance();
    const char* className = json->getStringValue(node, "classname");
    if (!className) return nullptr;
    Widget* widget = gui->createWidgetByClassName(className);
    // A node that names no widget takes its subtree with it.
    if (!widget) return nullptr;
    const rapidjson::Value& options = json->getSubDictionary(node, "options");
    if (WidgetReaderProtocol* reader = gui->createReaderByName(GUIReader::getReaderNameForClass(className))) {
        applyJsonOptions(reader, widget, options);
    } else {
        // Falls back on the reader chosen from the widget itself when the class name has none. If
        // this finds nothing either, the options are not applied, but the custom properties still
        // are.
        if (WidgetReaderProtocol* own = gui->createReaderByName(GUIReader::getReaderNameForWidget(widget))) {
            applyJsonOptions(own, widget, options);
        }
        // The default text keeps strlen from meeting a null pointer. A registered callback
        // therefore runs even when the node has no customProperty, unlike in the binary path.
        applyCustomPropertyText(className, widget, json->getStringValue(options, "customProperty", ""));
    }

    // Children come after the options because attachChild reads this widget's anchor point. Each
    // child has had its own options applied by then, so the position being shifted is the one from
    // the layout.
    const int count = json->getArrayCount(node, "children");
    for (int i = 0; i < count; ++i) {
        Widget* child = widgetFromJson(json->getDictionaryFromArray(node, "children", i));
        if (child) attachChild(widget, child);
    }
    return widget;
}

// Both branches of widgetFromJson go through this virtual call, so a subclass can change how
// options are applied in one place.
void WidgetPropertiesReader0300::applyJsonOptions(WidgetReaderProtocol* reader, Widget* widget,
                                                  const rapidjson::Value& options) {
    reader->readJsonOptions(widget, options);
}

// The parsed document lives only for this call, so a callback must copy what it wants to keep
// rather than hold a reference to the values.
void WidgetPropertiesReader0300::applyCustomPropertyText(const std::string& className, Widget* widget,
                                                         const char* text) {
    rapidjson::Document properties;
    parseJsonDocument(properties, text, std::strlen(text));
    applyCustomProperties(className, widget, properties);
}

void WidgetPropertiesReader0300::applyCustomProperties(const std::string& className, Widget* widget,
                                                       const rapidjson::Value& properties) {
    GUIReader* gui = GUIReader::getInstance();
    const auto& targets = gui->getCustomTargets();
    const auto& callbacks = gui->getCustomCallbacks();
    const auto target = targets.find(className);
    const auto callback = callbacks.find(className);
    // Target and callback must both be registered under this class name and be non-null; if either
    // is absent, the properties are dropped silently.
    if (target == targets.end() || callback == callbacks.end() || !target->second || !callback->second) return;
    (target->second->*(callback->second))(className, widget, properties);
}

// ---- binary ----------------------------------------------------------------------

Widget* WidgetPropertiesReader0300::buildFromBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* root,
                                                    const char* fileName) {
    // Keys are handled in file order. The textures have to precede widgetTree for their frames to
    // be registered while widgets are built, and so do designWidth and designHeight, since the
    // root is fitted with the values read so far.
    float designWidth = 0.0f;
    float designHeight = 0.0f;
    Widget* widget = nullptr;
    const BinaryLayoutNode* children = root->getChildArray(loader);
    for (int i = 0; i < root->getChildCount(); ++i) {
        const BinaryLayoutNode& child = children[i];
        const char* key = child.getName(loader);
        if (isKey(key, "textures")) {
            const BinaryLayoutNode* sheets = child.getChildArray(loader);
            for (int s = 0; s < child.getChildCount(); ++s) {
                // As written: the sheets of a binary layout are not relative to it.
                const std::string sheet = wren::FileUtils::getInstance()->checkedDataFilePath(
                    sheets[s].getValue(loader), "layout sprite sheet");
                if (!sheet.empty()) wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
            }
        } else if (isKey(key, "designWidth")) {
            designWidth = WidgetReader::textToFloat(child.getValue(loader));
        } else if (isKey(key, "designHeight")) {
            designHeight = WidgetReader::textToFloat(child.getValue(loader));
        } else if (isKey(key, "widgetTree") && child.getType(loader) == kBinaryObject) {
            widget = widgetFromBinary(loader, &child);
            fitRootToDesign(widget, designWidth, designHeight);
        }
    }
    if (!widget) return nullptr;
    // A second pass, because the animation node may stand before widgetTree and needs the finished
    // widget. Only the first animation node is used.
    for (int i = 0; i < root->getChildCount(); ++i) {
        if (!isKey(children[i].getName(loader), "animation")) continue;
        ActionManagerEx::getInstance()->initWithBinary(fileName, widget, loader, &children[i]);
        break;
    }
    return widget;
}

// Collects the node's parts first and uses them after the loop, so classname, options and children
// may come in any order. If options or children occur more than once, the last one counts.
Widget* WidgetPropertiesReader0300::widgetFromBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node) {
    GUIReader* gui = GUIReader::getInstance();
    std::string className;
    Widget* widget = nullptr;
    const BinaryLayoutNode* options = nullptr;
    const BinaryLayoutNode* childList = nullptr;
    const BinaryLayoutNode* children = node->getChildArray(loader);
    for (int i = 0; i < node->getChildCount(); ++i) {
        const char* key = children[i].getName(loader);
        if (isKey(key, "classname")) {
            const char* value = children[i].getValue(loader);
            // An empty class name makes no widget, so the node ends as null and its parent leaves
            // it out.
            if (value[0]) {
                className = value;
                widget = gui->createWidgetByClassName(className);
            }
        } else if (isKey(key, "options")) {
            options = &children[i];
        } else if (isKey(key, "children")) {
            childList = &children[i];
        }
    }
    if (!widget) return nullptr;

    if (WidgetReaderProtocol* reader = gui->createReaderByName(GUIReader::getReaderNameForClass(className))) {
        if (options) applyBinaryOptions(reader, widget, loader, options);
    } else {
        if (WidgetReaderProtocol* own = gui->createReaderByName(GUIReader::getReaderNameForWidget(widget))) {
            if (options) applyBinaryOptions(own, widget, loader, options);
        }
        const BinaryLayoutNode* properties = options ? options->getChildArray(loader) : nullptr;
        // The options test must come first in the condition, as properties is null without
        // options. Only the first customProperty counts, and without one no callback runs.
        for (int i = 0; options && i < options->getChildCount(); ++i) {
            if (!isKey(properties[i].getName(loader), "customProperty")) continue;
            applyCustomPropertyText(className, widget, properties[i].getValue(loader));
            break;
        }
    }

    // Children that are not held in an array are ignored as a whole; inside the array, an element
    // that is not an object is passed over without stopping the rest.
    if (childList && childList->getType(loader) == kBinaryArray) {
        const BinaryLayoutNode* elements = childList->getChildArray(loader);
        for (int i = 0; i < childList->getChildCount(); ++i) {
            if (elements[i].getType(loader) != kBinaryObject) continue;
            Widget* child = widgetFromBinary(loader, &elements[i]);
            if (child) attachChild(widget, child);
        }
    }
    return widget;
}

// widgetFromBinary calls this only when the node has options, so readers are not handed a null
// node from there.
void WidgetPropertiesReader0300::applyBinaryOptions(WidgetReaderProtocol* reader, Widget* widget,
                                                    const BinaryLayoutLoader* loader, const BinaryLayoutNode* options) {
    reader->readBinaryOptions(widget, loader, options);
}

}  // namespace wrenkit
