/*
 * Checks the point lists behind streak and spline nodes: how points are stored and resized, how a
 * distance along them maps to a position, and what gets submitted for drawing. The lists keep two
 * sizes apart, the entries that exist and the points in use, and several tests turn on that
 * difference. Streaks are tested without a GL context, while the spline needs one for its shader
 * program.
 */
#include "Kestrel/src/scene/StreakNode.h"

#include <gtest/gtest.h>

#include <climits>

#include "Kestrel/src/scene/SplineNode.h"
#include "Kestrel/src/scene/TextureSurface.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "wren/renderer/GLProgramCache.h"

namespace kestrel {
namespace {

// Calls the drawable directly, with no scene manager or culler in between.
std::vector<test::Submission> submit(Renderable* drawable) {
    test::RecordingRender recorder;
    drawable->submitRender(&recorder);
    return recorder.calls;
}

TEST(StreakNode, DrawsFromTheFirstPointOnceEnoughExist) {
    ref_ptr<StreakNode> streak(new StreakNode());
    ref_ptr<ITextureSurface> texture(new TextureSurface("trail.png"));
    for (int i = 0; i < 3; ++i) streak->setVertex(i, {float(i), 0}, {float(i), 1});
    // The start index is a threshold and not an offset: drawing needs more points than it, and
    // then begins at point 0. Three points are too few for index 3, four are enough and all four
    // are submitted.
    streak->setStartRenderIndex(3);
    EXPECT_TRUE(submit(streak.get()).empty()) << "no texture";
    streak->setTexture(texture.get());
    EXPECT_TRUE(submit(streak.get()).empty()) << "three points, start index 3";
    streak->setVertex(3, {3, 0}, {3, 1});
    const auto calls = submit(streak.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 4);
    EXPECT_EQ(calls[0].positions[0], Vector2F(0, 0));
    EXPECT_EQ(calls[0].uvs[3], Vector2F(3, 1));
    EXPECT_EQ(calls[0].strip, 0);
    // Scene coordinates: the node's transform is not applied.
    streak->addTransformUnit(TU_TRANSLATE)->setTranslate({100, 100});
    EXPECT_EQ(submit(streak.get())[0].positions[1], Vector2F(1, 0));
    streak->setVisible(false);
    EXPECT_TRUE(submit(streak.get()).empty());
}

TEST(StreakNode, SetVertexFillsResizedEntriesThenAppends) {
    ref_ptr<StreakNode> streak(new StreakNode());
    // Makes six entries but puts no point in use, so the count stays 0. The loop then fills those
    // six, and its seventh call has to append.
    streak->resizeVertex(6);
    EXPECT_EQ(streak->vertexNum(), 0);
    for (int i = 0; i < 7; ++i) streak->setVertex(i, {float(i), float(i)}, {float(i), 0});
    EXPECT_EQ(streak->vertexNum(), 7);
    EXPECT_EQ(streak->vertices().size(), 7u);
    EXPECT_EQ(streak->texcoords().size(), 7u);
    EXPECT_EQ(streak->vertices()[5], Vector2F(5, 5));
    EXPECT_EQ(streak->texcoords()[6], Vector2F(6, 0));

    // An index past the coordinates writes the position only; the lists stay equal.
    streak->cleanVertex();
    // The index picks only the texture coordinate. The position goes to the next free place, here
    // 0, whatever the index says.
    streak->setVertex(100, {8, 8}, {8, 8});
    EXPECT_EQ(streak->vertices()[0], Vector2F(8, 8));
    EXPECT_EQ(streak->texcoords()[0], Vector2F(0, 0));
    // Growing the lists leaves the number of points in use at 1. Of the three points added next,
    // the first takes the spare entry and the others are appended.
    streak->resizeVertex(2);
    EXPECT_EQ(streak->vertexNum(), 1);
    for (int i = 0; i < 3; ++i) streak->addVertex({1, 1});
    EXPECT_EQ(streak->vertexNum(), 4);
    EXPECT_EQ(streak->vertices().size(), streak->texcoords().size());
    // Shrinking below the points in use cuts their number too, from 4 to 1.
    streak->resizeVertex(1);
    EXPECT_EQ(streak->vertexNum(), 1) << "never more points than entries";

    streak->setVertexByIndex(0, {4, 4});
    streak->setVertexByIndex(1, {5, 5});  // not in use: nothing
    EXPECT_EQ(streak->vertices()[0], Vector2F(4, 4));
    EXPECT_EQ(streak->vertices().size(), 1u);
}

// Counts from a script: a huge one is refused before anything is reserved.
TEST(StreakNode, ResizeRefusesCountsPastTheLimit) {
    struct Case {
        int count;
        size_t entries;
    } cases[] = {
        {-1, 0},
        {0, 0},
        {3, 3},
        {StreakNode::kMaxVertices, size_t(StreakNode::kMaxVertices)},
        {StreakNode::kMaxVertices + 1, 4},
        {1000000000, 4},
        {INT_MAX, 4},
    };
    for (const Case& c : cases) {
        ref_ptr<StreakNode> streak(new StreakNode());
        // Starting from four entries tells a refusal, which leaves 4, from a clearing, which
        // leaves 0.
        streak->resizeVertex(4);
        streak->resizeVertex(c.count);
        EXPECT_EQ(streak->vertices().size(), c.entries) << c.count;
        EXPECT_EQ(streak->texcoords().size(), c.entries) << c.count;
    }
}

TEST(StreakNode, DistanceAlongThePoints) {
    ref_ptr<StreakNode> streak(new StreakNode());
    EXPECT_FLOAT_EQ(streak->distance(), 0);
    // Starts at a value no result has, to show that the call writes the origin even when it
    // returns false for an empty list.
    Vector2F out(9, 9);
    EXPECT_FALSE(streak->vertexFromDis(1, out));
    EXPECT_EQ(out, Vector2F(0, 0));
    streak->addVertex({0, 0});
    EXPECT_FLOAT_EQ(streak->distance(), 0);
    streak->addVertex({3, 4});
    streak->addVertex({3, 10});
    // The segments are 5 long (a 3-4-5 triangle) and 6 long.
    EXPECT_FLOAT_EQ(streak->distance(), 11);
    struct Case {
        float distance;
        Vector2F point;
        bool inside;
    } cases[] = {{0, {0, 0}, true}, {4, {2.4f, 3.2f}, true}, {5, {3, 4}, true}, {8, {3, 7}, true}, {11, {3, 10}, false}, {100, {3, 10}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(streak->vertexFromDis(c.distance, out), c.inside) << c.distance;
        EXPECT_NEAR(out.x, c.point.x, 1e-5f) << c.distance;
        EXPECT_NEAR(out.y, c.point.y, 1e-5f) << c.distance;
    }
}

// Needs GL: the spline takes its line program from the engine's cache.
class SplineNodeTest : public wren::test::GLTest {};

TEST_F(SplineNodeTest, PairsOfPointsMakeSegmentsInThePlainColourProgram) {
    ref_ptr<SplineNode> spline(new SplineNode());
    EXPECT_EQ(spline->getType(), 5);
    spline->addVertex({0, 0});
    // One point makes no segment, so nothing is submitted.
    EXPECT_TRUE(submit(spline.get()).empty());
    for (int i = 1; i < 5; ++i) spline->addVertex({float(i), 0});
    // Without a texture, still drawn; the renderer drops the odd fifth point.
    const auto calls = submit(spline.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, test::Submission::LINES);
    // The node passes on all five points, of which 0-1 and 2-3 form the segments.
    EXPECT_EQ(calls[0].count, 5);
    EXPECT_EQ(calls[0].texture, nullptr);
    EXPECT_EQ(calls[0].program,
              wren::GLProgramCache::getInstance()->getGLProgram(wren::GLProgramCache::SHADER_NAME_POSITION_COLOR));
    EXPECT_NE(calls[0].program, nullptr);
    spline->resizeVertex(2);
    EXPECT_EQ(spline->vertexNum(), 2);
    // The two points kept are (0, 0) and (1, 0), one unit apart.
    EXPECT_FLOAT_EQ(spline->distance(), 1);
}

}  // namespace
}  // namespace kestrel
