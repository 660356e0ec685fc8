/*
 * Tests a node that keeps a pool of billboards, lends them out, takes them back and draws the lent
 * ones as textured quads. Each test gets its set from makeSet and judges it by the counts and
 * lists it reports, by the corners and uvs a RecordingRender keeps, or, in the last test, by
 * pixels of a drawn frame. The billboards are raw pointers on loan, so each test holds the set in
 * a ref_ptr while it uses them.
 */
#include "Kestrel/src/scene/BillboardSet.h"

#include <gtest/gtest.h>

#include <vector>

#include "Kestrel/src/scene/WrenRender.h"
#include "tests/Kestrel/src/scene/EffectFixture.h"

namespace kestrel {
namespace {

using test::capturedStderr;
using wren::test::Color;

class BillboardSetTest : public test::EffectTest {
protected:
    // The cast relies on KIND_BILLBOARD giving a BillboardSet. The set is not yet in the scene
    // tree: tests that call submitRender themselves don't need it there, and the one that draws a
    // frame adds it to the root.
    ref_ptr<BillboardSet> makeSet(int pool) {
        ref_ptr<Node2D> node = manager_->createNode2D("sparks", Node2D::KIND_BILLBOARD);
        ref_ptr<BillboardSet> set(static_cast<BillboardSet*>(node.get()));
        set->setPoolSize(pool);
        return set;
    }
    // Copies the active list so that it compares with a braced vector, order included: billboards
    // are listed in the order they were lent.
    static std::vector<Billboard*> listed(const std::list<Billboard*>& list) { return {list.begin(), list.end()}; }
};

TEST_F(BillboardSetTest, ThePoolOnlyGrowsAndIsCapped) {
    ref_ptr<BillboardSet> set = makeSet(10);
    EXPECT_EQ(set->getType(), Node2D::KIND_BILLBOARD);
    // Asking for fewer than the pool holds changes nothing: 4 after 10 leaves 10, all of them
    // free.
    set->setPoolSize(4);
    EXPECT_EQ(set->getPoolSize(), 10);
    EXPECT_EQ(set->freeCount(), 10u);
    const std::string log = capturedStderr([&] { set->setPoolSize(100000); });
    EXPECT_EQ(set->getPoolSize(), BillboardSet::kMaxBillboards);
    EXPECT_NE(log.find("100000 billboards asked, 4096 made"), std::string::npos) << log;
}

TEST_F(BillboardSetTest, BillboardsAreLentAndTakenBack) {
    ref_ptr<BillboardSet> set = makeSet(2);
    // Has to come before the billboards are taken, as takeBillboard gives each one the default
    // size of that moment: both come out 3 by 4.
    set->setDefaultSize({3, 4});
    Billboard* a = set->takeBillboard({1, 2}, ColorI::Red);
    Billboard* b = set->takeBillboard({0, 0}, ColorI::White);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(set->takeBillboard({0, 0}, ColorI::White), nullptr) << "a pool of two lends two";
    EXPECT_EQ(a->getColor(), ColorI::Red);
    EXPECT_EQ(a->getWidth(), 3.0f);
    EXPECT_EQ(a->getHeight(), 4.0f);
    EXPECT_EQ(a->getPosition(), Vector2F(1, 2));
    EXPECT_EQ(listed(set->activeBillboards()), (std::vector<Billboard*>{a, b}));

    set->releaseBillboard(a);
    EXPECT_EQ(listed(set->activeBillboards()), (std::vector<Billboard*>{b}));
    EXPECT_EQ(set->freeCount(), 1u);
    set->releaseBillboard(a);
    EXPECT_EQ(listed(set->activeBillboards()), (std::vector<Billboard*>{b})) << "a second release changes nothing";
    EXPECT_EQ(set->freeCount(), 1u);
    // A billboard lent by another set must not enter this one's free list, or two sets would lend
    // the same object. The count staying at 1 shows that neither it nor null got in.
    ref_ptr<BillboardSet> other = makeSet(1);
    Billboard* foreign = other->takeBillboard({0, 0}, ColorI::White);
    set->releaseBillboard(foreign);
    set->releaseBillboard(nullptr);
    EXPECT_EQ(set->freeCount(), 1u) << "not one of this set's";
    EXPECT_EQ(set->takeBillboard({0, 0}, ColorI::White), a) << "the released one comes back";
}

// Corners run from the least x and y, up the left side, then down the right. Size (2, 1) puts the
// first at (-1, -0.5) from the centre; a turn by 90 degrees maps (x, y) to (-y, x), giving (0.5,
// -1), and the position (5, 5) makes it (5.5, 4).
TEST_F(BillboardSetTest, CornersTurnAboutTheCentreAndIgnoreTheSet) {
    struct Case {
        Vector2F size;
        float rotation;
        Vector2F position;
        Vector2F corners[4];
    } cases[] = {
        {{2, 1}, 90, {5, 5}, {{5.5f, 4}, {4.5f, 4}, {4.5f, 6}, {5.5f, 6}}},
        {{2, 1}, 0, {5, 5}, {{4, 4.5f}, {4, 5.5f}, {6, 5.5f}, {6, 4.5f}}},
        {{1, 1}, 180, {0, 0}, {{0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}}},
    };
    ref_ptr<BillboardSet> set = makeSet(1);
    set->setTexcoord(0, RectF(0, 0, 1, 1));
    // The set's own place must not matter.
    set->addTransformUnit(TU_TRANSLATE)->setTranslate({100, 100});
    for (const Case& c : cases) {
        // The pool holds a single billboard, so the previous case's has to go back before the next
        // is taken. On the first pass none is active and null is passed, which changes nothing.
        set->releaseBillboard(set->activeBillboards().empty() ? nullptr : set->activeBillboards().front());
        Billboard* billboard = set->takeBillboard(c.position, ColorI::White);
        billboard->setSize(c.size.x, c.size.y);
        billboard->setRotation(c.rotation);
        test::RecordingRender render;
        set->submitRender(&render);
        ASSERT_EQ(render.calls.size(), 1u);
        for (int i = 0; i < 4; ++i) {
            // A tolerance is needed because the sine and cosine of 90 and 180 degrees are not
            // exact in floating point.
            EXPECT_NEAR(render.calls[0].positions[i].x, c.corners[i].x, 1e-5f) << c.rotation << " corner " << i;
            EXPECT_NEAR(render.calls[0].positions[i].y, c.corners[i].y, 1e-5f) << c.rotation << " corner " << i;
        }
    }
}

TEST_F(BillboardSetTest, FramesPickRectanglesAndStayInsideThem) {
    ref_ptr<BillboardSet> set = makeSet(1);
    Billboard* billboard = set->takeBillboard({0, 0}, ColorI::White);
    test::RecordingRender render;
    set->submitRender(&render);
    EXPECT_TRUE(render.calls.empty()) << "a set without rectangles draws nothing";

    set->setTexcoord(0, RectF(0, 0, 0.5f, 1));
    set->setTexcoord(1, RectF(0.5f, 0, 1, 1));
    set->setTexcoord(5, RectF(0.25f, 0.5f, 0.75f, 1));  // appended as the third
    set->setTexcoord(0, RectF(0, 0, 0.25f, 0.5f));       // replaces the first
    ASSERT_EQ(set->texRects().size(), 3u);
    // The uvs go with the corners in the same order: left and first v, left and second v, right
    // and second v, right and first v.
    struct Case {
        uint8_t frame;
        Vector2F uv[4];
    } cases[] = {
        {0, {{0, 0}, {0, 0.5f}, {0.25f, 0.5f}, {0.25f, 0}}},
        {1, {{0.5f, 0}, {0.5f, 1}, {1, 1}, {1, 0}}},
        {2, {{0.25f, 0.5f}, {0.25f, 1}, {0.75f, 1}, {0.75f, 0.5f}}},
        {200, {{0.25f, 0.5f}, {0.25f, 1}, {0.75f, 1}, {0.75f, 0.5f}}},  // past the end: the last one
    };
    for (const Case& c : cases) {
        billboard->setFrame(c.frame);
        // The recorder is shared by all cases, so without this calls[0] would still be the first
        // case's quad.
        render.calls.clear();
        set->submitRender(&render);
        ASSERT_EQ(render.calls.size(), 1u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(render.calls[0].uvs[i], c.uv[i]) << int(c.frame) << " corner " << i;
    }
}

TEST_F(BillboardSetTest, OnlyRealMovesRecomputeTheCorners) {
    ref_ptr<BillboardSet> set = makeSet(1);
    Billboard* billboard = set->takeBillboard({1, 1}, ColorI::White);
    // Reading the corners computes them and clears the dirty flag, so the first case starts from a
    // clean billboard.
    billboard->corners();
    // The cases build on one another: "the same size" counts on the default of 1 by 1 and "the
    // same turn" on a rotation of 0. Colour and frame don't enter into the corner positions, so
    // they leave the flag alone.
    struct Case {
        const char* change;
        void (*apply)(Billboard*);
        bool dirty;
    } cases[] = {
        {"a move below 1e-7", [](Billboard* b) { b->setPosition({1.00000001f, 1}); }, false},
        {"a move", [](Billboard* b) { b->setPosition({1.001f, 1}); }, true},
        {"the same size", [](Billboard* b) { b->setSize(1, 1); }, false},
        {"a size", [](Billboard* b) { b->setSize(1, 2); }, true},
        {"the same turn", [](Billboard* b) { b->setRotation(0); }, false},
        {"a turn", [](Billboard* b) { b->setRotation(1); }, true},
        {"a colour", [](Billboard* b) { b->setColor(ColorI::Red); }, false},
        {"a frame", [](Billboard* b) { b->setFrame(3); }, false},
    };
    for (const Case& c : cases) {
        c.apply(billboard);
        EXPECT_EQ(billboard->isDirty(), c.dirty) << c.change;
        // Clears the flag for the next case; otherwise "the same size" would still see the flag
        // set by the move before it.
        billboard->corners();
    }
}

TEST_F(BillboardSetTest, ActiveBillboardsDrawInOneCallAtTheirPlaces) {
    ASSERT_TRUE(write("tex/white.png", test::solidPng(4, 4, 255, 255, 255)));
    ref_ptr<BillboardSet> set = makeSet(4);
    set->setTextureName("tex/white.png");
    set->setTexcoord(0, RectF(0, 0, 1, 1));
    set->setDefaultSize({1, 1});
    set->setLayer(0);
    manager_->rootNode()->addChild(set.get());
    set->takeBillboard({-3, 0}, ColorI(255, 0, 0, 255));
    set->takeBillboard({0, 2}, ColorI(0, 255, 0, 255));
    Billboard* turned = set->takeBillboard({3, -1}, ColorI(0, 0, 255, 255));
    turned->setSize(3, 0.4f);
    turned->setRotation(90);  // now 0.4 wide and 3 high
    tick(40);
    WrenRender* render = manager_->mainRender();
    ASSERT_EQ(render->batches().size(), 1u);
    // Three lent billboards at six each, two triangles per quad, make 18. The fourth one in the
    // pool is idle and adds nothing.
    EXPECT_EQ(render->batches()[0].second, 18u);
    drawFrame();
    EXPECT_EQ(render->drawCalls(), 1u);
    // Blue covers x 2.8 to 3.2 and y -2.5 to 0.5 once turned. Unturned it would cover x 1.5 to 4.5
    // and y -1.2 to -0.8, so (3, 0.2) would be black and (3.5, -1) blue: the two points tell the
    // turn apart.
    struct Case {
        const char* where;
        float x, y;
        Color colour;
    } cases[] = {
        {"red", -3, 0, {255, 0, 0, 255}},
        {"red's corner", -3.4f, 0.4f, {255, 0, 0, 255}},
        {"beside red", -3.7f, 0, {0, 0, 0, 255}},
        {"green", 0, 2, {0, 255, 0, 255}},
        {"blue, turned upright", 3, 0.2f, {0, 0, 255, 255}},
        {"blue's top", 3, -1 + 1.4f, {0, 0, 255, 255}},
        {"beside blue", 3.5f, -1, {0, 0, 0, 255}},
        {"the set's origin", 0, 0, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(pixelAt(c.x, c.y), c.colour) << c.where;
}

}  // namespace
}  // namespace kestrel
