#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <string>

#include "wren/ui/Widget.h"

namespace wren::ui {

class UIWRTextField;

// The widget the player types into. A touch on it opens the keyboard (and clears the
// placeholder for good); a touch that reaches it but misses closes the keyboard. What
// the keyboard did reaches the listeners one frame later, as attach, detach, insert
// and delete events, in that order.
class TextField : public Widget {
public:
    enum class EventType : int32_t { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };
    using SEL_TextFieldEvent = void (Ref::*)(Ref*, EventType);
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

    static TextField* create();
    static Ref* createInstance();

    // The typed text. With a maximum length the text keeps only whole characters
    // within that many bytes.
    void setText(const std::string& text);
    const std::string& getText() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const;
    // A name that is an existing file is a TrueType font, any other a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(int size);
    int getFontSize() const { return fontSize_; }
    void setTouchSize(const Size& size);
    Size getTouchSize() const { return Size(touchWidth_, touchHeight_); }
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const;
    void setMaxLength(int length);
    int getMaxLength() const;
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const;
    void setPasswordStyleText(const char* styleText);
    const std::string& getPasswordStyleText() const { return passwordStyleText_; }
    // Makes (or stops) the next frame report an attach.
    void setAttachWithIME(bool attach);

    void addTargetEventListener(Ref* target, SEL_TextFieldEvent selector);
    // Called the frame after typing went past the maximum length and was left out (in
    // part or whole), so that the screen can say why; after the insert event.
    using InputRefusedCallback = std::function<void(TextField*)>;
    void setInputRefusedCallback(InputRefusedCallback callback) { inputRefused_ = std::move(callback); }

    UIWRTextField* getRenderer() const { return renderer_; }

    // A tap anywhere on the box the field was given (its layout's size) reaches it, also
    // where its box, which follows its text, does not stand.
    bool hitTest(const Vec2& worldPoint) override;
    void setContentSize(const Size& size) override;
    const Size& getLaidOutSize() const { return laidOutSize_; }
    bool onTouchBegan(Touch* touch, Event* event) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    void setColor(const Color3B& color) override;
    void update(float delta) override;
    void onEnter() override;
    std::string getDescription() const override;
    bool init() override;

protected:
    TextField() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    virtual void touchMissed();

    void fitRendererToSize();
    // After a change of the renderer's natural size.
    void rendererResized();
    // Reports one event; false when the field no longer runs afterwards.
    bool sendEvent(EventType type);

    UIWRTextField* renderer_ = nullptr;
    float touchWidth_ = 0.0f;
    float touchHeight_ = 0.0f;
    bool touchAreaEnabled_ = false;
    // The size the field was given, other than its text's.
    Size laidOutSize_;
    Ref* eventTarget_ = nullptr;
    SEL_TextFieldEvent eventSelector_ = nullptr;
    ccTextFieldCallback eventFunction_;
    InputRefusedCallback inputRefused_;
    std::string passwordStyleText_;
    bool rendererDirty_ = true;
    std::string fontName_ = "Thonburi";
    int fontSize_ = 10;
    bool fontIsTTF_ = false;
};

}  // namespace wren::ui
