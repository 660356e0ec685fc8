/*
 * Connects input listeners to a layer's virtual handlers, and draws layers filled with a flat
 * colour or a gradient. Each input switch creates a listener whose callbacks call back into the
 * layer, and removes it again when turned off. For the coloured layers, setContentSize and
 * updateColor keep four corner positions and colours up to date; draw queues a command and
 * transforms the corners, and onDraw later hands both arrays to GL. The gradient changes only how
 * updateColor fills the colours, so it shares the rest of the drawing path.
 */
#include "wren/nodes/Layer.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventListenerAcceleration.h"
#include "wren/base/EventListenerKeyboard.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/math/Vec4.h"
#include "wren/platform/Device.h"
#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"

namespace wren {

// ---- Layer -------------------------------------------------------------------------

Layer::Layer() {
    ignoreAnchorPointForPosition_ = true;
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer* Layer::create() {
    auto* layer = new Layer();
    // A layer that fails to initialise can be deleted directly because it has not yet been given
    // to autorelease. The other create functions here follow the same order.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    // A virtual call: on a LayerColor it runs that class's override and so fills the corner
    // positions too.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const { return formatString("<Layer | Tag = %d>", tag_); }

// The one-by-one listener gets this result back, and the default accepts every touch. Override it
// to be selective.
bool Layer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return true; }
void Layer::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onTouchesMoved(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onTouchesEnded(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void Layer::onAcceleration(Acceleration* /*acc*/, Event* /*event*/) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode /*keyCode*/, Event* /*event*/) {}

// Creates or removes the touch listener. The mode and the swallowing flag are read only while a
// listener is being built, so a later change to either needs a new listener. The callbacks hold a
// bare pointer to the layer and call its virtual handlers, so subclass overrides are reached.
void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!enabled) {
        if (eventDispatcher_) eventDispatcher_->removeEventListener(touchListener_);
        touchListener_ = nullptr;
        return;
    }
    if (touchListener_) return;

    // Any mode other than TOUCHES_ALL_AT_ONCE gets the one-by-one listener, and only that kind is
    // given the swallowing flag.
    if (touchMode_ != TOUCHES_ALL_AT_ONCE) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        if (!listener) return;
        listener->setSwallowTouches(swallowsTouches_);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        touchListener_ = listener;
    } else {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        if (!listener) return;
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        touchListener_ = listener;
    }
    if (eventDispatcher_) eventDispatcher_->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Layer::setTouchMode(int32_t mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    // Switching off and on again rebuilds the listener in the new mode; a lone
    // setTouchEnabled(true) would return early because the flag is already set. While touch is
    // off, the mode is just stored for later.
    if (touchEnabled_) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (swallowsTouches_ == swallowsTouches) return;
    swallowsTouches_ = swallowsTouches;
    if (touchEnabled_) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// Switches the device sensor as well as the listener. The sensor call is not counted per layer, so
// one layer turning it off makes the same device call whatever other layers want.
void Layer::setAccelerometerEnabled(bool enabled) {
    if (enabled == accelerometerEnabled_) return;
    accelerometerEnabled_ = enabled;
    Device::setAccelerometerEnabled(enabled);
    if (eventDispatcher_) eventDispatcher_->removeEventListener(accelerationListener_);
    accelerationListener_ = nullptr;
    if (enabled) {
        accelerationListener_ = EventListenerAcceleration::create(
            [this](Acceleration* acc, Event* event) { onAcceleration(acc, event); });
        if (accelerationListener_ && eventDispatcher_) {
            eventDispatcher_->addEventListenerWithSceneGraphPriority(accelerationListener_, this);
        }
    }
}

void Layer::setAccelerometerInterval(double interval) {
    // The interval is not stored: a call made while the accelerometer is off or the layer is not
    // running has no effect, and must be repeated later.
    if (accelerometerEnabled_ && isRunning()) Device::setAccelerometerInterval(static_cast<float>(interval));
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == keyboardEnabled_) return;
    keyboardEnabled_ = enabled;
    // The old listener leaves the dispatcher before the pointer to it is cleared, since the
    // pointer is what identifies it.
    if (eventDispatcher_) eventDispatcher_->removeEventListener(keyboardListener_);
    keyboardListener_ = nullptr;
    if (enabled) {
        EventListenerKeyboard* listener = EventListenerKeyboard::create();
        if (!listener) return;
        listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
        keyboardListener_ = listener;
        if (eventDispatcher_) eventDispatcher_->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

// ---- LayerColor ----------------------------------------------------------------------

LayerColor* LayerColor::create() {
    auto* layer = new LayerColor();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

std::string LayerColor::getDescription() const { return formatString("<LayerColor | Tag = %d>", tag_); }

bool LayerColor::init() {
    // The default is fully transparent black, so a layer made without a colour shows nothing until
    // it is given an opacity.
    const Size& winSize = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), winSize.width, winSize.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size& winSize = Director::getInstance()->getWinSize();
    return initWithColor(color, winSize.width, winSize.height);
}

// The other initialisers of the coloured layers end up here. The colour fields are written
// directly, without the setters, so updateColor has to be called by hand to carry them into the
// corners.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // updateColor stores colours that are not multiplied by their alpha, so the blending has to do
    // that multiplication.
    blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    displayedColor_ = realColor_ = Color3B(color.r, color.g, color.b);
    displayedOpacity_ = realOpacity_ = color.a;
    // Has to precede setContentSize below, which writes corners 1 to 3 and leaves corner 0 at the
    // origin. Layer::init has already set a window-sized rectangle, which this clears.
    for (Vec2& corner : squareVertices_) corner = Vec2(0, 0);
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgramCache::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    squareVertices_[1] = Vec2(size.width, 0);
    squareVertices_[2] = Vec2(0, size.height);
    squareVertices_[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

// Gives all four corners the displayed colour, scaled from 0..255 to 0..1: a component of 128
// becomes about 0.502.
void LayerColor::updateColor() {
    const Color4F color(displayedColor_.r / 255.0f, displayedColor_.g / 255.0f, displayedColor_.b / 255.0f,
                        displayedOpacity_ / 255.0f);
    for (Color4F& corner : squareColors_) corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    customCommand_.init(globalZOrder_);
    // The callback reads noMVPVertices_, which the loop below fills only after the command is
    // added. This order relies on addCommand queueing the command rather than running it at once.
    customCommand_.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&customCommand_);

    // The corners go to the GPU already transformed, so the program needs no
    // model-view matrix.
    for (int i = 0; i < 4; ++i) {
        Vec4 position;
        modelViewTransform_.transformVector(Vec4(squareVertices_[i].x, squareVertices_[i].y, positionZ_, 1.0f),
                                            &position);
        // Dividing by w here lets three floats per corner suffice. With a purely affine transform
        // w is 1 and nothing changes.
        noMVPVertices_[i] = Vec3(position.x / position.w, position.y / position.w, position.z / position.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // Client-side arrays: no buffer may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Both arrays are read from the layer itself with stride 0, so Vec3 must stay three packed
    // floats and Color4F four.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, noMVPVertices_);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, squareColors_);
    GL::blendFunc(blendFunc_.src, blendFunc_.dst);
    // The strip forms its triangles from corners 0, 1, 2 and 1, 2, 3, which is why the corners are
    // stored row by row and not around the rim.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

// ---- LayerGradient ---------------------------------------------------------------------

LayerGradient* LayerGradient::create() {
    auto* layer = new LayerGradient();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    auto* layer = new LayerGradient();
    if (!layer->initWithColor(start, end)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& v) {
    auto* layer = new LayerGradient();
    if (!layer->initWithColor(start, end, v)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

std::string LayerGradient::getDescription() const { return formatString("<LayerGradient | Tag = %d>", tag_); }

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    // The default direction points down, so the start colour lies along the top edge and the end
    // colour along the bottom.
    return initWithColor(start, end, Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v) {
    // The gradient's own fields must be set before the base initialiser runs, because that calls
    // the virtual updateColor, which reads them.
    endColor_ = Color3B(end.r, end.g, end.b);
    endOpacity_ = end.a;
    startOpacity_ = start.a;
    alongVector_ = v;
    compressedInterpolation_ = true;
    // The start alpha is kept in startOpacity_, and the node's opacity starts at 255. Passing
    // start.a here would apply it twice: 128 would end up as about 64, and the end colour would
    // fade too.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setEndColor(const Color3B& color) {
    endColor_ = color;
    updateColor();
}

void LayerGradient::setVector(const Vec2& alongVector) {
    alongVector_ = alongVector;
    updateColor();
}

void LayerGradient::updateColor() {
    // Fills the corners with the flat colour first. A direction of zero length keeps that fill and
    // leaves before the division by its length.
    LayerColor::updateColor();

    const float h = alongVector_.length();
    if (h == 0.0f) return;

    constexpr float c = 1.4142135f;
    Vec2 u(alongVector_.x / h, alongVector_.y / h);
    // Non-axis directions would not reach the full colours in the corners otherwise.
    if (compressedInterpolation_) {
        // Stretches the direction so that |u.x| + |u.y| equals c. The weights below then span
        // exactly 0 to 1: (0, -1) becomes (0, -1.414), while the unit diagonal (0.707, 0.707)
        // stays as it is.
        const float h2 = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = u * (h2 * c);
    }

    // The node's opacity scales both ends: at 128, a start opacity of 255 gives an alpha of about
    // 0.502, and an end opacity of 0 stays 0.
    const float opacity = displayedOpacity_ / 255.0f;
    const Color4F S(displayedColor_.r / 255.0f, displayedColor_.g / 255.0f, displayedColor_.b / 255.0f,
                    startOpacity_ * opacity / 255.0f);
    const Color4F E(endColor_.r / 255.0f, endColor_.g / 255.0f, endColor_.b / 255.0f,
                    endOpacity_ * opacity / 255.0f);

    // A weight of 1 gives the start colour and 0 the end colour.
    auto mix = [&S, &E](float t) {
        return Color4F(E.r + (S.r - E.r) * t, E.g + (S.g - E.g) * t, E.b + (S.b - E.b) * t, E.a + (S.a - E.a) * t);
    };
    constexpr float twoC = 2.828427f;
    // Each corner's weight depends on how far it lies against the direction. For (0, -1), corners
    // 0 and 1 at the bottom get (1.414 - 1.414) / 2.828 = 0, the end colour, and corners 2 and 3
    // at the top get 1, the start colour.
    squareColors_[0] = mix((c + u.x + u.y) / twoC);
    squareColors_[1] = mix((c - u.x + u.y) / twoC);
    squareColors_[2] = mix((c + u.x - u.y) / twoC);
    squareColors_[3] = mix((c - u.x - u.y) / twoC);
}

}  // namespace wren
