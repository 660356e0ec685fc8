#pragma once

#include <rapidjson/fwd.h>

#include <map>
#include <string>

#include "wren/base/Ref.h"

namespace wren::ui {
class Widget;
}

namespace wrenkit {

class WidgetReaderProtocol;

// Turns a layout file (JSON in two generations, or the binary form) into the widget
// tree of a screen. One per process.
class GUIReader : public wren::Ref {
public:
    // What a widget class without a reader of its own does with its "customProperty":
    // a member of the registered target, given (class name, widget, parsed document).
    using CustomCallback = void (wren::Ref::*)(const std::string&, wren::Ref*, const rapidjson::Value&);

    // Made on first use, registering the widget classes and their readers.
    static GUIReader* getInstance();

    // The root widget (autoreleased) or null. Each call reads the file again.
    wren::ui::Widget* createWidgetFromJsonFile(const char* fileName);
    wren::ui::Widget* createWidgetFromBinaryFile(const char* fileName);

    // a.b.c.d as a*1000 + b*100 + c*10 + d; 0 for a text shorter than 7 characters.
    int getVersionInteger(const char* text) const;
    // The current name of a class renamed since ("Panel" is "Layout" ...).
    static std::string mapLegacyClassName(const std::string& className);
    // A new widget of the (mapped) class, or null.
    wren::ui::Widget* createWidgetByClassName(const std::string& className) const;
    static std::string getReaderNameForClass(const std::string& className);
    WidgetReaderProtocol* createReaderByName(const std::string& readerName) const;
    // The reader of the widget's class, or of its first listed base.
    static std::string getReaderNameForWidget(wren::ui::Widget* widget);

    const std::map<std::string, wren::Ref*>& getCustomTargets() const { return customTargets_; }
    const std::map<std::string, CustomCallback>& getCustomCallbacks() const { return customCallbacks_; }

    // The folder of the layout being read (ending with "/"), which local resources of
    // the layout are found in.
    const std::string& getFilePath() const { return filePath_; }
    void setFilePath(const std::string& folder) { filePath_ = folder; }

private:
    GUIReader();

    std::string filePath_;
    std::map<std::string, wren::Ref*> customTargets_;
    std::map<std::string, CustomCallback> customCallbacks_;
};

}  // namespace wrenkit
