#include "wren/ui/Layout.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Layer.h"
#include "wren/nodes/Sprite.h"

namespace wren::ui {
namespace {

using test::Color;

const Color kBlack{0, 0, 0, 255};
const Color kRed{255, 0, 0, 255};
const Color kGreen{0, 255, 0, 255};

class LayoutTest : public test::WidgetTest {
protected:
    static Layout* makeClip(Node* parent, Vec2 position, Size size, Layout::ClippingType type) {
        Layout* layout = Layout::create();
        layout->setContentSize(size);
        layout->setPosition(position);
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        parent->addChild(layout);
        return layout;
    }
    // A layer over the whole surface, whatever the world position of `parent`.
    static LayerColor* fillScreen(Node* parent, Color4B colour) {
        LayerColor* layer = LayerColor::create(colour, test::HeadlessGL::kWidth, test::HeadlessGL::kHeight);
        layer->setPosition(parent->convertToNodeSpace(Vec2(0, 0)));
        parent->addChild(layer);
        return layer;
    }
};

TEST_F(LayoutTest, NewLayoutDefaults) {
    Layout* layout = Layout::create();
    EXPECT_EQ(layout->getDescription(), "Layout");
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(layout->getContentSize(), Size(0, 0));
    EXPECT_EQ(layout->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
}

// Two 100 x 100 stencil layouts, the inner one offset by 50 both ways, over a red
// child that covers the surface: red only in the 50 x 50 they share.
TEST_F(LayoutTest, NestedStencilLayoutsClipToTheIntersection) {
    Layout* outer = makeClip(scene_, Vec2(100, 100), Size(100, 100), Layout::ClippingType::STENCIL);
    Layout* inner = makeClip(outer, Vec2(50, 50), Size(100, 100), Layout::ClippingType::STENCIL);
    fillScreen(inner, Color4B(255, 0, 0, 255));
    // A sibling drawn before the inner layout is clipped by the outer one alone.
    Widget* before = Widget::create();
    before->setLocalZOrder(-1);
    outer->addChild(before);
    fillScreen(before, Color4B(0, 255, 0, 255));

    // Some stencil state of the caller's; the frame must hand it back.
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_LEQUAL, 3, 0x0F);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0xF0);
    struct State {
        GLint func, ref, valueMask, fail, depthFail, depthPass, writeMask;
        GLboolean depthWrites;
        bool operator==(const State&) const = default;
    };
    auto read = [] {
        State s{};
        glGetIntegerv(GL_STENCIL_FUNC, &s.func);
        glGetIntegerv(GL_STENCIL_REF, &s.ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrites);
        return s;
    };
    const State saved = read();

    // The colour clear of the fixture must reach every stencil bit.
    glStencilMask(0xFF);
    clear(0, 0, 0, 1);
    glStencilMask(0xF0);
    scene_->visit(renderer_, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer_->render();

    EXPECT_TRUE(read() == saved);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(Layout::getCurrentStencilLayer(), -1);

    // Red in (150..200, 150..200); green in the rest of the outer box.
    EXPECT_EQ(at(175, 175), kRed);
    EXPECT_EQ(at(152, 198), kRed);
    EXPECT_EQ(at(125, 125), kGreen);
    EXPECT_EQ(at(175, 125), kGreen);
    EXPECT_EQ(at(225, 225), kBlack);
    EXPECT_EQ(at(175, 225), kBlack);
    EXPECT_EQ(at(90, 175), kBlack);
    EXPECT_EQ(at(600, 400), kBlack);
}

// A scissor layout inside another, hanging out on the left and below: its box starts
// at the outer box's edges and is narrowed by the overhang.
TEST_F(LayoutTest, NestedScissorLayoutsClipAtTheOuterEdges) {
    Layout* outer = makeClip(scene_, Vec2(100, 100), Size(200, 200), Layout::ClippingType::SCISSOR);
    Layout* inner = makeClip(outer, Vec2(-50, -30), Size(150, 150), Layout::ClippingType::SCISSOR);
    fillScreen(inner, Color4B(255, 0, 0, 255));
    // Drawn after the inner layout, right of x 200: the outer box must still clip it.
    Widget* after = Widget::create();
    after->setLocalZOrder(1);
    outer->addChild(after);
    fillScreen(after, Color4B(0, 255, 0, 255))->setPosition(after->convertToNodeSpace(Vec2(200, 0)));

    EXPECT_EQ(outer->getClippingRect(), Rect(100, 100, 200, 200));
    EXPECT_EQ(inner->getClippingRect(), Rect(100, 100, 100, 120));

    renderScene();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(at(101, 101), kRed);
    EXPECT_EQ(at(198, 218), kRed);
    // The outer box still clips what the outer layout draws after the inner one.
    EXPECT_EQ(at(250, 250), kGreen);
    EXPECT_EQ(at(201, 150), kGreen);
    EXPECT_EQ(at(98, 150), kBlack);
    EXPECT_EQ(at(150, 98), kBlack);
    EXPECT_EQ(at(320, 150), kBlack);
    EXPECT_EQ(at(150, 320), kBlack);
}

// A plain node between two layouts (a screen's holder node, say) does not end the
// clip: the outer box still cuts the inner one, in its box and in what it draws.
TEST_F(LayoutTest, AScissorBoxIsCutByEveryLayoutAbovePastPlainNodes) {
    Layout* outer = makeClip(scene_, Vec2(0, 0), Size(80, 70), Layout::ClippingType::SCISSOR);
    Node* holder = Node::create();
    outer->addChild(holder);
    Layout* inner = makeClip(holder, Vec2(-20, -30), Size(100, 100), Layout::ClippingType::SCISSOR);
    fillScreen(inner, Color4B(255, 0, 0, 255));
    EXPECT_EQ(inner->getClippingRect(), Rect(0, 0, 80, 70));
    renderScene();
    EXPECT_EQ(at(40, 35), kRed);
    EXPECT_EQ(at(78, 68), kRed);
    EXPECT_EQ(at(82, 35), kBlack);
    EXPECT_EQ(at(40, 72), kBlack);
}

// The same for touches: a widget under a clipping layout, with a plain node between
// them, takes no touch outside the clip.
TEST_F(LayoutTest, TouchesOutsideAClipPastPlainNodesAreNotTaken) {
    for (Layout::ClippingType type : {Layout::ClippingType::SCISSOR, Layout::ClippingType::STENCIL}) {
        SCOPED_TRACE(static_cast<int>(type));
        Layout* clip = makeClip(scene_, Vec2(100, 100), Size(100, 100), type);
        Node* holder = Node::create();
        clip->addChild(holder);
        Widget* button = Widget::create();
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(200, 200));
        button->setAnchorPoint(Vec2(0, 0));
        button->setTouchEnabled(true);
        holder->addChild(button);
        test::TouchLog log;
        button->addTouchEventListener(log.callback());
        tap(Vec2(250, 250));  // on the widget, outside the clip
        EXPECT_TRUE(log.events.empty());
        tap(Vec2(150, 150));
        EXPECT_EQ(log.events.size(), 2u);
        clip->removeFromParent();
    }
}

TEST_F(LayoutTest, AMovedScissorLayoutClipsAtItsNewPlace) {
    Layout* holder = Layout::create();
    scene_->addChild(holder);
    Layout* clip = makeClip(holder, Vec2(100, 100), Size(50, 50), Layout::ClippingType::SCISSOR);
    fillScreen(clip, Color4B(255, 0, 0, 255));
    renderScene();
    EXPECT_EQ(at(125, 125), kRed);

    // Moved by its parent, as scrolled content is; the size stays.
    holder->setPosition(Vec2(200, 0));
    clip->getChildren().at(0)->setPosition(clip->convertToNodeSpace(Vec2(0, 0)));
    renderScene();
    EXPECT_EQ(clip->getClippingRect(), Rect(300, 100, 50, 50));
    EXPECT_EQ(at(325, 125), kRed);
    EXPECT_EQ(at(125, 125), kBlack);

    // Centred on its position: the box is where the layout is drawn.
    Layout* centred = makeClip(scene_, Vec2(600, 300), Size(100, 60), Layout::ClippingType::SCISSOR);
    centred->setAnchorPoint(Vec2(0.5f, 0.5f));
    EXPECT_EQ(centred->getClippingRect(), Rect(550, 270, 100, 60));
}

TEST_F(LayoutTest, ClippingTypeAndSwitches) {
    Layout* layout = makeClip(scene_, Vec2(0, 0), Size(10, 10), Layout::ClippingType::STENCIL);
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingType(), Layout::ClippingType::SCISSOR);
    layout->setClippingEnabled(false);
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_FALSE(layout->isClippingEnabled());
    renderScene();
}

TEST_F(LayoutTest, BackgroundColourLayersAndImage) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100, 60));
    layout->setPosition(Vec2(100, 100));
    scene_->addChild(layout);
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(Color3B(0, 0, 255));
    ASSERT_NE(layout->getColorRenderer(), nullptr);
    EXPECT_EQ(layout->getColorRenderer()->getContentSize(), Size(100, 60));
    EXPECT_EQ(layout->getColorRenderer()->getLocalZOrder(), -2);
    renderScene();
    EXPECT_EQ(at(150, 130), (Color{0, 0, 255, 255}));

    // Solid to gradient: the colour layer goes, a gradient with the stored colours
    // (the start colour at the top by default) comes.
    layout->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 255, 0));
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(layout->getColorRenderer(), nullptr);
    ASSERT_NE(layout->getGradientRenderer(), nullptr);
    EXPECT_EQ(layout->getGradientRenderer()->getVector(), Vec2(0, -1));
    EXPECT_EQ(layout->getGradientRenderer()->getStartColor(), Color3B(255, 0, 0));
    renderScene();
    const Color top = at(150, 158);
    const Color bottom = at(150, 101);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.g, 15);
    EXPECT_GT(bottom.g, 240);
    EXPECT_LT(bottom.r, 15);

    // A scale-9 image stretched over the layout, drawn above the colour.
    const std::string image = writeImage("bg.png", 30, 30, Color4B(255, 255, 0, 255));
    layout->setBackGroundImageScale9Enabled(true);
    layout->setBackGroundImage(image);
    auto* scale9 = dynamic_cast<extension::Scale9Sprite*>(layout->getBackGroundImageRenderer());
    ASSERT_NE(scale9, nullptr);
    EXPECT_EQ(scale9->getContentSize(), Size(100, 60));
    layout->setContentSize(Size(120, 80));
    EXPECT_EQ(scale9->getContentSize(), Size(120, 80));
    EXPECT_EQ(scale9->getPosition(), Vec2(60, 40));
    renderScene();
    EXPECT_EQ(at(215, 175), (Color{255, 255, 0, 255}));

    // An empty name is ignored; an image that cannot be found leaves nothing drawn.
    layout->setBackGroundImage("");
    EXPECT_EQ(layout->getBackGroundImageRenderer(), scale9);
    layout->setBackGroundImageScale9Enabled(false);
    layout->setBackGroundImage("no frame of this name", Widget::TextureResType::PLIST);
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size(0, 0));
    renderScene();
}

TEST_F(LayoutTest, CloneCopiesBackgroundTypeAndClipping) {
    Layout* model = Layout::create();
    model->setContentSize(Size(40, 40));
    model->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    model->setBackGroundColor(Color3B(1, 2, 3));
    model->setBackGroundColorOpacity(100);
    model->setLayoutType(Layout::Type::HORIZONTAL);
    model->setClippingType(Layout::ClippingType::SCISSOR);
    model->setClippingEnabled(true);
    model->setLoopFocus(true);
    Widget* child = Widget::create();
    model->addChild(child);

    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
    ASSERT_NE(copy->getColorRenderer(), nullptr);
    EXPECT_EQ(copy->getColorRenderer()->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 100);
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(copy->isLoopFocus());
    ASSERT_EQ(copy->getChildrenCount(), 1);
}

}  // namespace
}  // namespace wren::ui
