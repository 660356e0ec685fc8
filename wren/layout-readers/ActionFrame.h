#pragma once

#include <cstdint>
#include <vector>

#include "wren/base/Ref.h"
#include "wren/math/Color.h"
#include "wren/math/Vec2.h"

namespace wren {
class ActionInterval;
}

namespace wrenkit {

// Frames from one index to another. Files may put indices anywhere in the int range,
// so the difference is taken in 64 bits.
inline int64_t framesBetween(int from, int to) { return int64_t{to} - int64_t{from}; }

// One key frame of a layout timeline: its frame index, its easing and, in each kind,
// the value the widget reaches at that frame.
class ActionFrame : public wren::Ref {
public:
    // The kinds, also the index of each kind's frame list in an action node.
    enum Kind { kMove = 0, kScale, kRotation, kFade, kTint, kKindCount };

    ~ActionFrame() override = default;

    void setFrameIndex(int index) { frameIndex_ = index; }
    int getFrameIndex() const { return frameIndex_; }
    void setEasingType(int type) { easingType_ = type; }
    int getEasingType() const { return easingType_; }
    const std::vector<float>& getEasingParameter() const { return easingParameter_; }
    virtual Kind getKind() const = 0;

    // The eased action that brings a widget to this frame's value in `duration`
    // seconds; autoreleased, or null.
    virtual wren::ActionInterval* getAction(float duration);
    // The same, knowing the frame it starts from (only rotation uses it).
    virtual wren::ActionInterval* getAction(float duration, ActionFrame* source);
    virtual void setEasingParameter(const std::vector<float>& parameter);
    // `action` wrapped in the ease of the easing type (the type numbers of the layout
    // editor); null stays null.
    virtual wren::ActionInterval* getEasingAction(wren::ActionInterval* action);

protected:
    ActionFrame() = default;

    int frameIndex_ = 0;
    int easingType_ = 0;
    std::vector<float> easingParameter_;
};

class ActionMoveFrame : public ActionFrame {
public:
    static ActionMoveFrame* create();
    Kind getKind() const override { return kMove; }
    void setPosition(const wren::Vec2& position) { position_ = position; }
    const wren::Vec2& getPosition() const { return position_; }
    wren::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    wren::Vec2 position_;
};

class ActionScaleFrame : public ActionFrame {
public:
    static ActionScaleFrame* create();
    Kind getKind() const override { return kScale; }
    void setScaleX(float scale) { scaleX_ = scale; }
    float getScaleX() const { return scaleX_; }
    void setScaleY(float scale) { scaleY_ = scale; }
    float getScaleY() const { return scaleY_; }
    wren::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
};

class ActionRotationFrame : public ActionFrame {
public:
    static ActionRotationFrame* create();
    Kind getKind() const override { return kRotation; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    wren::ActionInterval* getAction(float duration) override;
    // From a rotation frame: turns by the difference instead of to an angle.
    wren::ActionInterval* getAction(float duration, ActionFrame* source) override;

private:
    float rotation_ = 0.0f;
};

class ActionFadeFrame : public ActionFrame {
public:
    static ActionFadeFrame* create();
    Kind getKind() const override { return kFade; }
    void setOpacity(int opacity) { opacity_ = float(opacity); }
    int getOpacity() const { return int(opacity_); }
    wren::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float opacity_ = 255.0f;
};

class ActionTintFrame : public ActionFrame {
public:
    static ActionTintFrame* create();
    Kind getKind() const override { return kTint; }
    void setColor(const wren::Color3B& color) { color_ = color; }
    const wren::Color3B& getColor() const { return color_; }
    wren::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    wren::Color3B color_ = wren::Color3B::WHITE;
};

}  // namespace wrenkit
