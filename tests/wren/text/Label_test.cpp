/*
 * Checks Label as a whole for TrueType text, drawn letter by letter from an atlas, and for
 * system-font text, drawn as one picture in a sprite. Setters only mark the content as changed;
 * the next getContentSize or render lays it out, and getContentUpdateCount counts those runs. A
 * system-font label is measured first and gets its picture later, when it is rendered in sight or
 * when getSystemFontSprite asks for a pending one. The order of getters and renders is therefore
 * part of what these tests check.
 */
#include "wren/text/Label.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/wren/text/TextFixture.h"
#include "wren/nodes/Sprite.h"
#include "wren/renderer/Texture2D.h"

namespace {

using namespace wren;
using wren::test::Color;
using wren::test::Ink;
using wren::test::kSans;

class LabelTest : public wren::test::TextTest {};

TEST_F(LabelTest, TrueTypeLabelDrawsItsTextWhereItStands) {
    Label* label = Label::createWithTTF("Hello", kSans, 40);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontKind(), LabelFontKind::TTF);
    label->setPosition(Vec2(300, 200));
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 80);
    // The text has one line and the label no box, so the height is exactly one line height.
    EXPECT_EQ(size.height, label->getCommonLineHeight());
    render(label);
    const Ink ink = this->ink();
    ASSERT_FALSE(ink.empty());
    // The position is the middle of the label, so the ink has to lie within half the size on each
    // side; 1 pixel is allowed for rounding.
    EXPECT_GE(ink.left, 300 - size.width / 2 - 1);
    EXPECT_LE(ink.right, 300 + size.width / 2 + 1);
    EXPECT_GE(ink.bottom, 200 - size.height / 2 - 1);
    EXPECT_LE(ink.top, 200 + size.height / 2 + 1);
    EXPECT_EQ(rgbaAt(ink.left, ink.bottom).g, rgbaAt(ink.left, ink.bottom).r) << "white text";
}

TEST_F(LabelTest, SameTextTwiceLaysOutOnce) {
    Label* label = Label::createWithTTF("abc", kSans, 20);
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    EXPECT_EQ(label->getContentUpdateCount(), 1u);
    // Setting the text it already has must not mark the label as changed, so neither the size nor
    // the render below lays it out again.
    label->setString("abc");
    label->getContentSize();
    render(label);
    EXPECT_EQ(label->getContentUpdateCount(), 1u);
    label->setString("xyz");
    // The text ends as it began, but xyz had already marked the label, and setting abc back does
    // not undo that. Both setters together cost one more layout.
    label->setString("abc");
    label->getContentSize();
    EXPECT_EQ(label->getContentUpdateCount(), 2u) << "a run of setters costs one layout";
}

TEST_F(LabelTest, TranslatedTextWaitsForTheTranslator) {
    struct Translator : IMutiLanguageVisitor {
        std::string out;
        // translate returns a reference, so the result is kept in a member that outlives the call.
        const std::string& translate(const std::string& key) override { return out = "[" + key + "]"; }
    } translator;
    Label* label = Label::createWithTTF("before", kSans, 20);
    ASSERT_NE(label, nullptr);
    label->setStringTranslated("TID_OK");
    EXPECT_EQ(label->getString(), "before") << "no translator installed: nothing changes";
    director_->setMutiLanguageVisitor(&translator);
    label->setStringTranslated("TID_OK");
    // The translator is a local object, so the director must not keep its pointer after this test.
    director_->setMutiLanguageVisitor(nullptr);
    EXPECT_EQ(label->getString(), "[TID_OK]");
}

TEST_F(LabelTest, MissingFontFile) {
    EXPECT_EQ(Label::createWithTTF("x", "no-such-font.ttf", 20), nullptr);
    // Where createWithTTF gives up and returns null, createWithFont takes the name as that of a
    // system font. The same call with a real font file, further down, makes a TrueType label.
    Label* label = Label::createWithFont("x", "no-such-font.ttf", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getSystemFontName(), "no-such-font.ttf");
    EXPECT_GT(label->getContentSize().width, 0) << "drawn in the default system font";
    EXPECT_EQ(label->getFontKind(), LabelFontKind::SYSTEM_FONT);
    EXPECT_NE(label->getSystemFontSprite(), nullptr);

    Label* ttf = Label::createWithFont("x", kSans, 20);
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(ttf->getFontKind(), LabelFontKind::TTF);
}

TEST_F(LabelTest, LetterSpriteSurvivesRelayoutAndGoesWithItsLetter) {
    Label* label = Label::createWithTTF("Hello", kSans, 30);
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2(200, 200));
    // The sprite for the o is made on request and becomes a child of the label, with the letter's
    // index as its tag.
    Sprite* letter = label->getLetter(4);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(label->getLetter(4), letter) << "one sprite per letter";
    EXPECT_EQ(label->getLetter(5), nullptr);

    // The longer text still has a letter at index 4, so the sprite has to live through the new
    // layout.
    label->setString("Hellos");
    render(label);
    EXPECT_EQ(label->getChildByTag(4), letter) << "still a letter of the text";
    // Moved away, the letter draws where the sprite is, not in the text.
    letter->setPosition(letter->getPosition() + Vec2(0, 150));
    // The sprite has moved but nothing has been rendered since, so this reads the previous frame
    // and must find the upper area empty. The render that follows draws the letter there.
    const Ink before = inkIn(0, 300, width(), height());
    render(label);
    EXPECT_TRUE(before.empty());
    EXPECT_FALSE(inkIn(0, 300, width(), height()).empty());

    // Two letters are left, so index 4 no longer exists and the label drops its sprite. The letter
    // pointer must not be used from here on.
    label->setString("Hi");
    label->getContentSize();
    EXPECT_EQ(label->getChildByTag(4), nullptr) << "its letter is gone";
    render(label);
}

TEST_F(LabelTest, DistanceFieldScaleReadsBackUnscaled) {
    Label* label = Label::create();
    ASSERT_TRUE(label->setTTFConfig(TrueTypeConfig(kSans, 25, GlyphSet::DYNAMIC, nullptr, true)));
    // Distance-field glyphs are made at size 50, so a label of 25 draws them at 25 / 50 = 0.5.
    // getScaleX leaves that factor out.
    EXPECT_FLOAT_EQ(label->getFontScale(), 0.5f);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);
    label->setScale(2);
    EXPECT_FLOAT_EQ(label->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 2.0f);
    // The node underneath holds the product of both scales, 2 * 0.5 = 1.
    EXPECT_FLOAT_EQ(label->Node::getScaleX(), 1.0f) << "2 x the font scale";
}

TEST_F(LabelTest, EmptyTextDropsLettersAndSize) {
    Label* label = Label::createWithTTF("Hello", kSans, 30);
    ASSERT_NE(label, nullptr);
    // Makes a letter sprite first, so that emptying the text has one to remove along with the
    // letters.
    ASSERT_NE(label->getLetter(0), nullptr);
    EXPECT_GT(label->getContentSize().width, 0);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_TRUE(label->getLetters().empty());
    EXPECT_EQ(label->getLetter(0), nullptr);
    EXPECT_EQ(label->getChildByTag(0), nullptr);
    render(label);
    EXPECT_TRUE(ink().empty());

    // With a box, the size comes from the box and not from the letters, so empty text does not
    // shrink it.
    Label* boxed = Label::createWithTTF("Hello", kSans, 30, Size(200, 50));
    ASSERT_NE(boxed, nullptr);
    boxed->getContentSize();
    boxed->setString("");
    EXPECT_EQ(boxed->getContentSize(), Size(200, 50)) << "the box stays";

    Label* system = Label::createWithSystemFont("Hello", "Arial", 20);
    EXPECT_GT(system->getContentSize().width, 0);
    system->setString("");
    EXPECT_EQ(system->getContentSize(), Size(0, 0));
    // The picture goes with the text, so no sprite of the old word is left to draw.
    EXPECT_EQ(system->getSystemFontSprite(), nullptr);
}

TEST_F(LabelTest, LineCount) {
    struct Case {
        const char* text;
        int lines;
    };
    // A break ends a line, and text after the last break counts only if there is some. "A\n\nB\n"
    // is therefore A, an empty line and B, which makes 3, while "\n\n" is two empty lines.
    const Case cases[] = {{"", 0}, {"A", 1}, {"A\n", 1}, {"A\nB", 2}, {"\n\n", 2}, {"A\n\nB\n", 3}};
    Label* label = Label::createWithTTF("", kSans, 20);
    ASSERT_NE(label, nullptr);
    for (const Case& c : cases) {
        label->setString(c.text);
        EXPECT_EQ(label->getStringNumLines(), c.lines) << '"' << c.text << '"';
    }
}

TEST_F(LabelTest, TakesNoChildrenFromOutside) {
    Label* label = Label::createWithTTF("Hi", kSans, 20);
    ASSERT_NE(label, nullptr);
    // The count is compared with the one from before, not with 0, because a label may have
    // children of its own.
    const ssize_t children = label->getChildrenCount();
    label->addChild(Node::create(), 0, 7);
    label->addChild(Node::create());
    EXPECT_EQ(label->getChildrenCount(), children);
}

TEST_F(LabelTest, ChildrenTakenAwayAreRebuilt) {
    Label* system = Label::createWithSystemFont("Hello", "Helvetica", 24);
    system->setPosition(Vec2(200, 200));
    render(system);
    // Takes away the sprite the label made for itself. The label must forget its pointer at once
    // and build a new sprite at the next render.
    system->removeAllChildren();
    EXPECT_EQ(system->getSystemFontSprite(), nullptr);
    render(system);
    EXPECT_NE(system->getSystemFontSprite(), nullptr);
    EXPECT_FALSE(ink().empty());

    Label* ttf = Label::createWithTTF("Hello", kSans, 24);
    ASSERT_NE(ttf, nullptr);
    ttf->setPosition(Vec2(200, 200));
    Sprite* letter = ttf->getLetter(1);
    ASSERT_NE(letter, nullptr);
    // Removes a letter sprite by the ordinary node call and then whatever else the label holds.
    // The text has to draw again afterwards, but the letter sprite does not return, since one is
    // made only when getLetter asks for it.
    ttf->removeChild(letter, true);
    ttf->removeAllChildren();
    render(ttf);
    EXPECT_FALSE(ink().empty());
    EXPECT_EQ(ttf->getChildByTag(1), nullptr);
}

TEST_F(LabelTest, DescriptionNamesTheText) {
    Label* label = Label::createWithTTF("Hi", kSans, 20);
    ASSERT_NE(label, nullptr);
    label->setTag(3);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 3, Label = 'Hi'>");
}

// ---- system-font labels ------------------------------------------------------

TEST_F(LabelTest, SystemFontLabelIsTheSizeOfItsTexture) {
    Label* label = Label::createWithSystemFont("Hello", "Helvetica", 24);
    const Size size = label->getContentSize();
    Sprite* sprite = label->getSystemFontSprite();
    ASSERT_NE(sprite, nullptr);
    // The label is exactly as large as its picture, with no scaling between them.
    EXPECT_EQ(size, sprite->getTexture()->getContentSize());
    EXPECT_GT(size.width, 30);

    label->setPosition(Vec2(200, 200));
    render(label);
    const Ink ink = this->ink();
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 200 - size.width / 2 - 1);
    EXPECT_LE(ink.right, 200 + size.width / 2 + 1);
}

// A system-font label is measured when its text is set and drawn only once it shows:
// the measured size must be the size of the picture drawn later, whatever the text.
TEST_F(LabelTest, SystemFontLabelMeasuredBeforeItIsDrawn) {
    struct Case {
        const char* text;
        Size box;
        TextHAlignment align;
        int outline;
    };
    // The rows vary what could make measuring and drawing disagree: line breaks, wrapping at width
    // 90, cutting to a box 30 high, an outline that adds to the size, mixed scripts, and text made
    // of blanks alone.
    const Case cases[] = {
        {"Hello", Size(0, 0), TextHAlignment::LEFT, 0},
        {"Two\nlines, the second longer", Size(0, 0), TextHAlignment::CENTER, 0},
        {"A long text wrapped in a narrow box of its own", Size(90, 0), TextHAlignment::LEFT, 0},
        {"Cut to the box's lines", Size(60, 30), TextHAlignment::RIGHT, 0},
        {"Outlined", Size(0, 0), TextHAlignment::LEFT, 3},
        {"中文和English混排", Size(0, 0), TextHAlignment::LEFT, 0},
        {"   ", Size(0, 0), TextHAlignment::LEFT, 0},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithSystemFont(c.text, "Helvetica", 20, c.box, c.align);
        if (c.outline > 0) label->enableOutline(Color4B(255, 0, 0, 255), c.outline);
        // The order matters: the size is read while there is no picture yet, then
        // getSystemFontSprite makes it, and its texture must have that size. The label is asked
        // once more to show that drawing did not change the answer.
        const Size measured = label->getContentSize();
        EXPECT_EQ(label->getChildrenCount(), 0) << c.text << ": nothing drawn before it shows";
        Sprite* sprite = label->getSystemFontSprite();
        ASSERT_NE(sprite, nullptr) << c.text;
        EXPECT_EQ(sprite->getTexture()->getContentSize(), measured) << c.text;
        EXPECT_EQ(label->getContentSize(), measured) << c.text;
    }
}

TEST_F(LabelTest, SystemFontLabelOutOfSightIsNotDrawn) {
    Label* away = Label::createWithSystemFont("Score 10", "Helvetica", 24);
    away->setPosition(Vec2(-2000, 300));
    render(away);
    EXPECT_EQ(away->getChildrenCount(), 0) << "no picture for a label off the screen";
    EXPECT_TRUE(ink().empty());

    away->setPosition(Vec2(300, 300));
    render(away);
    // The one child is the sprite of the text; with no shadow enabled there is no second.
    EXPECT_EQ(away->getChildrenCount(), 1) << "drawn once it comes into sight";
    EXPECT_FALSE(ink().empty());

    // A new number of the same width is drawn into the same texture when it shows.
    Texture2D* texture = away->getSystemFontSprite()->getTexture();
    away->setString("Score 47");
    render(away);
    ASSERT_NE(away->getSystemFontSprite(), nullptr);
    EXPECT_EQ(away->getSystemFontSprite()->getTexture(), texture);
}

TEST_F(LabelTest, SystemFontOutlineBecomesTheStroke) {
    Label* plain = Label::createWithSystemFont("Hello", "Helvetica", 24);
    Label* outlined = Label::createWithSystemFont("Hello", "Helvetica", 24);
    outlined->enableOutline(Color4B(255, 0, 0, 255), 2);
    // Asking for the size also brings the font definition up to date before its stroke is read.
    const Size a = plain->getContentSize();
    const Size b = outlined->getContentSize();
    const FontDefinition& definition = outlined->getFontDefinition();
    // For a system font the outline is not left to a shader but drawn into the picture as a stroke
    // of the font definition. The stroke colour has no alpha of its own.
    EXPECT_TRUE(definition.strokeEnabled);
    EXPECT_FLOAT_EQ(definition.strokeSize, 2);
    EXPECT_EQ(definition.strokeColor, Color3B(255, 0, 0));
    // A stroke of 2 runs along all sides, so width and height both grow by 2 * 2 = 4.
    EXPECT_EQ(b, Size(a.width + 4, a.height + 4));

    outlined->setPosition(Vec2(300, 300));
    render(outlined);
    const int red = countPixels(200, 250, 400, 350, [](Color c) { return c.r > 200 && c.g < 60; });
    EXPECT_GT(red, 20) << "the stroke shows in its colour";

    outlined->disableEffect();
    EXPECT_EQ(outlined->getSystemFontName(), "Helvetica") << "the font stays";
    // Without the stroke the label has to return to the plain size, so the extra 4 must not
    // linger.
    EXPECT_EQ(outlined->getContentSize(), a);
}

TEST_F(LabelTest, SystemFontShadowIsASecondSpriteAtTheOffset) {
    Label* label = Label::createWithSystemFont("Hello", "Helvetica", 24);
    label->enableShadow(Color4B(0, 0, 255, 255), Size(2, -2));
    label->setPosition(Vec2(300, 300));
    render(label);
    Sprite* shadow = label->getShadowSprite();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getPosition(), Vec2(2, -2));
    EXPECT_EQ(shadow->getColor(), Color3B(0, 0, 255));
    // The shadow draws the same texture tinted by the sprite's colour, so it needs no picture of
    // its own.
    EXPECT_EQ(shadow->getTexture(), label->getSystemFontSprite()->getTexture());
    const int blue = countPixels(200, 250, 400, 350, [](Color c) { return c.b > 200 && c.r < 60; });
    EXPECT_GT(blue, 20);
}

TEST_F(LabelTest, OpaqueSystemFontTextRendersOnce) {
    Label* label = Label::createWithSystemFont("Hello", "Helvetica", 24);
    label->setPosition(Vec2(300, 300));
    for (int frame = 0; frame < 3; ++frame) render(label);
    // Three renders of unchanged text cost the one update of the first frame.
    EXPECT_EQ(label->getContentUpdateCount(), 1u);

    label->setTextColor(Color4B(255, 255, 255, 128));
    for (int frame = 0; frame < 3; ++frame) render(label);
    // The 1 from before plus one for each of the three frames. With a translucent text colour the
    // picture is updated every time the label is rendered.
    EXPECT_EQ(label->getContentUpdateCount(), 4u) << "a translucent text colour never matches the texture";
}

TEST_F(LabelTest, SystemFontDrawsCJKThroughTheFallbackFont) {
    Label* label = Label::createWithSystemFont("中文", "Helvetica", 30);
    label->setPosition(Vec2(300, 300));
    // Each letter is as wide as the font size, so two take 2 * 30 = 60.
    EXPECT_EQ(label->getContentSize().width, 60) << "two full-width letters, not missing-letter boxes";
    render(label);
    EXPECT_GT(ink().count, 100);
}

}  // namespace
