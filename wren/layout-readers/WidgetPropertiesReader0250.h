#pragma once

#include "wren/layout-readers/WidgetPropertiesReader.h"

namespace wrenkit {

// The old layout generation: a fixed table of widget kinds by their old class names,
// each made directly and given its kind's options by this reader itself.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    static WidgetPropertiesReader0250* create();

    wren::ui::Widget* buildFromJson(const rapidjson::Value& document, const std::string& fileFolder,
                                    const char* fileName) override;
    wren::ui::Widget* widgetFromJson(const rapidjson::Value& node) override;
    void applyJsonOptions(WidgetReaderProtocol*, wren::ui::Widget*, const rapidjson::Value&) override {}
    void applyCustomProperties(const std::string&, wren::ui::Widget*, const rapidjson::Value&) override {}
    wren::ui::Widget* buildFromBinary(const BinaryLayoutLoader*, const BinaryLayoutNode*, const char*) override {
        return nullptr;
    }
    wren::ui::Widget* widgetFromBinary(const BinaryLayoutLoader*, const BinaryLayoutNode*) override { return nullptr; }
    void applyBinaryOptions(WidgetReaderProtocol*, wren::ui::Widget*, const BinaryLayoutLoader*,
                            const BinaryLayoutNode*) override {}

    virtual void setWidgetOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setColorOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setButtonOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setCheckBoxOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setImageViewOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelAtlasOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelBMFontOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLoadingBarOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setSliderOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setTextFieldOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPanelOptions(wren::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setScrollViewOptions(wren::ui::Widget* widget, const rapidjson::Value& options);

    // Old char-map cells are given in pixels: `pixels` divided by the content scale,
    // cut toward zero.
    static int cellInPoints(int pixels, float contentScale);

protected:
    WidgetPropertiesReader0250() = default;

    // An old image key: a sprite-frame name with "useMergedTexture", else a file beside
    // the layout; empty when missing.
    std::string imagePath(const rapidjson::Value& options, const char* key) const;
    int imageType(const rapidjson::Value& options) const;
};

}  // namespace wrenkit
