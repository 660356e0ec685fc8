#pragma once

#include <rapidjson/fwd.h>

#include <string>

#include "wren/base/Ref.h"

namespace wren::ui {
class Widget;
}

namespace wrenkit {

class BinaryLayoutLoader;
class BinaryLayoutNode;
class WidgetReaderProtocol;

// Builds the widget tree of one layout file of one format generation; lives for one
// load.
class WidgetPropertiesReader : public wren::Ref {
public:
    ~WidgetPropertiesReader() override = default;

    virtual wren::ui::Widget* buildFromJson(const rapidjson::Value& document, const std::string& fileFolder,
                                            const char* fileName) = 0;
    virtual wren::ui::Widget* widgetFromJson(const rapidjson::Value& node) = 0;
    virtual void applyJsonOptions(WidgetReaderProtocol* reader, wren::ui::Widget* widget,
                                  const rapidjson::Value& options) = 0;
    virtual void applyCustomProperties(const std::string& className, wren::ui::Widget* widget,
                                       const rapidjson::Value& properties) = 0;
    virtual wren::ui::Widget* buildFromBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* root,
                                              const char* fileName) = 0;
    virtual wren::ui::Widget* widgetFromBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node) = 0;
    virtual void applyBinaryOptions(WidgetReaderProtocol* reader, wren::ui::Widget* widget,
                                    const BinaryLayoutLoader* loader, const BinaryLayoutNode* options) = 0;

    // Gives a zero-sized root panel the size the layout was designed for.
    static void fitRootToDesign(wren::ui::Widget* root, float designWidth, float designHeight);

protected:
    WidgetPropertiesReader() = default;

    std::string fileFolder_;
};

// The current generation: every widget made by class name, its options applied by the
// reader of its kind; children joined by the parent's kind.
class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    static WidgetPropertiesReader0300* create();

    wren::ui::Widget* buildFromJson(const rapidjson::Value& document, const std::string& fileFolder,
                                    const char* fileName) override;
    wren::ui::Widget* widgetFromJson(const rapidjson::Value& node) override;
    void applyJsonOptions(WidgetReaderProtocol* reader, wren::ui::Widget* widget,
                          const rapidjson::Value& options) override;
    void applyCustomProperties(const std::string& className, wren::ui::Widget* widget,
                               const rapidjson::Value& properties) override;
    wren::ui::Widget* buildFromBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* root,
                                      const char* fileName) override;
    wren::ui::Widget* widgetFromBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node) override;
    void applyBinaryOptions(WidgetReaderProtocol* reader, wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                            const BinaryLayoutNode* options) override;

    // A child joins its parent: a page of a page view, an item of a list view, a child
    // of another panel, or, under a widget that is no panel, a child placed relative to
    // the parent's anchor point.
    static void attachChild(wren::ui::Widget* parent, wren::ui::Widget* child);

protected:
    WidgetPropertiesReader0300() = default;

private:
    void applyCustomPropertyText(const std::string& className, wren::ui::Widget* widget, const char* text);
};

}  // namespace wrenkit
