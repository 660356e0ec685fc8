/*
 * Declares a widget that holds a whole percent and the nodes that show it: a bar, a progress bar,
 * and a ball with one sprite per press state. Images are set through the load methods, each
 * keeping a file name and a resource type. Changes can be reported to a target with a member
 * selector and to a std::function; the two are stored apart, so setting one does not displace the
 * other.
 */
#pragma once

#include <functional>
#include <string>

#include "wren/ui/Widget.h"

namespace wren {

// Only pointers to Sprite appear in this header, so the declaration is enough and includers need
// not pull in the sprite header.
class Sprite;

namespace ui {

// A horizontal bar with a progress image growing from its left end and a ball that
// is dragged; the value is a whole percent from 0 to 100. Only the ball can be
// grabbed.
class Slider : public Widget {
public:
    enum class EventType : int32_t { PERCENT_CHANGED = 0 };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;
    using SEL_SlidPercentChangedEvent = void (Ref::*)(Ref*, EventType);

    static Slider* create();
    // Returning Ref* gives the widgets one common signature for this function, so pointers to it
    // can be kept side by side.
    static Ref* createInstance();

    // Each: an empty name keeps the current image.
    void loadBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // One resource type applies to all three names. Images that come from different kinds of
    // source have to go through the single-image loaders below.
    void loadBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType texType = TextureResType::LOCAL);
    void loadBallTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadBallTexturePressed(const std::string& pressed, TextureResType texType = TextureResType::LOCAL);
    void loadBallTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    // Kept while scale-9 is off, applied when it is on.
    void setCapInsetsBarRenderer(const Rect& capInsets);
    void setCapInsetsProgressBarRenderer(const Rect& capInsets);

    // Clamped into 0 to 100.
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    void addEventListenerSlider(Ref* target, SEL_SlidPercentChangedEvent selector);
    // Holds one callback: a second call replaces the first, and an empty function clears it.
    void addEventListener(const ccSliderCallback& callback) { eventCallback_ = callback; }

    bool hitTest(const Vec2& worldPoint) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    // The bar stands for the whole slider here, not the progress image or the ball.
    Node* getVirtualRenderer() override { return barRenderer_; }
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override;
    bool init() override;

    Node* getBarRenderer() const { return barRenderer_; }
    Node* getProgressBarRenderer() const { return progressBarRenderer_; }
    Node* getSlidBallRenderer() const { return slidBallRenderer_; }

protected:
    Slider();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // The percent under a point of the slider's own space.
    int getPercentWithBallPos(float px) const;
    void percentChangedEvent();
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();

    // Null from construction until a renderer is assigned, and the getters above hand it out
    // unchecked.
    Node* barRenderer_ = nullptr;
    Node* progressBarRenderer_ = nullptr;
    Size progressBarTextureSize_;
    Sprite* slidBallNormalRenderer_ = nullptr;
    Sprite* slidBallPressedRenderer_ = nullptr;
    Sprite* slidBallDisabledRenderer_ = nullptr;
    Node* slidBallRenderer_ = nullptr;
    // Zero until it is set. A position divided by a zero length gives infinity or NaN, which must
    // not be converted to the int percent.
    float barLength_ = 0.0f;
    // An int, so ball positions less than one percent apart can give the same value.
    int percent_ = 0;
    bool scale9Enabled_ = false;
    bool prevIgnoreSize_ = true;
    // A name alone does not say what kind of source the image comes from, so each one belongs with
    // its resource type further down and the two must change together.
    std::string textureFile_;
    std::string progressBarTextureFile_;
    std::string slidBallNormalTextureFile_;
    std::string slidBallPressedTextureFile_;
    std::string slidBallDisabledTextureFile_;
    Rect capInsetsBarRenderer_;
    Rect capInsetsProgressBarRenderer_;
    Ref* sliderEventListener_ = nullptr;
    SEL_SlidPercentChangedEvent sliderEventSelector_ = nullptr;
    ccSliderCallback eventCallback_;
    TextureResType barTexType_ = TextureResType::LOCAL;
    TextureResType progressBarTexType_ = TextureResType::LOCAL;
    TextureResType ballNTexType_ = TextureResType::LOCAL;
    TextureResType ballPTexType_ = TextureResType::LOCAL;
    TextureResType ballDTexType_ = TextureResType::LOCAL;
    // Both flags start true, so the bars count as not yet fitted before any size change has
    // happened.
    bool barRendererAdaptDirty_ = true;
    bool progressBarRendererDirty_ = true;
};

}  // namespace ui
}  // namespace wren
