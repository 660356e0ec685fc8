#pragma once

#include <string>

#include "wren/ui/Widget.h"

namespace wren {

class Label;

namespace ui {

// A push button: one of three images (normal, pressed, disabled) by its state, plain
// or as scale-9 images stretched to its size, with a text title over them. Without a
// pressed image, pressing zooms (or, in scale-9 mode, greys) the normal image.
class Button : public Widget {
public:
    static Button* create();
    static Ref* createInstance();

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    // Each: an empty name keeps the current image. Only the normal image decides the
    // button's size when it is sized by its image.
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    // Kept while scale-9 is off, applied when it is on.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setNormalRendererOpacity(uint8_t opacity);

    // The title, drawn over the images with a black shadow and outline.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const;
    // Kept as a whole number of points.
    void setTitleFontSize(float size);
    int getTitleFontSize() const { return titleFontSize_; }
    // A name that is an existing file is a TrueType font, any other a system font.
    void setTitleFontName(const std::string& fontName);
    const std::string& getTitleFontName() const { return titleFontName_; }
    Label* getTitleRenderer() const { return titleRenderer_; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return normalTextureSize_; }
    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType);

    Node* getNormalRenderer() const { return buttonNormalRenderer_; }
    Node* getPressedRenderer() const { return buttonClickedRenderer_; }
    Node* getDisabledRenderer() const { return buttonDisableRenderer_; }

protected:
    Button();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Fits one state's renderer to the button's size; the normal and pressed states
    // remember the scale for their press feedback.
    void fitRenderer(Node* renderer, const Size& textureSize, float* scaleX, float* scaleY);
    void updateTitleLocation();
    void setFlipped(bool x, bool flipped);

    Node* buttonNormalRenderer_ = nullptr;
    Node* buttonClickedRenderer_ = nullptr;
    Node* buttonDisableRenderer_ = nullptr;
    Label* titleRenderer_ = nullptr;
    std::string normalFileName_;
    std::string clickedFileName_;
    std::string disabledFileName_;
    bool prevIgnoreSize_ = true;
    bool scale9Enabled_ = false;
    Rect capInsetsNormal_;
    Rect capInsetsPressed_;
    Rect capInsetsDisabled_;
    TextureResType normalTexType_ = TextureResType::LOCAL;
    TextureResType pressedTexType_ = TextureResType::LOCAL;
    TextureResType disabledTexType_ = TextureResType::LOCAL;
    Size normalTextureSize_;
    Size pressedTextureSize_;
    Size disabledTextureSize_;
    bool pressedActionEnabled_ = false;
    float normalTextureScaleXInSize_ = 1.0f;
    float normalTextureScaleYInSize_ = 1.0f;
    float pressedTextureScaleXInSize_ = 1.0f;
    float pressedTextureScaleYInSize_ = 1.0f;
    bool normalTextureLoaded_ = false;
    bool pressedTextureLoaded_ = false;
    bool disabledTextureLoaded_ = false;
    bool normalTextureAdaptDirty_ = true;
    bool pressedTextureAdaptDirty_ = true;
    bool disabledTextureAdaptDirty_ = true;
    std::string titleFontName_ = "Thonburi";
    int titleFontSize_ = 10;
    // How the title font was set last: a system font, or a TrueType file.
    enum class FontType { SYSTEM = 0, TTF = 1 } fontType_ = FontType::SYSTEM;
    // The title in that font, a file's or the device's.
    void applyTitleFont(const std::string& fontName, FontType type);
};

}  // namespace ui
}  // namespace wren
