/*
 * Drives the text-bearing widgets (plain text, button title, digit atlas and bitmap font text) and
 * checks them from two sides: the state of the renderer inside the widget, and the pixels that
 * reach the headless surface. A test sets properties, adds the widget to the running scene, draws
 * it, then reads back label settings, scales and white pixel counts. Drawing comes before the
 * checks on fitted scale and position, because a widget fits its renderer to its box when it is
 * drawn. Clones are compared with the widget they came from.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/wren/text/BMFontFixture.h"
#include "tests/wren/text/TextFixture.h"
#include "tests/wren/ui/WidgetFixture.h"
#include "wren/platform/FileUtils.h"
#include "wren/text/Label.h"
#include "wren/ui/Button.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextAtlas.h"
#include "wren/ui/TextBMFont.h"

namespace wren::ui {
namespace {

using Phase = test::WidgetTest::Phase;

// Gives the tests a font folder, a way to reach the label inside a widget and a pixel counter for
// the drawn result.
class TextWidgetsTest : public test::WidgetTest {
protected:
    // A skip in the base set-up does not leave this function by itself, hence the second check.
    // The search path is what lets a test font be found by its name.
    void SetUp() override {
        WidgetTest::SetUp();
        if (IsSkipped()) return;
        FileUtils::getInstance()->addSearchPath(test::kDejaVuFolder);
    }
    // Gives null when the renderer is not a Label. The tests use the result directly, so pass only
    // widgets whose renderer is one.
    static Label* labelOf(Widget* widget) { return dynamic_cast<Label*>(widget->getVirtualRenderer()); }
    // White pixels (the default text colour) inside a box of the surface.
    int whitePixels(int x0, int y0, int x1, int y1) const {
        // The box is half open: (100, 100, 300, 140) reads 200 x 40 pixels. A failed read also
        // counts as 0, so a check for an empty area needs a check for drawn pixels beside it.
        std::vector<uint8_t> rgba;
        if (!platform::readPixelsRGBA(x0, y0, x1 - x0, y1 - y0, rgba)) return 0;
        int count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            // The threshold leaves room for slightly dimmed white, while the faint edge pixels of
            // a glyph drop out. That is why the tests compare with loose lower bounds and not with
            // exact counts.
            if (rgba[i] > 200 && rgba[i + 1] > 200 && rgba[i + 2] > 200) ++count;
        }
        return count;
    }
};

TEST_F(TextWidgetsTest, TextIsSizedByItsLabelOrStretchedToItsBox) {
    Text* text = Text::create();
    EXPECT_EQ(text->getDescription(), "Label");
    EXPECT_EQ(text->getString(), "");
    EXPECT_EQ(text->getContentSize(), Size(0, 0));
    text->setFontName(test::kSans);
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    text->setFontSize(20);
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontSize, 20);
    text->setString("Hello world");
    // The widget still follows its label here, so this is the size of the text itself and the
    // widget must report the same.
    const Size natural = labelOf(text)->getContentSize();
    ASSERT_GT(natural.width, 0);
    EXPECT_EQ(text->getContentSize(), natural);

    // From here the box rules: the widget keeps 200 x 40 and the label has to fill it.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 40));
    text->setAnchorPoint(Vec2(0, 0));
    text->setPosition(Vec2(100, 100));
    scene_->addChild(text);
    renderScene();
    Label* label = labelOf(text);
    EXPECT_EQ(label->getDimensions(), Size(200, 40));
    // Size times scale is compared, so the check holds whether the label fills the box by its own
    // size or by being scaled.
    EXPECT_NEAR(label->getContentSize().width * label->getScaleX(), 200.0f, 1e-3);
    EXPECT_NEAR(label->getContentSize().height * label->getScaleY(), 40.0f, 1e-3);
    // The middle of the 200 x 40 box, in the widget's own coordinates.
    EXPECT_EQ(label->getPosition(), Vec2(100, 20));
    EXPECT_GT(whitePixels(100, 100, 300, 140), 50);
    EXPECT_EQ(whitePixels(0, 0, 90, 640), 0);

    // Not a file: a system font of that name.
    text->setFontName("Some Font");
    // The label pointer was taken before the font changed and is still read below: the same label
    // object switches from font file to system font.
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(label->getSystemFontName(), "Some Font");
    EXPECT_EQ(text->getFontName(), "Some Font");
}

TEST_F(TextWidgetsTest, PressedTextZoomsAndACloneKeepsTheFont) {
    Text* text = Text::create("Press", test::kSans, 18);
    ASSERT_NE(text, nullptr);
    text->setTouchEnabled(true);
    text->setTouchScaleChangeEnabled(true);
    text->setPosition(Vec2(300, 300));
    scene_->addChild(text);
    renderScene();
    Label* label = labelOf(text);
    touch(Phase::BEGIN, Vec2(300, 300));
    // The zoom goes to the label inside, growing it from 1 to 1.5 while the finger is down. The
    // release must bring it back to exactly 1.
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 1.5f);
    touch(Phase::END, Vec2(300, 300));
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);

    text->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    text->setTextVerticalAlignment(TextVAlignment::BOTTOM);
    // The area loses its fractions: 120.7 x 30.2 is read back from the copy as 120 x 30.
    text->setTextAreaSize(Size(120.7f, 30.2f));
    // The cast checks that the clone has the model's own type. A plain Widget would give null and
    // stop the test before the pointer is used.
    auto* copy = dynamic_cast<Text*>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "Press");
    EXPECT_EQ(copy->getFontName(), test::kSans);
    EXPECT_EQ(copy->getFontSize(), 18);
    EXPECT_EQ(copy->getType(), Text::Type::TTF);
    EXPECT_EQ(copy->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(copy->getTextVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(copy->getTextAreaSize(), Size(120, 30));
    EXPECT_TRUE(copy->isTouchScaleChangeEnabled());
}

// A copy's label draws nothing until it is shown or measured, so a copy given its own
// text at once (a table cell from a template) draws once; until then it has the
// model's size, and shown as it is it draws what the model draws.
TEST_F(TextWidgetsTest, ACopyDrawsItsTextOnceWhenShown) {
    struct Row {
        const char* font;
        Text::Type type;
    };
    for (const Row& row : {Row{"Helvetica", Text::Type::SYSTEM}, Row{test::kSans, Text::Type::TTF}}) {
        SCOPED_TRACE(row.font);
        Text* model = Text::create("Template text", row.font, 24);
        ASSERT_NE(model, nullptr);
        model->setAnchorPoint(Vec2(0, 0));
        model->setPosition(Vec2(20, 100));
        scene_->addChild(model);

        auto* kept = dynamic_cast<Text*>(model->clone());
        auto* given = dynamic_cast<Text*>(model->clone());
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(kept->getType(), row.type);
        // At most the empty label, measured while the copy took the model's size.
        const uint32_t made = labelOf(kept)->getContentUpdateCount();
        EXPECT_LE(made, 1u) << "the template's text was laid out for the copy";
        EXPECT_EQ(kept->getContentSize(), model->getContentSize());
        EXPECT_EQ(kept->getAnchorPointInPoints(), model->getAnchorPointInPoints());

        given->setString("X2");
        // The new string costs one layout, counted before any size is asked for.
        EXPECT_EQ(labelOf(given)->getContentUpdateCount(), made + 1);
        EXPECT_LT(given->getContentSize().width, model->getContentSize().width);
        // A widget built afresh with the same text and font is the reference, so a size left over
        // from the model would show up here.
        EXPECT_EQ(given->getContentSize(), Text::create("X2", row.font, 24)->getContentSize());

        kept->setPosition(Vec2(20, 300));
        scene_->addChild(kept);
        renderScene();
        // The count is checked before the label's size is read, because measuring a label can
        // itself cause a layout.
        EXPECT_EQ(labelOf(kept)->getContentUpdateCount(), made + 1);
        EXPECT_EQ(labelOf(kept)->getContentSize(), labelOf(model)->getContentSize());
        // Both bands are 1136 x 110 and start 10 below their text, at y 90 for the model and y 290
        // for the copy. Equal text therefore gives equal counts.
        const int drawn = whitePixels(0, 90, 1136, 200);
        EXPECT_GT(drawn, 50);
        EXPECT_EQ(whitePixels(0, 290, 1136, 400), drawn) << "the copy shows the model's text";
        // Clears the scene so that the next row's bands hold only that row's text.
        scene_->removeAllChildren();
    }
}

TEST_F(TextWidgetsTest, ButtonTitle) {
    Button* button = Button::create();
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(200, 60));
    button->setPosition(Vec2(300, 300));
    button->setTitleText("Title");
    scene_->addChild(button);
    Label* title = button->getTitleRenderer();
    EXPECT_TRUE(title->isShadowEnabled());
    EXPECT_EQ(title->getLabelEffect(), LabelEffect::OUTLINE);
    // The title sits in the middle of the 200 x 60 button.
    EXPECT_EQ(title->getPosition(), Vec2(100, 30));

    // A system font: the size goes to the label as given and is kept whole.
    button->setTitleFontSize(12.9f);
    EXPECT_EQ(button->getTitleFontSize(), 12);
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 12.9f);
    button->setTitleColor(Color3B(250, 240, 230));

    // The clone builds its own title with shadow and outline, and takes the model's settings.
    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    Label* copied = copy->getTitleRenderer();
    EXPECT_NE(copied, title);
    EXPECT_TRUE(copied->isShadowEnabled());
    EXPECT_EQ(copied->getLabelEffect(), LabelEffect::OUTLINE);
    EXPECT_EQ(copy->getTitleText(), "Title");
    EXPECT_EQ(copy->getTitleFontSize(), 12);
    EXPECT_EQ(copy->getTitleColor(), Color3B(250, 240, 230));
    // Flipping the button mirrors its title as well, which shows as a negative horizontal scale.
    copy->setFlippedX(true);
    EXPECT_EQ(copied->getScaleX(), -1.0f);

    // A font file: TrueType at the stored whole size.
    button->setTitleFontName(test::kSans);
    EXPECT_EQ(title->getTTFConfig().fontFilePath, test::kSans);
    EXPECT_EQ(title->getTTFConfig().fontSize, 12);
    button->setTitleFontSize(24.5f);
    EXPECT_EQ(title->getTTFConfig().fontSize, 24);
    button->setTitleColor(Color3B(255, 255, 255));
    renderScene();
    // The title across the middle of the button.
    EXPECT_GT(whitePixels(200, 270, 400, 330), 30);
    EXPECT_EQ(whitePixels(0, 0, 190, 640), 0);
    auto* ttfCopy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(ttfCopy, nullptr);
    EXPECT_EQ(ttfCopy->getTitleFontName(), test::kSans);
    EXPECT_EQ(ttfCopy->getTitleRenderer()->getTTFConfig().fontSize, 24);
}

// A char map of ten 10 x 20 cells, "0" to "9", each its own colour.
class TextAtlasTest : public TextWidgetsTest {
protected:
    // Red alone tells the digits apart: it runs from 40 for 0 to 220 for 9, which stays within a
    // byte.
    static Color4B cell(int digit) { return Color4B(static_cast<uint8_t>(20 * digit + 40), 200, 100, 255); }
    std::string charMap() {
        test::Pixels pixels(100, 20);
        for (int digit = 0; digit < 10; ++digit) pixels.fill(digit * 10, 0, 10, 20, cell(digit));
        return writeImage("digits.png", pixels);
    }
};

TEST_F(TextAtlasTest, FixedSizeStretchesTheRenderer) {
    TextAtlas* atlas = TextAtlas::create();
    EXPECT_EQ(atlas->getDescription(), "TextAtlas");
    // "0" names the character of the first cell, so "1" takes the cell at x 10. Five digits of 10
    // x 20 make 50 x 20.
    atlas->setProperty("12345", charMap(), 10, 20, "0");
    EXPECT_EQ(atlas->getContentSize(), Size(50, 20));
    atlas->ignoreContentAdaptWithSize(false);
    atlas->setContentSize(Size(100, 20));
    atlas->setAnchorPoint(Vec2(0, 0));
    atlas->setPosition(Vec2(100, 100));
    scene_->addChild(atlas);
    renderScene();
    Node* renderer = atlas->getVirtualRenderer();
    // The text is 50 wide in a box of 100, so it is stretched to 2 across, while 20 in 20 leaves
    // the height at 1.
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(renderer->getScaleY(), 1.0f);
    EXPECT_EQ(renderer->getPosition(), Vec2(50, 10));
    // Each digit 20 wide now: "1" from 100, "5" from 180.
    EXPECT_EQ(at(110, 110), rgba(cell(1)));
    EXPECT_EQ(at(190, 110), rgba(cell(5)));
    // Just past the right edge at x 200, so the background must show.
    EXPECT_EQ(at(205, 110), (test::Color{0, 0, 0, 255}));

    // A clone copies the text and the char map.
    auto* copy = dynamic_cast<TextAtlas*>(atlas->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dynamic_cast<Label*>(copy->getVirtualRenderer())->getString(), "12345");
    // The renderer's size is the unstretched 50 x 20, even though the widget copied from is 100
    // wide.
    EXPECT_EQ(copy->getVirtualRendererSize(), Size(50, 20));

    // No text, no area: the renderer stays at scale 1 where it was.
    atlas->setProperty("", charMap(), 10, 20, "0");
    renderScene();
    // With a width of 0 there is no factor that would fill the box, so the scale must fall back to
    // 1.
    EXPECT_EQ(renderer->getScaleX(), 1.0f);
    EXPECT_EQ(renderer->getPosition(), Vec2(50, 10));
}

TEST_F(TextWidgetsTest, BitmapFontTextWaitsForItsFont) {
    // Font pages load from the data folders only.
    FileUtils::getInstance()->addSearchPath(dir_.path());
    ASSERT_TRUE(dir_.write("test.fnt", test::fntText()));
    // The page is solid white, so whatever part of it a glyph takes is drawn white and can be
    // counted.
    writeImage("page.png", 256, 64, Color4B(255, 255, 255, 255));
    TextBMFont* text = TextBMFont::create();
    EXPECT_EQ(text->getDescription(), "TextBMFont");
    // Without a font the widget holds the string back: its label stays empty until the font file
    // is set, which then applies "abc".
    text->setString("abc");
    Label* label = labelOf(text);
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(text->getContentSize(), Size(0, 0));

    text->setFntFile(dir_.file("test.fnt"));
    EXPECT_EQ(label->getString(), "abc");
    EXPECT_EQ(text->getContentSize(), Size(30, 20));
    // An empty file name leaves the loaded font in place, so the next string is still measured:
    // four letters of 10 make 40.
    text->setFntFile("");
    EXPECT_EQ(label->getString(), "abc");
    text->setString("abcd");
    EXPECT_EQ(text->getContentSize(), Size(40, 20));

    text->setPosition(Vec2(300, 300));
    scene_->addChild(text);
    renderScene();
    // The box read is exactly the 40 x 20 text centred on (300, 300).
    EXPECT_GT(whitePixels(280, 290, 320, 310), 100);

    auto* copy = dynamic_cast<TextBMFont*>(text->clone());
    ASSERT_NE(copy, nullptr);
    // The label would still be empty had the clone taken the string without the font.
    EXPECT_EQ(labelOf(copy)->getString(), "abcd");
    EXPECT_EQ(copy->getContentSize(), Size(40, 20));
}

}  // namespace
}  // namespace wren::ui
