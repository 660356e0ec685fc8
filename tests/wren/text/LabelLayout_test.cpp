/*
 * Checks how label text is broken into lines and where its letters land, over a bitmap font with
 * round glyph sizes, so expected positions can be worked out by hand. A test sets the box, line
 * width and alignment, then asks for the content size, which runs the layout, and only then reads
 * the letter records and the wrapped text. A record's position is the top-left corner of the
 * letter, with y counted up from the bottom of the label.
 */
#include "wren/text/LabelLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/text/BMFontFixture.h"
#include "tests/wren/text/TextFixture.h"
#include "wren/base/StringUtils.h"
#include "wren/text/Label.h"

namespace {

using namespace wren;

// Layout over a generated bitmap font: Latin letters 10 wide and advancing 10, CJK
// letters 20 and 20, a W 14 wide advancing 10, lines 20 high.
class LabelLayoutTest : public wren::test::FntTest {
protected:
    Label* make(const std::string& text) {
        Label* label = Label::createWithBMFont(dir_.file("font.fnt"), text);
        EXPECT_NE(label, nullptr);
        return label;
    }

    // The right edge of the last letter of each laid-out line (x + width).
    static std::vector<float> lineEnds(const Label& label) {
        std::vector<float> ends;
        const std::u16string& text = label.getUtf16Text();
        // -1 means that the line has no valid letter yet. A line break pushes the value even then,
        // but text after the last break is pushed only if it had a letter, so "ab\n" gives the
        // single end 20.
        float end = -1;
        for (int i = 0; i < label.getVisibleLetterCount(); ++i) {
            const Label::LetterRecord& letter = label.getLetters()[static_cast<size_t>(i)];
            // Record i belongs to character i of the wrapped text, and line breaks have records of
            // their own, so both can be walked with one index.
            if (text[static_cast<size_t>(i)] == u'\n') {
                ends.push_back(end);
                end = -1;
            } else if (letter.def.valid) {
                // Letters without a glyph leave the end where it was: "a?" ends at 10, the right
                // edge of the a.
                end = letter.position.x + letter.contentSize.width;
            }
        }
        if (end >= 0) ends.push_back(end);
        return ends;
    }
};

std::string utf8(const std::u16string& text) {
    std::string out;
    utf16ToUtf8(text, out);
    return out;
}

TEST_F(LabelLayoutTest, Table) {
    struct Row {
        const char* name;
        const char* text;
        unsigned boxWidth, boxHeight, maxLineWidth;
        TextHAlignment align;
        const char* laidOut;  // the text after wrapping
        int visible;          // letter records made
        Size size;
        std::vector<float> lineEnds;
    };
    // A box of height 50 holds two whole lines of 20, so "a\nb\nc\nd" gets records for a, b and
    // their breaks only. At width 55, "aa bb" takes 50 and cc goes down, the break taking the
    // place of the space, so the text stays 8 long. Between CJK and Latin there is no space to
    // replace, so a break is inserted and 5 letters become 6 records.
    const Row rows[] = {
        {"box of 2.5 lines keeps two", "a\nb\nc\nd", 0, 50, 0, TextHAlignment::LEFT, "a\nb\nc\nd", 4, Size(10, 50),
         {10, 10}},
        {"trailing newline adds no line", "ab\n", 0, 0, 0, TextHAlignment::LEFT, "ab\n", 3, Size(20, 20), {20}},
        {"words break before the one crossing the width", "aa bb cc", 0, 0, 55, TextHAlignment::LEFT, "aa bb\ncc", 8,
         Size(50, 40), {50, 20}},
        {"CJK then Latin splits at the boundary", "中文abc", 0, 0, 55, TextHAlignment::LEFT, "中文\nabc", 6,
         Size(40, 40), {40, 30}},
        {"right-aligned lines end at the box edge", "aa\nbbb", 200, 0, 0, TextHAlignment::RIGHT, "aa\nbbb", 6,
         Size(200, 40), {200, 200}},
        {"centred lines share the middle", "aa\nbbbb", 0, 0, 0, TextHAlignment::CENTER, "aa\nbbbb", 7, Size(40, 40),
         {30, 40}},
        {"a last glyph wider than its advance widens the content", "aW", 0, 0, 0, TextHAlignment::LEFT, "aW", 2,
         Size(24, 20), {24}},
        {"a CJK letter wider than the line keeps a line of its own", "中中", 0, 0, 15, TextHAlignment::LEFT,
         "中\n中", 3, Size(20, 40), {20, 20}},
        {"a line ending in a letter without glyph is not shifted", "a?\nbb", 100, 0, 0, TextHAlignment::RIGHT,
         "a?\nbb", 5, Size(100, 40), {10, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Label* label = make(row.text);
        ASSERT_NE(label, nullptr);
        // The setters only mark the text as changed. The getContentSize call below runs the
        // layout, so it has to precede the checks of text and letters.
        label->setDimensions(row.boxWidth, row.boxHeight);
        if (row.maxLineWidth) label->setMaxLineWidth(row.maxLineWidth);
        label->setAlignment(row.align, TextVAlignment::TOP);
        EXPECT_EQ(label->getContentSize(), row.size);
        EXPECT_EQ(utf8(label->getUtf16Text()), row.laidOut);
        EXPECT_EQ(label->getVisibleLetterCount(), row.visible);
        EXPECT_EQ(label->getLetters().size(), static_cast<size_t>(row.visible)) << "no records beyond";
        EXPECT_EQ(lineEnds(*label), row.lineEnds);
    }
}

TEST_F(LabelLayoutTest, LinesStartAtTheBoxTopAndDrawThere) {
    Label* label = make("ab\ncd");
    label->setDimensions(100, 100);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(100, 100));
    label->getContentSize();
    const auto& letters = label->getLetters();
    EXPECT_EQ(letters[0].position, Vec2(0, 100)) << "top-left corner of the first letter";
    // Index 2 is the record of the line break, so c is letter 3. Its line starts one line height
    // below the first: 100 - 20 = 80.
    EXPECT_EQ(letters[3].position, Vec2(0, 80));
    EXPECT_EQ(letters[4].position, Vec2(10, 80));
    render(label);
    const test::Ink ink = this->ink();
    // Two letters of 10 fill columns 100 to 119. The box top is at 100 + 100 = 200, and two lines
    // of 20 fill rows 199 down to 160.
    EXPECT_EQ(ink.left, 100);
    EXPECT_EQ(ink.right, 119);
    EXPECT_EQ(ink.top, 199);
    EXPECT_EQ(ink.bottom, 160);
}

TEST_F(LabelLayoutTest, VerticalAlignmentInTheBox) {
    struct Row {
        TextVAlignment align;
        float firstTop;
    };
    // One 20-high line in a 100-high box.
    const Row rows[] = {{TextVAlignment::TOP, 100}, {TextVAlignment::CENTER, 60}, {TextVAlignment::BOTTOM, 20}};
    for (const Row& row : rows) {
        Label* label = make("ab");
        label->setDimensions(0, 100);
        label->setAlignment(TextHAlignment::LEFT, row.align);
        label->getContentSize();
        EXPECT_EQ(label->getLetters()[0].position.y, row.firstTop) << static_cast<int>(row.align);
    }
}

// A letter the font lacks is left out and named in the log as itself: a Chinese letter
// cut to one byte wrote a stray byte there that told nothing of which letter it was.
TEST_F(LabelLayoutTest, ALetterTheFontLacksIsLoggedWhole) {
    Label* label = make("a\u5B57b");
    // The missing letter is logged when the layout looks it up, so the capture has to be running
    // before the size is asked for.
    testing::internal::CaptureStdout();
    label->getContentSize();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("for letter: \u5B57 (U+5B57)"), std::string::npos) << log;
    // The letter keeps its record, marked invalid, so later indexes do not shift; it takes no
    // width, so b starts at 10, right after the a.
    EXPECT_FALSE(label->getLetters()[1].def.valid);
    EXPECT_EQ(label->getLetters()[2].position.x, 10) << "the next letter takes its place";
}

TEST_F(LabelLayoutTest, KerningMovesTheSecondLetter) {
    Label* label = make("AV");
    label->getContentSize();
    EXPECT_EQ(label->getHorizontalKernings(), (std::vector<int>{0, -2}));
    // The V would start at the advance of the A, 10, and the kerning pulls it back to 8. The line
    // then ends at 8 + 10 = 18.
    EXPECT_EQ(label->getLetters()[1].position.x, 8);
    EXPECT_EQ(label->getContentSize().width, 18);
}

}  // namespace
