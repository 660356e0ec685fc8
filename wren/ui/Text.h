#pragma once

#include <string>

#include "wren/math/Color.h"
#include "wren/platform/FontDefinition.h"
#include "wren/ui/Widget.h"

namespace wren {

class Label;

namespace ui {

// One piece of text in a system font or a TrueType font file, through a label it
// owns. Sized by its text by default; given a fixed box, the text wraps inside it and
// is scaled to fill it exactly. It can zoom its text a little while pressed.
class Text : public Widget {
public:
    enum class Type : int32_t { SYSTEM = 0, TTF = 1 };

    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, int fontSize);
    static Ref* createInstance();

    void setString(const std::string& text);
    const std::string& getString() const;
    // A name that is an existing file is a TrueType font, any other a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(int size);
    int getFontSize() const { return fontSize_; }
    Type getType() const { return type_; }
    // The box the text wraps in, in whole points.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTouchScaleChangeEnabled(bool enabled) { touchScaleChangeEnabled_ = enabled; }
    bool isTouchScaleChangeEnabled() const { return touchScaleChangeEnabled_; }
    void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = -1);

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& textContent, const std::string& fontName, int fontSize);

protected:
    Text() = default;

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override {}
    void onSizeChanged() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void labelScaleChangedWithSize();
    // The widget takes the label's size (when sized by its text) and refits it.
    void labelChanged();

    bool touchScaleChangeEnabled_ = false;
    float normalScaleValueX_ = 1.0f;
    float normalScaleValueY_ = 1.0f;
    std::string fontName_ = "Thonburi";
    int fontSize_ = 10;
    float onSelectedScaleOffset_ = 0.5f;
    Label* labelRenderer_ = nullptr;
    bool labelRendererAdaptDirty_ = true;
    Type type_ = Type::SYSTEM;
};

}  // namespace ui
}  // namespace wren
