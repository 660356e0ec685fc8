#pragma once

#include <string>

#include "wren/ui/Widget.h"

namespace wren::ui {

// An image cut to a percentage of its length, growing from the left or from the
// right edge. A plain image is cut, not squeezed; a scale-9 one is stretched to the
// filled length.
class LoadingBar : public Widget {
public:
    enum class Direction : int32_t { LEFT = 0, RIGHT = 1 };

    static LoadingBar* create();
    static Ref* createInstance();

    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    // An empty name keeps the current image.
    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    // Values outside 0 to 100 are ignored, and so is any value while the bar has no
    // length (no image yet).
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override { return barRenderer_; }
    Size getVirtualRendererSize() const override { return barRendererTextureSize_; }
    std::string getDescription() const override;
    bool init() override;

protected:
    LoadingBar() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void barRendererScaleChangedWithSize();
    void setScale9Scale();
    // A plain bar growing from the right shows its image mirrored.
    void setFlippedBar(bool flipped);

    Direction direction_ = Direction::LEFT;
    float percent_ = 100.0f;
    float totalLength_ = 0.0f;
    Node* barRenderer_ = nullptr;
    TextureResType renderBarTexType_ = TextureResType::LOCAL;
    Size barRendererTextureSize_;
    bool scale9Enabled_ = false;
    bool prevIgnoreSize_ = true;
    Rect capInsets_;
    std::string textureFile_;
    bool barRendererAdaptDirty_ = true;
};

}  // namespace wren::ui
