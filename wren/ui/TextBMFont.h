#pragma once

#include <string>

#include "wren/ui/Widget.h"

namespace wren {

class Label;

namespace ui {

// A text in a bitmap font described by a font description file. A text set before
// the font waits for it.
class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    static Ref* createInstance();

    // An empty name keeps the current font.
    void setFntFile(const std::string& fileName);
    void setString(const std::string& value);
    const std::string& getString() const { return text_; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override;

protected:
    TextBMFont() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Label* renderer_ = nullptr;
    bool fontFileSet_ = false;
    std::string fontFile_;
    std::string text_;
    bool rendererDirty_ = true;
};

}  // namespace ui
}  // namespace wren
