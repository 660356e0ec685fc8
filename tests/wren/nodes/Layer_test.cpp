/*
 * Checks layers first through their getters, then through rendered pixels. The state tests follow
 * the input listeners, which a layer creates, replaces and drops as its switches change, and the
 * four corner colours that a plain or gradient layer works out from its settings. The rendering
 * tests put such a layer through a visit and a render, then compare single pixels with the blend
 * or gradient worked out by hand.
 */
#include "wren/nodes/Layer.h"

#include <gtest/gtest.h>

#include "tests/wren/nodes/SceneFixture.h"
#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/base/EventListenerKeyboard.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/renderer/Renderer.h"

namespace wren {
namespace {

using LayerTest = test::SceneFixture;

// Colours are compared with a tolerance because shares such as 128 / 255 have no exact float
// value.
void expectColor(const Color4F& actual, const Color4F& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4);
    EXPECT_NEAR(actual.g, expected.g, 1e-4);
    EXPECT_NEAR(actual.b, expected.b, 1e-4);
    EXPECT_NEAR(actual.a, expected.a, 1e-4);
}

TEST_F(LayerTest, NewLayerDefaults) {
    Layer* layer = Layer::create();
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(layer->getTouchMode(), Layer::TOUCHES_ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(layer->getContentSize(), director_->getWinSize());
    layer->setTag(4);
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 4>");
}

TEST_F(LayerTest, TouchListenerFollowsModeAndSwallowing) {
    Layer* layer = Layer::create();
    layer->setTouchMode(Layer::TOUCHES_ONE_BY_ONE);
    // Disabled: only stored.
    EXPECT_EQ(layer->getTouchListener(), nullptr);

    // Enabling builds the listener from the mode stored above, so it must be the one-by-one kind
    // although a new layer starts with all-at-once.
    layer->setTouchEnabled(true);
    auto* oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isSwallowTouches());
    EXPECT_TRUE(oneByOne->isRegistered());
    EXPECT_EQ(oneByOne->getAssociatedNode(), layer);

    // The extra reference keeps the old listener alive once the layer drops it. Without it the
    // registration check below could read a freed object, and a new listener could even get the
    // same address.
    oneByOne->retain();
    layer->setSwallowsTouches(false);
    auto* replaced = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, oneByOne);
    EXPECT_FALSE(replaced->isSwallowTouches());
    EXPECT_FALSE(oneByOne->isRegistered());
    oneByOne->release();

    // While touch is enabled, a change of mode takes effect at once: the listener is exchanged for
    // one of the other type.
    layer->setTouchMode(Layer::TOUCHES_ALL_AT_ONCE);
    EXPECT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(layer->getTouchListener()), nullptr);
    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);

    layer->setKeyboardEnabled(true);
    ASSERT_NE(layer->getKeyboardListener(), nullptr);
    EXPECT_TRUE(layer->getKeyboardListener()->isRegistered());
    // Keypad and keyboard are one switch under two names: enabling the keyboard turns the keypad
    // on, and disabling the keypad removes the keyboard listener.
    EXPECT_TRUE(layer->isKeypadEnabled());
    layer->setKeypadEnabled(false);
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);
}

TEST_F(LayerTest, ColourLayerCornersAndColours) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    // The corners run along the bottom row, then along the top row. The gradient tests index the
    // corner colours in the same order.
    const Vec2* corners = layer->getSquareVertices();
    EXPECT_EQ(corners[0], Vec2(0, 0));
    EXPECT_EQ(corners[1], Vec2(100, 0));
    EXPECT_EQ(corners[2], Vec2(0, 50));
    EXPECT_EQ(corners[3], Vec2(100, 50));
    for (int i = 0; i < 4; ++i) expectColor(layer->getSquareColors()[i], Color4F(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");
}

TEST_F(LayerTest, GradientCornersFollowTheVector) {
    struct Case {
        Vec2 vector;
        float t[4];  // share of the start colour at corners (0,0), (w,0), (0,h), (w,h)
    };
    const Case cases[] = {
        {{1, 0}, {1, 0, 1, 0}},   // white left, black right
        {{0, -1}, {0, 0, 1, 1}},  // the default: start at the top
        {{0, 0}, {1, 1, 1, 1}},   // no direction: plain start colour
    };
    for (const Case& c : cases) {
        LayerGradient* layer = LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 255), c.vector);
        for (int i = 0; i < 4; ++i) {
            // The start colour is white and the end colour black, so the share t is itself the
            // expected value of red, green and blue; alpha is 255 at both ends and stays 1.
            const float t = c.t[i];
            expectColor(layer->getSquareColors()[i], Color4F(t, t, t, 1));
        }
    }
    LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 128));
    // Turning the gradient to the right recomputes the corners: corner 1, at the bottom right,
    // becomes the pure end colour, with the end's own alpha of 128.
    layer->setVector(Vec2(1, 0));
    expectColor(layer->getSquareColors()[1], Color4F(0, 0, 1, 128 / 255.0f));
    // A three-channel colour replaces only red, green and blue. The end alpha stays 128 and the
    // corners on the start side keep their red.
    layer->setEndColor(Color3B(0, 255, 0));
    expectColor(layer->getSquareColors()[3], Color4F(0, 1, 0, 128 / 255.0f));
    expectColor(layer->getSquareColors()[0], Color4F(1, 0, 0, 1));
    EXPECT_EQ(layer->getDescription(), "<LayerGradient | Tag = -1>");
}

// ---- drawn headless ----------------------------------------------------------------

class LayerRenderingTest : public test::NodeRenderingTest {
protected:
    // The visit hands the node's drawing to the renderer and render() carries it out, so pixels
    // are read only after both.
    void drawFrame(Node* node) {
        node->visit(renderer_, Mat4::IDENTITY, 0);
        renderer_->render();
    }
};

TEST_F(LayerRenderingTest, ColourLayerBlendsOverWhatIsBelow) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    layer->setPosition(Vec2(20, 10));
    drawFrame(layer);
    // The layer covers x 20 to 120 and y 10 to 60, so this is its centre. Red at alpha 128 over
    // black gives 255 * 128 / 255 = 128, with one step allowed for rounding.
    const test::Color inside = rgbaAt(70, 35);
    EXPECT_NEAR(inside.r, 128, 1);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(inside.b, 0);
    // Outside the layer the cleared black stays.
    EXPECT_EQ(rgbaAt(130, 35), (test::Color{0, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(10, 35), (test::Color{0, 0, 0, 255}));
}

TEST_F(LayerRenderingTest, GradientRunsFromWhiteOnTheLeftToBlackOnTheRight) {
    LayerGradient* layer =
        LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 255), Vec2(1, 0));
    layer->setContentSize(Size(256, 64));
    // A blue background tells a drawn gradient from a missing one: without it the right end would
    // show full blue and the left end no red.
    clear(0, 0, 1);
    drawFrame(layer);
    const test::Color left = rgbaAt(1, 32);
    const test::Color right = rgbaAt(254, 32);
    EXPECT_GE(left.r, 250);
    EXPECT_GE(left.g, 250);
    EXPECT_GE(left.b, 250);
    EXPECT_LE(right.r, 5);
    EXPECT_LE(right.g, 5);
    EXPECT_LE(right.b, 5);
    // The centre of pixel 128 lies at 128.5 / 256 = 0.502 of the width, which leaves 0.498 * 255 =
    // 127 of the white.
    const test::Color middle = rgbaAt(128, 32);
    EXPECT_NEAR(middle.r, 127, 3);
}

}  // namespace
}  // namespace wren
