/*
 * Declares a layer that receives input and two drawable kinds built on it, one flat and one with a
 * gradient. Input reaches subclasses through virtual handlers, which are called only while the
 * matching switch is on. LayerColor holds the corner data and the draw command; LayerGradient adds
 * an end colour, two opacities and a direction, and overrides updateColor to mix them. Changes to
 * colour or size refresh the stored corners, which are read when the queued command runs.
 */
#pragma once

#include <vector>

#include "wren/base/EventKeyboard.h"
#include "wren/math/Color.h"
#include "wren/math/Vec3.h"
#include "wren/nodes/BlendProtocol.h"
#include "wren/nodes/Node.h"
#include "wren/renderer/CustomCommand.h"

namespace wren {

// Used here only through pointers and references, so their headers are needed just in the
// implementation.
class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class Touch;

// A window-sized node that can take touches, keys and acceleration through
// listeners it registers on its own behalf, calling its own overridable handlers.
class Layer : public Node {
public:
    // Touch modes.
    enum { TOUCHES_ALL_AT_ONCE = 0, TOUCHES_ONE_BY_ONE = 1 };

    static Layer* create();

    ~Layer() override = default;

    std::string getDescription() const override;
    bool init() override;

    // Called in one-by-one mode, with a single touch per call.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Called in all-at-once mode, the default, with the touches of an event together.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void onAcceleration(Acceleration* acc, Event* event);

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setTouchMode(int32_t mode);
    virtual int32_t getTouchMode() const { return touchMode_; }
    // Matters only in one-by-one mode. When touch is on, a change replaces the registered
    // listener, so do not hold on to the pointer from getTouchListener.
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return swallowsTouches_; }
    virtual bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    virtual void setAccelerometerEnabled(bool enabled);
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeyboardEnabled() const { return keyboardEnabled_; }
    virtual void setKeyboardEnabled(bool enabled);

    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    // The keypad switch is another name for the keyboard switch: both share one flag and one
    // listener.
    virtual bool isKeypadEnabled() const { return keyboardEnabled_; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

    // The listeners the layer registered; the dispatcher holds them.
    EventListener* getTouchListener() const { return touchListener_; }
    EventListenerKeyboard* getKeyboardListener() const { return keyboardListener_; }
    EventListenerAcceleration* getAccelerationListener() const { return accelerationListener_; }

protected:
    Layer();

    bool touchEnabled_ = false;
    bool accelerometerEnabled_ = false;
    bool keyboardEnabled_ = false;
    // Null while the matching input is off. These are plain pointers that the layer never deletes.
    EventListener* touchListener_ = nullptr;
    EventListenerKeyboard* keyboardListener_ = nullptr;
    EventListenerAcceleration* accelerationListener_ = nullptr;
    int32_t touchMode_ = TOUCHES_ALL_AT_ONCE;
    bool swallowsTouches_ = true;
};

// A layer filled with one colour: four vertices drawn by one custom command.
class LayerColor : public Layer, public BlendProtocol {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    ~LayerColor() override = default;

    std::string getDescription() const override;
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    // Recomputes the corner positions before passing the size on; the colours do not depend on it.
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    // Read when the queued command runs, so a change made after draw still affects that frame.
    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }

    // Corners in node space and their colours, in the order (0, 0), (w, 0), (0, h), (w, h).
    const Vec2* getSquareVertices() const { return squareVertices_; }
    const Color4F* getSquareColors() const { return squareColors_; }

protected:
    LayerColor() = default;

    // Must be called after any direct write to the displayed colour or opacity, since drawing
    // reads only squareColors_.
    void updateColor() override;
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 squareVertices_[4];
    Color4F squareColors_[4];
    // Queued by address, so the layer must stay alive until the renderer has run it.
    CustomCommand customCommand_;
    // Corners after the model-view transform, rewritten by each draw call; squareVertices_ keeps
    // the untransformed ones.
    Vec3 noMVPVertices_[4];
};

// A coloured layer whose corners blend from the start colour (the node's own
// colour) to an end colour along a direction vector.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& v);

    ~LayerGradient() override = default;

    std::string getDescription() const override;
    bool init() override;
    // Further overloads beside the inherited ones. Declaring them hides the base class's versions,
    // which the using declaration below brings back.
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& v);
    using LayerColor::initWithColor;

    void setStartColor(const Color3B& color) { setColor(color); }
    // The colour set on the node itself; the corners are mixed from the displayed colour, which is
    // a separate field.
    const Color3B& getStartColor() const { return realColor_; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return endColor_; }
    // The start colour's own alpha, without the node's opacity, which is multiplied in only when
    // the corners are mixed.
    uint8_t getStartOpacity() const { return startOpacity_; }
    uint8_t getEndOpacity() const { return endOpacity_; }
    // Only the direction counts, as the length is divided out: (0, -5) looks the same as (0, -1).
    // A zero vector gives a flat fill.
    void setVector(const Vec2& alongVector);
    const Vec2& getVector() const { return alongVector_; }
    bool isCompressedInterpolation() const { return compressedInterpolation_; }

protected:
    LayerGradient() = default;

    void updateColor() override;

    Color3B endColor_;
    // Kept apart from the node's opacity so that fading the layer preserves the ratio between the
    // two ends.
    uint8_t startOpacity_ = 255;
    uint8_t endOpacity_ = 255;
    Vec2 alongVector_{0, -1};
    // When true, the direction is stretched so that the extreme corners get the pure start and end
    // colours. When false, (0, -1) gives weights of about 0.15 and 0.85, so neither colour is
    // reached in full.
    bool compressedInterpolation_ = true;
};

}  // namespace wren
