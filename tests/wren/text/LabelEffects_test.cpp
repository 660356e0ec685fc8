/*
 * Checks outline, shadow, glow and opacity of labels by what reaches the screen, by the shader
 * program in use and by the colours in the quads. The outline and shadow tests render a full block
 * plain first, switch the effect on for the same label, and compare the inked rectangle and single
 * pixels with the plain run. Ink and pixels are read from the frame last rendered, so each change
 * needs a new render before it is measured.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/wren/text/BMFontFixture.h"
#include "tests/wren/text/TextFixture.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/TextureAtlas.h"
#include "wren/text/Label.h"

namespace {

using namespace wren;
using wren::test::Color;
using wren::test::Ink;
using wren::test::kSans;

constexpr const char* kBlock = "\u2588";  // a full block: crisp edges to measure

// Tests compare the result by pointer, which relies on one name giving back the same state object
// each time.
GLProgramState* program(const char* name) { return GLProgramState::getOrCreateWithGLProgramName(name); }

class LabelEffectsTest : public wren::test::TextTest {
protected:
    Label* block(float size = 40) {
        Label* label = Label::createWithTTF(kBlock, kSans, size);
        EXPECT_NE(label, nullptr);
        label->setPosition(Vec2(300, 300));
        return label;
    }
};

TEST_F(LabelEffectsTest, OutlineDrawsItsColourJustOutsideTheGlyphs) {
    Label* label = block();
    // The comma operator renders first and then measures, which lets the result be const.
    const Ink plain = (render(label), ink());
    label->setTextColor(Color4B(0, 255, 0, 255));
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getGLProgramState(), program("ShaderLabelOutline"));
    EXPECT_EQ(label->getLabelEffect(), LabelEffect::OUTLINE);
    render(label);
    const Ink outlined = ink();
    // The middle comes from the plain run. The ring grows on both sides of the glyph, so this
    // point stays inside the letter once it is outlined.
    const int midY = (plain.top + plain.bottom) / 2;
    const int midX = (plain.left + plain.right) / 2;
    // Both colours reach the shader: the text's inside, the outline's around it.
    EXPECT_EQ(rgbaAt(midX, midY), (Color{0, 255, 0, 255}));
    EXPECT_GE(outlined.width(), plain.width() + 2) << "the ring around the glyph";
    // One pixel in from the last inked column, which may be only partly covered; the thresholds
    // below allow for blending where the middle is compared exactly.
    const Color outside = rgbaAt(outlined.right - 1, midY);
    EXPECT_GT(outside.r, 200);
    EXPECT_LT(outside.g, 60);

    // Dropping the effect has to bring back the normal program and remove the red, while the green
    // text colour set earlier stays.
    label->disableEffect();
    EXPECT_EQ(label->getGLProgramState(), program("ShaderLabelNormal"));
    render(label);
    EXPECT_EQ(countPixels(0, 0, width(), height(), [](Color c) { return c.r > 100 && c.g < 60; }), 0);
    EXPECT_EQ(rgbaAt(midX, midY), (Color{0, 255, 0, 255}));
}

TEST_F(LabelEffectsTest, OutlineSizeZeroOnlyChangesTheColour) {
    Label* label = block();
    // The colour is stored, but with no width neither the outline effect nor its program is
    // chosen.
    label->enableOutline(Color4B(1, 2, 3, 4), 0);
    EXPECT_EQ(label->getLabelEffect(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getEffectColor(), Color4B(1, 2, 3, 4));
    EXPECT_EQ(label->getGLProgramState(), program("ShaderLabelNormal"));
}

TEST_F(LabelEffectsTest, ShadowIsAnUnblurredCopyAtTheOffset) {
    Label* label = block();
    render(label);
    const Ink plain = ink();
    // A blur of 8 is asked for, yet the inked area grows by exactly the offset. The shadow starts
    // 2 further right and 2 lower, so the left and top edges remain those of the text; y points
    // up, which is why -2 moves it down.
    label->enableShadow(Color4B(0, 0, 255, 255), Size(2, -2), 8);
    render(label);
    const Ink shadowed = ink();
    EXPECT_EQ(shadowed.left, plain.left);
    EXPECT_EQ(shadowed.top, plain.top);
    EXPECT_EQ(shadowed.right, plain.right + 2) << "2 px right";
    EXPECT_EQ(shadowed.bottom, plain.bottom - 2) << "2 px down";
    const int midY = (plain.top + plain.bottom) / 2;
    // This pixel lies in the strip of 2 that only the shadow covers; the next sample is just past
    // it and must be black.
    EXPECT_EQ(rgbaAt(plain.right + 1, midY), (Color{0, 0, 255, 255}));
    EXPECT_EQ(rgbaAt(plain.right + 3, midY), (Color{0, 0, 0, 255})) << "no blur";
    EXPECT_EQ(rgbaAt((plain.left + plain.right) / 2, midY), (Color{255, 255, 255, 255})) << "text over its shadow";
}

TEST_F(LabelEffectsTest, GlowUsesTheDistanceField) {
    Label* label = Label::createWithTTF("O", kSans, 60);
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2(300, 300));
    // Glow needs distance-field glyphs, so enabling it changes the font configuration of a label
    // created without them. The scale read back stays 1 whatever size those glyphs are made at.
    label->enableGlow(Color4B(255, 255, 0, 255));
    EXPECT_EQ(label->getGLProgramState(), program("ShaderLabelDFGlow"));
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);
    render(label);
    const int white = countPixels(200, 200, 400, 400, [](Color c) { return c.r > 230 && c.g > 230 && c.b > 230; });
    // Yellow shows as blue more than 30 below red. The grey edge pixels of the white letter have
    // nearly equal channels and are not counted.
    const int glow = countPixels(200, 200, 400, 400, [](Color c) { return c.r > 40 && c.g > 40 && c.b + 30 < c.r; });
    EXPECT_GT(white, 100);
    EXPECT_GT(glow, 50) << "yellow around the white letter";
}

TEST_F(LabelEffectsTest, GlowOnABitmapFontDoesNothing) {
    FileUtils::getInstance()->addSearchPath(dir_.path());
    ASSERT_TRUE(test::writeFntFiles(dir_.path()));
    Label* label = Label::createWithBMFont(dir_.file("font.fnt"), "ab");
    ASSERT_NE(label, nullptr);
    GLProgramState* before = label->getGLProgramState();
    label->enableGlow(Color4B::YELLOW);
    EXPECT_EQ(label->getLabelEffect(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getGLProgramState(), before);
    EXPECT_EQ(before, program("ShaderPositionTextureColor"));
}

TEST_F(LabelEffectsTest, OpacityModifiesTheLetterColours) {
    Label* label = block();
    // With this switch on, opacity scales the colour channels as well as alpha: white at 128
    // becomes 255 * 128 / 255 = 128 in all four.
    label->setOpacityModifyRGB(true);
    label->setOpacity(128);
    // Runs the layout that fills the quads read below.
    label->getContentSize();
    TextureAtlas* atlas = label->getTextureAtlas();
    ASSERT_GT(atlas->getTotalQuads(), 0);
    const Color4B expected(128, 128, 128, 128);
    const V3F_C4B_T2F_Quad& quad = atlas->getQuads()[0];
    EXPECT_EQ(quad.tl.colors, expected);
    EXPECT_EQ(quad.br.colors, expected);
}

TEST_F(LabelEffectsTest, LabelOffScreenIssuesNoCommand) {
    Label* label = block();
    label->setPosition(Vec2(-500, -500));
    render(label);
    EXPECT_EQ(renderer_->getDrawnBatches(), 0);
    // The same label moved into view draws one batch, which shows that the 0 above came from its
    // position.
    label->setPosition(Vec2(300, 300));
    render(label);
    EXPECT_EQ(renderer_->getDrawnBatches(), 1);
}

}  // namespace
