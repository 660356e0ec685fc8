/*
 * Checks the geometry, colour, program and text that a text node submits, with a generated bitmap
 * font where exact widths matter and a TrueType font elsewhere. A node is made through the scene
 * manager, given a font and a text, and submitted straight to a recording renderer. The setters
 * only change the node's state; the label behind it is made and brought up to date by a submit.
 * That is why the tests submit before they look at the label.
 */
#include "Kestrel/src/scene/StaticTextNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "tests/wren/text/BMFontFixture.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/text/Label.h"

namespace kestrel {
namespace {

// An absolute path on the system: the tests that use it need this font installed there.
constexpr const char* kSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Turns every key into "<key>!".
class Translator : public IMutiLanguageVisitor {
public:
    // The result refers to last_, so the next call overwrites it; a caller that needs it longer
    // must copy it.
    const std::string& translate(const std::string& key) override {
        last_ = key + "!";
        return last_;
    }

private:
    std::string last_;
};

class StaticTextNodeTest : public test::SceneTest {
protected:
    void TearDown() override {
        // The translator is a local of the test body and is already gone here, so the director
        // must drop its pointer before the base class tears the scene down.
        director_->setMutiLanguageVisitor(nullptr);
        test::SceneTest::TearDown();
    }

    ref_ptr<StaticTextNode> text(const std::string& font, bool trueType, float size = 40) {
        // The type is chosen by its string name, which is what makes the unchecked cast below
        // valid.
        ref_ptr<Node2D> node = manager_->createNode2D("title", std::string("scene2d.text"));
        auto* t = static_cast<StaticTextNode*>(node.get());
        t->setFontName(font, trueType);
        t->setFontSize(size);
        return ref_ptr<StaticTextNode>(t);
    }
    // A bitmap font of 20-point CJK glyphs, 20 points apart.
    std::string bitmapFont() {
        EXPECT_TRUE(write("fonts/test.fnt", wren::test::fntText()));
        EXPECT_TRUE(wren::test::writeFntPage(folders_.bundle() + "/fonts/page.png"));
        return "fonts/test.fnt";
    }
    std::vector<test::Submission> submit(Renderable* drawable) {
        test::RecordingRender recorder;
        drawable->submitRender(&recorder);
        return recorder.calls;
    }
    // Dereferences both iterators, so the submission must have at least one position.
    static std::pair<float, float> spanX(const test::Submission& s) {
        auto [lo, hi] = std::minmax_element(s.positions.begin(), s.positions.end(),
                                            [](const Vector2F& a, const Vector2F& b) { return a.x < b.x; });
        return {lo->x, hi->x};
    }

};

TEST_F(StaticTextNodeTest, TwoGlyphsFortyPointsWideAreCentredInSceneUnits) {
    ref_ptr<StaticTextNode> t = text(bitmapFont(), false);
    t->setText("\xE4\xB8\xAD\xE6\x96\x87");  // 中文: two 20-point glyphs, 20 apart
    t->setColor(ColorI(10, 20, 30, 255));
    auto calls = submit(t.get());
    ASSERT_EQ(calls.size(), 1u);
    // Two glyphs of two triangles each: 2 x 6 vertices.
    EXPECT_EQ(calls[0].count, 12);
    auto [left, right] = spanX(calls[0]);
    // The text is 40 points wide and spans 0.5 scene units, so 80 points make one unit here, half
    // of them on each side of the origin.
    EXPECT_FLOAT_EQ(left, -0.25f);
    EXPECT_FLOAT_EQ(right, 0.25f);
    EXPECT_EQ(calls[0].colour, ColorI(10, 20, 30, 255));
    EXPECT_EQ(calls[0].program, nullptr) << "a bitmap font draws with the default program";
    ASSERT_NE(calls[0].texture, nullptr);
    EXPECT_NE(calls[0].texture->getTextureId(), 0u);

    // The offset moves the glyphs; the node's transform too.
    t->setPosition({1, 0.5f});
    // Offset 1 and translation 10 put the centre at x = 11, so the edges are 11 - 0.25 and 11 +
    // 0.25.
    t->addTransformUnit(TU_TRANSLATE)->setTranslate({10, 0});
    calls = submit(t.get());
    std::tie(left, right) = spanX(calls[0]);
    EXPECT_FLOAT_EQ(left, 10.75f);
    EXPECT_FLOAT_EQ(right, 11.25f);

    // With the shadow each batch goes twice, black and displaced first.
    t->setEnableShadow(true);
    calls = submit(t.get());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].colour, ColorI::Black);
    // The shadow lies 0.03 to the right and 0.03 down.
    EXPECT_NEAR(calls[0].positions[0].x - calls[1].positions[0].x, 0.03f, 1e-5f);
    EXPECT_NEAR(calls[0].positions[0].y - calls[1].positions[0].y, -0.03f, 1e-5f);
    EXPECT_EQ(calls[1].colour, ColorI(10, 20, 30, 255));

    // The shadow is still on, yet the box ends at 11.25 and not 11.28: it measures the text alone.
    const RectF& box = t->worldBox(true);
    EXPECT_FLOAT_EQ(box.lt.x, 10.75f);
    EXPECT_FLOAT_EQ(box.rb.x, 11.25f);
}

TEST_F(StaticTextNodeTest, TheLabelIsMadeAtTheFirstDrawAndLaidOutOnlyOnChange) {
    ref_ptr<StaticTextNode> t = text(kSansFile, true);
    t->setText("Kestrel");
    EXPECT_EQ(t->label(), nullptr);
    auto calls = submit(t.get());
    ASSERT_NE(t->label(), nullptr);
    ASSERT_FALSE(calls.empty());
    // The label itself is hidden, though its glyphs have just been submitted by the node.
    EXPECT_FALSE(t->label()->isVisible());
    EXPECT_EQ(calls[0].program, wren::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorForText"));
    // Kept as the baseline: a further layout raises this count, so the checks below can tell a
    // reused layout from a new one.
    const uint32_t layouts = t->label()->getContentUpdateCount();
    const auto [left, right] = spanX(calls[0]);
    EXPECT_NEAR(left, -right, 1e-4f) << "centred";

    t->setText("Kestrel");
    submit(t.get());
    EXPECT_EQ(t->label()->getContentUpdateCount(), layouts) << "the same text changes nothing";

    // A new size is taken only by a new label: the glyphs keep theirs.
    t->setFontSize(80);
    calls = submit(t.get());
    // The size change costs one layout even though the glyphs come out the same.
    EXPECT_EQ(t->label()->getContentUpdateCount(), layouts + 1);
    EXPECT_EQ(spanX(calls[0]), std::make_pair(left, right));

    t->setText("");
    // Copied by value, so that a change made to the box during the submit would show in the
    // comparison.
    const RectF before = t->worldBox(false);
    EXPECT_TRUE(submit(t.get()).empty()) << "an empty text draws nothing";
    EXPECT_EQ(t->worldBox(false), before);
}

TEST_F(StaticTextNodeTest, WithoutItsFontNothingIsDrawnUntilOneIsGiven) {
    ref_ptr<StaticTextNode> t = text("/no/such/font.ttf", true);
    t->setText("abc");
    // The failure is not remembered: no label is kept, so the next submit after setFontName tries
    // again with the new font.
    EXPECT_TRUE(submit(t.get()).empty());
    EXPECT_EQ(t->label(), nullptr);
    t->setFontName(kSansFile, true);
    EXPECT_FALSE(submit(t.get()).empty());
}

TEST_F(StaticTextNodeTest, AKeyIsTranslatedFromTheFirstDraw) {
    // Declared before the node, so it is destroyed after it.
    Translator translator;
    director_->setMutiLanguageVisitor(&translator);
    ref_ptr<StaticTextNode> t = text(kSansFile, true);
    t->setText("TID_NAME", true);
    submit(t.get());
    ASSERT_NE(t->label(), nullptr);
    EXPECT_EQ(t->label()->getString(), "TID_NAME!");
    t->setText("TID_OTHER", true);
    submit(t.get());
    EXPECT_EQ(t->label()->getString(), "TID_OTHER!");
    // Without the second argument the text is no key and skips the translator, otherwise it would
    // read "plain!".
    t->setText("plain");
    submit(t.get());
    EXPECT_EQ(t->label()->getString(), "plain");
}

}  // namespace
}  // namespace kestrel
