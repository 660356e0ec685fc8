/*
 * Checks which image a button shows, and at what size, scale and colour, as touches, brightness
 * and sizes change. Each test puts a button at (300, 300) in the fixture's scene, drives it
 * through touch phases or setters, then compares the renderer it reports, or pixels of the drawn
 * surface, with what is expected. A pixel check needs renderScene() after the last change, because
 * at() reads what was last drawn. The images are flat colours written to files, so one pixel is
 * enough to tell which is showing.
 */
#include "wren/ui/Button.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/wren/ui/WidgetFixture.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Sprite.h"

namespace wren::ui {
namespace {

using Phase = test::WidgetTest::Phase;
using test::Color;

const Color4B kNormal(200, 0, 0, 255);
const Color4B kPressed(0, 200, 0, 255);
const Color4B kDisabled(0, 0, 200, 255);

class ButtonTest : public test::WidgetTest {
protected:
    std::string normal() { return writeImage("normal.png", 60, 30, kNormal); }
    std::string pressed() { return writeImage("pressed.png", 60, 30, kPressed); }
    // Only 30 wide: centred on x 300 it covers 285 to 315, while the 60-wide normal image covers
    // 270 to 330. A pixel at x 320 therefore tells the disabled image at its own size from one
    // stretched to the button.
    std::string disabled() { return writeImage("disabled.png", 30, 30, kDisabled); }

    Button* place(Button* button) {
        button->setPosition(Vec2(300, 300));
        scene_->addChild(button);
        return button;
    }
};

TEST_F(ButtonTest, ImagesFollowTheStateAndTheNormalImageSizesTheButton) {
    Button* button = place(Button::create());
    EXPECT_EQ(button->getDescription(), "Button");
    EXPECT_TRUE(button->isTouchEnabled());
    button->loadTextureNormal(normal());
    EXPECT_EQ(button->getContentSize(), Size(60, 30));
    // The pressed image is larger than the button and must not resize it: the size comes from the
    // normal image alone.
    button->loadTexturePressed(writeImage("big.png", 100, 100, kPressed));
    button->loadTextureDisabled(disabled());
    EXPECT_EQ(button->getContentSize(), Size(60, 30));
    EXPECT_EQ(button->getVirtualRendererSize(), Size(60, 30));
    renderScene();
    EXPECT_EQ(at(300, 300), rgba(kNormal));
    EXPECT_EQ(button->getVirtualRenderer(), button->getNormalRenderer());

    touch(Phase::BEGIN, Vec2(300, 300));
    EXPECT_EQ(button->getVirtualRenderer(), button->getPressedRenderer());
    renderScene();
    EXPECT_EQ(at(300, 300), rgba(kPressed));
    touch(Phase::END, Vec2(300, 300));
    renderScene();
    EXPECT_EQ(at(300, 300), rgba(kNormal));

    button->setBright(false);
    EXPECT_EQ(button->getVirtualRenderer(), button->getDisabledRenderer());
    renderScene();
    EXPECT_EQ(at(300, 300), rgba(kDisabled));
    // Sized by its image, the disabled one keeps its own size.
    EXPECT_EQ(at(320, 300), (Color{0, 0, 0, 255}));

    // Only normal and pressed images: disabled shows nothing.
    Button* two = place(Button::create());
    // Clear of the first button, so black at (500, 300) can only mean that this one draws nothing.
    two->setPosition(Vec2(500, 300));
    two->loadTextures(normal(), pressed(), "");
    two->setBright(false);
    renderScene();
    EXPECT_EQ(at(500, 300), (Color{0, 0, 0, 255}));
}

TEST_F(ButtonTest, PlainButtonWithoutPressedImageZoomsByATenth) {
    Button* button = place(Button::create());
    button->loadTextureNormal(normal());
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(120, 60));
    renderScene();
    Node* image = button->getNormalRenderer();
    // The 60 x 30 image fitted to 120 x 60 gives 2 on both axes.
    EXPECT_FLOAT_EQ(image->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(image->getScaleY(), 2.0f);
    touch(Phase::BEGIN, Vec2(300, 300));
    // The zoom is added to the fitted scale, not multiplied into it: 2.0 + 0.1 = 2.1, where a
    // factor of 1.1 would give 2.2.
    EXPECT_FLOAT_EQ(image->getScaleX(), 2.1f);
    EXPECT_FLOAT_EQ(image->getScaleY(), 2.1f);
    // The button covers 240 to 360 by 270 to 330, so this point is outside and the zoom ends
    // before the release.
    touch(Phase::MOVE, Vec2(600, 600));
    EXPECT_FLOAT_EQ(image->getScaleX(), 2.0f);
    touch(Phase::END, Vec2(600, 600));
    EXPECT_FLOAT_EQ(image->getScaleY(), 2.0f);
}

TEST_F(ButtonTest, Scale9ButtonWithoutPressedImageTurnsGrey) {
    Button* button = place(Button::create());
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    button->loadTextureNormal(writeImage("white.png", 30, 30, Color4B(255, 255, 255, 255)));
    button->setContentSize(Size(90, 40));
    button->setColor(Color3B(255, 255, 200));
    renderScene();
    auto* image = dynamic_cast<extension::Scale9Sprite*>(button->getNormalRenderer());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), Size(90, 40));
    touch(Phase::BEGIN, Vec2(300, 300));
    EXPECT_EQ(image->getColor(), Color3B::GRAY);
    renderScene();
    // The grey replaces the image's own colour, but the button's tint still multiplies it when
    // drawn: blue is 166 * 200 / 255 = 130, while red and green stay at 166.
    EXPECT_EQ(at(300, 300), (Color{166, 166, 130, 255}));
    touch(Phase::END, Vec2(300, 300));
    EXPECT_EQ(image->getColor(), Color3B(255, 255, 200));
    button->setScale9Enabled(false);
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    // Leaving scale-9 brings back sizing by the image, so the 90 x 40 set above gives way to the
    // image's 30 x 30.
    EXPECT_EQ(button->getContentSize(), Size(30, 30));
}

TEST_F(ButtonTest, EmptyAndUnknownImages) {
    Button* button = place(Button::create());
    button->loadTextureNormal(normal());
    button->loadTextureNormal("");
    EXPECT_EQ(button->getContentSize(), Size(60, 30));
    // A zero-size image, at a fixed size: scale 1 and not moved to the centre.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(100, 100));
    renderScene();
    // The centre of the new size would be (60, 60), but by the next render the image is empty and
    // is not fitted again, so it stays at (50, 50), the centre of 100 x 100.
    button->setContentSize(Size(120, 120));
    button->loadTextureNormal("button_no_such_frame", Widget::TextureResType::PLIST);
    renderScene();
    EXPECT_EQ(button->getNormalRenderer()->getScaleX(), 1.0f);
    EXPECT_EQ(button->getNormalRenderer()->getPosition(), Vec2(50, 50)) << "the place of the last fit";
    EXPECT_EQ(at(300, 300), (Color{0, 0, 0, 255}));
}

TEST_F(ButtonTest, CloneCopiesImagesAndState) {
    Button* model = Button::create();
    model->loadTextures(normal(), pressed(), disabled());
    model->setScale9Enabled(true);
    model->setCapInsets(Rect(5, 5, 20, 10));
    model->setContentSize(Size(100, 50));
    auto* copy = dynamic_cast<Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getContentSize(), Size(100, 50));
    auto* image = dynamic_cast<extension::Scale9Sprite*>(copy->getNormalRenderer());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getCapInsets(), Rect(5, 5, 20, 10));
    place(copy);
    renderScene();
    EXPECT_EQ(at(300, 300), rgba(kNormal));
    // Near the top right corner of the 100 x 50 copy, which covers 250 to 350 by 275 to 325. An
    // unstretched 60 x 30 image would end at (330, 315) and leave this pixel black.
    EXPECT_EQ(at(345, 320), rgba(kNormal));
}

}  // namespace
}  // namespace wren::ui
