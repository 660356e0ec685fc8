/*
 * Exercises how a rich text breaks its pieces into lines and places them. Layout happens when the
 * scene is drawn, so the tests push pieces, render once and then read the labels out of the
 * container. Expected sizes come from separate labels made with the same font and size, not from
 * fixed pixel numbers, and the monospaced font makes a share of the width the same as a share of
 * the characters. A text with a fixed box wraps, while one sized by its content stays on one line.
 */
#include "wren/ui/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/text/TextFixture.h"
#include "tests/wren/ui/WidgetFixture.h"
#include "wren/platform/FileUtils.h"
#include "wren/text/Label.h"

namespace wren::ui {
namespace {

class RichTextTest : public test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // A skip in the base set-up returns only from that function, so it has to be asked for
        // here before going on.
        if (IsSkipped()) return;
        FileUtils::getInstance()->addSearchPath(test::kDejaVuFolder);
    }

    // A monospaced piece, so that every character has the same width.
    static RichElementText* piece(const std::string& text, float size = 20) {
        return RichElementText::create(0, Color3B::WHITE, 255, text, test::kMono, size);
    }
    static Size measure(const std::string& text, float size = 20) {
        Label* label = Label::createWithTTF(text, test::kMono, size);
        // A label that could not be made gives a zero size, which callers guard against before
        // dividing the width up.
        return label ? label->getContentSize() : Size();
    }
    // A rich text of a fixed box, laid out by one draw.
    RichText* fixed(Size box, const std::vector<RichElement*>& pieces) {
        RichText* rich = RichText::create();
        // Without this the text would take the size of its content and the box would not make it
        // wrap.
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(box);
        for (RichElement* p : pieces) rich->pushBackElement(p);
        scene_->addChild(rich);
        renderScene();
        return rich;
    }
    // The pieces' labels in line order: text and position.
    struct Placed {
        std::string text;
        Vec2 position;
    };
    static std::vector<Placed> placed(RichText* rich) {
        std::vector<Placed> out;
        for (Node* node : rich->getContainer()->getChildren()) {
            // Children that are not labels are passed over, so the indexes in the result count
            // labels only.
            auto* label = dynamic_cast<Label*>(node);
            if (label) out.push_back({label->getString(), label->getPosition()});
        }
        return out;
    }
};

// A piece too long for the line is split by the share of its width that fits,
// without measuring glyphs; the rest is measured again on the next line.
TEST_F(RichTextTest, SplitsByProportion) {
    const std::string ten = "abcdefghij";
    const float width = measure(ten).width;
    ASSERT_GT(width, 0);
    struct Row {
        const char* name;
        float lineWidth;
        std::vector<std::string> lines;
    };
    // With ten characters of width w, a line of 5w is overstepped by 5w of 10w, so half is kept. A
    // line of a third is about 3.33w: 3 of 10 fit, then 3 of the remaining 7, then 3 of 4, and the
    // last letter fits whole.
    const Row rows[] = {
        {"half the piece: overstep 1/2, keep 5", width / 2, {"abcde", "fghij"}},
        {"two thirds: overstep 1/3, keep 6", width * 2 / 3, {"abcdef", "ghij"}},
        {"exactly the piece: stays on its line", width, {"abcdefghij"}},
        {"a third: the rest split again on each line", width / 3, {"abc", "def", "ghi", "j"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RichText* rich = fixed(Size(row.lineWidth, 200), {piece(ten)});
        const std::vector<Placed> got = placed(rich);
        ASSERT_EQ(got.size(), row.lines.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, row.lines[i]);
            EXPECT_EQ(got[i].position.x, 0.0f);
            if (i > 0) {
                // y grows upwards, so a later line has a smaller y.
                EXPECT_LT(got[i].position.y, got[i - 1].position.y);
            }
        }
        // Clears the scene for the next row.
        rich->removeFromParent();
    }
}

TEST_F(RichTextTest, PiecesStandOnTheBottomOfTheirLine) {
    const Size small = measure("ab", 14);
    const Size big = measure("cd", 28);
    // With equal heights, standing on the bottom and hanging from the top would look the same.
    ASSERT_LT(small.height, big.height);
    RichText* rich = fixed(Size(400, 100), {piece("ab", 14), piece("cd", 28)});
    const std::vector<Placed> got = placed(rich);
    ASSERT_EQ(got.size(), 2u);
    // The taller piece sets the height of the line, whose bottom is big.height below the top of
    // the box at 100. Both pieces get that y, and the second starts where the first ends.
    EXPECT_EQ(got[0].position, Vec2(0, 100 - big.height));
    EXPECT_EQ(got[1].position, Vec2(small.width, 100 - big.height));
    EXPECT_EQ(rich->getContentSize(), Size(400, 100));
    EXPECT_EQ(rich->getContainer()->getContentSize(), Size(400, 100));
}

// Lines that could never take a character must still end: each takes at least one.
TEST_F(RichTextTest, EveryLineTakesSomething) {
    // On a line of width 0 the share that fits is nothing, yet each line takes one letter, so
    // three letters make three lines.
    RichText* none = fixed(Size(0, 100), {piece("abc")});
    const std::vector<Placed> got = placed(none);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, "a");
    EXPECT_EQ(got[2].text, "c");

    const Size letter = measure("W", 40);
    // A single "W" is three times as wide as the line and cannot be split, so it stays whole on a
    // line of its own. The next piece then starts below it and is split letter by letter.
    RichText* narrow = fixed(Size(letter.width / 3, 100), {piece("W", 40), piece("xy", 40)});
    const std::vector<Placed> narrowGot = placed(narrow);
    ASSERT_EQ(narrowGot.size(), 3u);
    EXPECT_EQ(narrowGot[0].text, "W");
    EXPECT_EQ(narrowGot[1].text, "x");
    EXPECT_EQ(narrowGot[2].text, "y");
}

TEST_F(RichTextTest, SizedByItsContentItMakesOneLine) {
    RichText* rich = RichText::create();
    EXPECT_EQ(rich->getDescription(), "RichText");
    rich->pushBackElement(piece("abcdefghij"));
    rich->pushBackElement(piece("klm", 30));
    // The third piece asks for a font by a system name, so its size is not measured beforehand:
    // the width is only checked to exceed the first two, and the height is taken from its own
    // child.
    rich->pushBackElement(RichElementText::create(0, Color3B::WHITE, 255, "sys", "Some System Font", 20));
    scene_->addChild(rich);
    renderScene();
    const std::vector<Placed> got = placed(rich);
    ASSERT_EQ(got.size(), 3u);
    const Size first = measure("abcdefghij");
    const Size second = measure("klm", 30);
    // No box is set, so nothing wraps and the second piece follows the first at y 0.
    EXPECT_EQ(got[1].position, Vec2(first.width, 0));
    const Size size = rich->getContentSize();
    EXPECT_GT(size.width, first.width + second.width);
    // The line is as high as its highest piece. The first is left out, being the same font as the
    // second in a smaller size.
    EXPECT_EQ(size.height, std::max(second.height, rich->getContainer()->getChildren().at(2)->getContentSize().height));
}

TEST_F(RichTextTest, DisabledRichTextIsNotDrawn) {
    RichText* rich = RichText::create();
    // Disabled before the first draw, so that no labels exist yet: the empty container shows that
    // the layout itself was left out, and the draw after enabling makes up for it.
    rich->setEnabled(false);
    rich->pushBackElement(piece("hidden"));
    rich->setPosition(Vec2(300, 300));
    scene_->addChild(rich);
    renderScene();
    EXPECT_EQ(rich->getContainer()->getChildrenCount(), 0);
    EXPECT_EQ(at(300, 300), (test::Color{0, 0, 0, 255}));
    rich->setEnabled(true);
    renderScene();
    EXPECT_EQ(rich->getContainer()->getChildrenCount(), 1);
}

}  // namespace
}  // namespace wren::ui
