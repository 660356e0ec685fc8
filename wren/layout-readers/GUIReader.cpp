/*
 * Loads a layout file and hands it to the properties reader of its generation, which builds the
 * widget tree. The constructor first fills the object factory with the widget classes and their
 * readers, so that both can later be created by name. Each load stores the layout's folder in
 * filePath_, parses the file, turns its version text into a number and picks the reader by
 * comparing that with kLastOldVersion. The name helpers translate renamed classes and lead from a
 * class or widget to the reader registered for it.
 */
#include "wren/layout-readers/GUIReader.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <cstring>

#include "wren/base/ObjectFactory.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/ButtonReader.h"
#include "wren/layout-readers/CheckBoxReader.h"
#include "wren/layout-readers/ImageViewReader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/layout-readers/LayoutReader.h"
#include "wren/layout-readers/ListViewReader.h"
#include "wren/layout-readers/LoadingBarReader.h"
#include "wren/layout-readers/PageViewReader.h"
#include "wren/layout-readers/ScrollViewReader.h"
#include "wren/layout-readers/SliderReader.h"
#include "wren/layout-readers/TextAtlasReader.h"
#include "wren/layout-readers/TextBMFontReader.h"
#include "wren/layout-readers/TextFieldReader.h"
#include "wren/layout-readers/TextReader.h"
#include "wren/layout-readers/WidgetPropertiesReader.h"
#include "wren/layout-readers/WidgetPropertiesReader0250.h"
#include "wren/layout-readers/WidgetTypes.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/Button.h"
#include "wren/ui/CheckBox.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/PageView.h"
#include "wren/ui/ScrollView.h"
#include "wren/ui/Slider.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextAtlas.h"
#include "wren/ui/TextBMFont.h"
#include "wren/ui/TextField.h"

namespace wrenkit {

using wren::ui::Widget;

namespace {

// The layout generations: above this version number a file is of the current one.
constexpr int kLastOldVersion = 249;

// Keeps the slash, so a file name can be appended directly: "ui/menu/main.json" gives "ui/menu/",
// and "main.json" gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// The object is created once and not deleted, so pointers to it stay valid until the process ends.
GUIReader* GUIReader::getInstance() {
    static GUIReader* instance = new GUIReader();
    return instance;
}

GUIReader::GUIReader() {
    using Entry = wren::ObjectFactory::TypeEntry;
    wren::ObjectFactory* factory = wren::ObjectFactory::getInstance();
    // These strings must match what getReaderNameForWidget and getReaderNameForClass return,
    // because readers are looked up by that text.
    const Entry readers[] = {
        {"ButtonReader", &ButtonReader::createInstance},         {"CheckBoxReader", &CheckBoxReader::createInstance},
        {"SliderReader", &SliderReader::createInstance},         {"ImageViewReader", &ImageViewReader::createInstance},
        {"LoadingBarReader", &LoadingBarReader::createInstance}, {"TextAtlasReader", &TextAtlasReader::createInstance},
        {"TextReader", &TextReader::createInstance},             {"TextBMFontReader", &TextBMFontReader::createInstance},
        {"TextFieldReader", &TextFieldReader::createInstance},   {"LayoutReader", &LayoutReader::createInstance},
        {"PageViewReader", &PageViewReader::createInstance},     {"ScrollViewReader", &ScrollViewReader::createInstance},
        {"ListViewReader", &ListViewReader::createInstance},     {"WidgetReader", &WidgetReader::createInstance},
    };
    for (const Entry& entry : readers) factory->registerType(entry);
    registerWidgetTypes();
}

int GUIReader::getVersionInteger(const char* text) const {
    if (!text || std::strlen(text) < 7) return 0;
    // Up to three "." split off a, b and c; d runs to a further "." or the end. A
    // missing part reads 0.
    long long parts[4] = {0, 0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 4 && p; ++i) {
        // Parsing starts at the part and the next "." is searched from the same place, so an empty
        // part does not shift the later ones.
        parts[i] = textToIntClamped(p);
        p = std::strchr(p, '.');
        if (p) ++p;
    }
    const long long number = parts[0] * 1000 + parts[1] * 100 + parts[2] * 10 + parts[3];
    return int(std::clamp<long long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Names not listed pass through unchanged. No result is itself an old name, so mapping a name
// twice does no harm.
std::string GUIReader::mapLegacyClassName(const std::string& className) {
    if (className == "Panel") return "Layout";
    if (className == "TextArea" || className == "Label") return "Text";
    if (className == "TextButton") return "Button";
    if (className == "LabelAtlas") return "TextAtlas";
    if (className == "LabelBMFont") return "TextBMFont";
    return className;
}

Widget* GUIReader::createWidgetByClassName(const std::string& className) const {
    wren::Ref* object = wren::ObjectFactory::getInstance()->createObject(mapLegacyClassName(className));
    // The cast gives null both for a null object and for one that is not a Widget, so callers need
    // to test the result.
    return dynamic_cast<Widget*>(object);
}

// Maps first, so "Panel" leads to "LayoutReader". Whether such a reader is registered is not
// checked here.
std::string GUIReader::getReaderNameForClass(const std::string& className) {
    return mapLegacyClassName(className) + "Reader";
}

WidgetReaderProtocol* GUIReader::createReaderByName(const std::string& readerName) const {
    wren::Ref* object = wren::ObjectFactory::getInstance()->createObject(readerName);
    return dynamic_cast<WidgetReaderProtocol*>(object);
}

std::string GUIReader::getReaderNameForWidget(Widget* widget) {
    using namespace wren::ui;
    // No widget gives an empty name, unlike an unlisted widget class, which falls back to
    // "WidgetReader".
    if (!widget) return std::string();
    if (dynamic_cast<Button*>(widget)) return "ButtonReader";
    if (dynamic_cast<CheckBox*>(widget)) return "CheckBoxReader";
    if (dynamic_cast<ImageView*>(widget)) return "ImageViewReader";
    // dynamic_cast also succeeds for derived classes, so the order of these tests decides which
    // reader a widget gets when it fits several of them.
    if (dynamic_cast<TextAtlas*>(widget)) return "TextAtlasReader";
    if (dynamic_cast<TextBMFont*>(widget)) return "TextBMFontReader";
    if (dynamic_cast<Text*>(widget)) return "TextReader";
    if (dynamic_cast<LoadingBar*>(widget)) return "LoadingBarReader";
    if (dynamic_cast<Slider*>(widget)) return "SliderReader";
    if (dynamic_cast<TextField*>(widget)) return "TextFieldReader";
    if (dynamic_cast<ListView*>(widget)) return "ListViewReader";
    if (dynamic_cast<PageView*>(widget)) return "PageViewReader";
    if (dynamic_cast<ScrollView*>(widget)) return "ScrollViewReader";
    if (dynamic_cast<Layout*>(widget)) return "LayoutReader";
    return "WidgetReader";
}

Widget* GUIReader::createWidgetFromJsonFile(const char* fileName) {
    const std::string name = fileName ? fileName : "";
    // Set before the build so that getFilePath answers for this layout. The value stays after the
    // call, and a further load replaces it.
    filePath_ = folderOf(name);
    const std::string text = wren::FileUtils::getInstance()->getStringFromFile(name);
    rapidjson::Document document;
    // A missing, empty or broken file reads as a document without a widget tree.
    if (!parseJsonDocument(document, text.data(), text.size())) document.SetNull();

    const char* version = JsonHelper::getInstance()->getStringValue(document, "version");
    WidgetPropertiesReader* reader;
    // A missing or non-string version reads as null and selects the old generation, as does a
    // document that failed to parse.
    if (version && getVersionInteger(version) > kLastOldVersion) {
        reader = WidgetPropertiesReader0300::create();
    } else {
        reader = WidgetPropertiesReader0250::create();
    }
    return reader->buildFromJson(document, filePath_, name.c_str());
}

Widget* GUIReader::createWidgetFromBinaryFile(const char* fileName) {
    const std::string name = fileName ? fileName : "";
    wren::FileUtils* files = wren::FileUtils::getInstance();
    filePath_ = folderOf(files->fullPathForFilename(name));

    ssize_t size = 0;
    unsigned char* bytes = files->getFileData(name, "rb", &size);
    if (!bytes || size <= 0) {
        // Freeing null does nothing, so one exit serves both a failed read and an empty file.
        std::free(bytes);
        return nullptr;
    }
    Widget* root = nullptr;
    {
        // The inner scope destroys the loader before the bytes it was given are freed.
        BinaryLayoutLoader loader;
        if (loader.readBinary(bytes, size_t(size))) {
            const BinaryLayoutNode* top = loader.getRootNode();
            const int type = top->getType(&loader);
            if (type == kBinaryObject || type == kBinaryArray) {
                const char* version = "";
                const BinaryLayoutNode* children = top->getChildArray(&loader);
                for (int i = 0; i < top->getChildCount(); ++i) {
                    // The version is looked up by name among the direct children of the root, and
                    // the first match counts.
                    if (std::strcmp(children[i].getName(&loader), "version") != 0) continue;
                    version = children[i].getValue(&loader);
                    break;
                }
                // The old generation has no binary form.
                if (getVersionInteger(version) > kLastOldVersion) {
                    root = WidgetPropertiesReader0300::create()->buildFromBinary(&loader, top, name.c_str());
                }
            }
        } else {
            wren::log("layout %s: not a valid binary layout", name.c_str());
        }
    }
    // Reached from each outcome after a successful read; the buffer belongs to this method whether
    // or not a tree was built.
    std::free(bytes);
    return root;
}

}  // namespace wrenkit
