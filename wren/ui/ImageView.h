#pragma once

#include <string>

#include "wren/ui/Widget.h"

namespace wren::ui {

// Shows one image, from a file or a sprite-frame name (a frame of a registered sheet
// is loaded on first use), as a plain sprite or as a scale-9 sprite that keeps its
// corners when stretched.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    // For the class registry of the layout reader.
    static Ref* createInstance();

    // An empty name keeps the current image.
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // The name last loaded; empty before any.
    const std::string& getTextureFile() const { return textureFile_; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    // Kept while scale-9 is off, applied when it is on.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override { return imageRenderer_; }
    Size getVirtualRendererSize() const override { return imageTextureSize_; }
    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureResType texType);

protected:
    ImageView() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void imageTextureScaleChangedWithSize();

    bool scale9Enabled_ = false;
    bool prevIgnoreSize_ = true;
    Rect capInsets_;
    Node* imageRenderer_ = nullptr;
    std::string textureFile_;
    TextureResType imageTexType_ = TextureResType::LOCAL;
    Size imageTextureSize_;
    bool imageRendererAdaptDirty_ = true;
};

}  // namespace wren::ui
