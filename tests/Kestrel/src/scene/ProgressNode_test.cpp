/*
 * Checks the triangles a ProgressNode hands to its renderer, using a recorder in place of a real
 * one. A test sets size, textures and percent, submits the node once and compares the corners that
 * were recorded. The bar spans the node's width around its origin and is cut at the right
 * according to the percent.
 */
#include "Kestrel/src/scene/ProgressNode.h"

#include <gtest/gtest.h>

#include "tests/Kestrel/src/scene/SceneFixture.h"

namespace kestrel {
namespace {

class ProgressNodeTest : public wren::test::GLTest {
protected:
    void SetUp() override {
        wren::test::GLTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be looked for
        // here.
        if (IsSkipped()) return;
        folders_.clear();
        ASSERT_TRUE(folders_.writeBundle("back.png", test::solidPng(2, 2, 0, 0, 0)));
        ASSERT_TRUE(folders_.writeBundle("bar.png", test::solidPng(2, 2, 0, 255, 0)));
    }
    void TearDown() override {
        // The texture cache is one shared object, so without this its textures would carry over
        // into the next test.
        TextureMan::instance()->clear();
        folders_.clear();
    }

    // The calls are returned as copies, so they stay valid when the node changes afterwards.
    std::vector<test::Submission> submit(Renderable* drawable) {
        test::RecordingRender recorder;
        drawable->submitRender(&recorder);
        return recorder.calls;
    }
    // Starts from the first corner, so the submission must hold at least one.
    static float minX(const test::Submission& s) {
        float x = s.positions[0].x;
        for (const Vector2F& p : s.positions) x = std::min(x, p.x);
        return x;
    }
    static float maxX(const test::Submission& s) {
        float x = s.positions[0].x;
        for (const Vector2F& p : s.positions) x = std::max(x, p.x);
        return x;
    }

    const test::TestFolders& folders_ = test::TestFolders::get();
};

// The right edge is -50 + 100 * percent: 0.25 gives -25. A percent of 1.5 gives 100, as the value
// is not clamped. The background keeps its full width throughout and comes first, so the bar is
// drawn over it.
TEST_F(ProgressNodeTest, TheBarFillsFromTheLeftEdge) {
    ref_ptr<ProgressNode> bar(new ProgressNode());
    bar->setSize({100, 10});
    bar->setBackTexture(HashString("back.png"));
    bar->setBarTexture(HashString("bar.png"));
    bar->setBarColor(ColorI(0, 255, 0, 255));
    struct Case {
        float percent;
        float right;
    } cases[] = {{0.25f, -25}, {0, -50}, {1, 50}, {1.5f, 100}};
    for (const Case& c : cases) {
        bar->setPercent(c.percent);
        const auto calls = submit(bar.get());
        ASSERT_EQ(calls.size(), 2u) << c.percent;
        EXPECT_EQ(calls[0].texture, bar->backTexture());
        EXPECT_FLOAT_EQ(minX(calls[0]), -50) << c.percent;
        EXPECT_FLOAT_EQ(maxX(calls[0]), 50) << c.percent;
        EXPECT_EQ(calls[1].texture, bar->barTexture());
        EXPECT_EQ(calls[1].colour, ColorI(0, 255, 0, 255));
        // Two triangles of three corners each.
        EXPECT_EQ(calls[1].count, 6);
        EXPECT_FLOAT_EQ(minX(calls[1]), -50) << c.percent;
        EXPECT_FLOAT_EQ(maxX(calls[1]), c.right) << c.percent;
    }
}

TEST_F(ProgressNodeTest, DrawnLevelAtTheWorldPositionOfATurnedNode) {
    ref_ptr<ProgressNode> bar(new ProgressNode());
    bar->setSize({100, 10});
    bar->setPercent(0.25f);
    bar->setBarTexture(HashString("bar.png"));
    bar->addTransformUnit(TU_ROTATE)->setRotationAngle(90);
    bar->addTransformUnit(TU_SCALE)->setScale({3, 3});
    bar->addTransformUnit(TU_TRANSLATE)->setTranslate({5, 7});
    const auto calls = submit(bar.get());
    ASSERT_EQ(calls.size(), 1u) << "no background texture, only the bar";
    // Left-bottom, right-bottom, right-top, ...: unturned, unscaled, moved.
    EXPECT_EQ(calls[0].positions[0], Vector2F(-45, 2));
    EXPECT_EQ(calls[0].positions[2], Vector2F(-20, 12));
}

TEST_F(ProgressNodeTest, ACloneIsAProgressNodeWithTheBuiltGeometry) {
    ref_ptr<ProgressNode> bar(new ProgressNode());
    bar->setId(HashString("hp"));
    bar->setSize({100, 10});
    bar->setCenter({10, 0});
    bar->setPercent(0.5f);
    bar->setBarTexture(HashString("bar.png"));
    bar->setBarTexCoord(2, {1, 1});
    // Builds the corners before the clone is taken, because the clone receives these corners and
    // not the percent or centre behind them.
    bar->rebuild();
    ref_ptr<Node2D> copy = bar->clone(true);
    ASSERT_EQ(copy->getType(), Node2D::KIND_PROGRESS);
    auto* clone = static_cast<ProgressNode*>(copy.get());
    EXPECT_EQ(clone->getName(), "hp");
    EXPECT_EQ(clone->barTexture(), bar->barTexture());
    EXPECT_EQ(clone->getSize(), Vector2F(100, 10));
    EXPECT_FLOAT_EQ(clone->getPercent(), 0);
    EXPECT_EQ(clone->getCenter(), Vector2F(0, 0));
    // It draws the geometry it was given until its percent changes.
    auto calls = submit(clone);
    ASSERT_EQ(calls.size(), 1u);
    // Half of the width ends at 0, and the source's centre of 10 moves that to 10.
    EXPECT_FLOAT_EQ(maxX(calls[0]), 10);
    EXPECT_EQ(calls[0].uvs[2], Vector2F(1, 1));
    // Now the clone builds its own corners around its own centre of (0, 0), so the shift by 10 is
    // gone.
    clone->setPercent(0.5f);
    calls = submit(clone);
    EXPECT_FLOAT_EQ(minX(calls[0]), -50);
    EXPECT_FLOAT_EQ(maxX(calls[0]), 0);
}

}  // namespace
}  // namespace kestrel
