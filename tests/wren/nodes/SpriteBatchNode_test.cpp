/*
 * Checks, through atlas contents and pixels read back, that a batch node draws sprites of one
 * texture in z order. Most of the tests add frames of a shared sheet to a batch, render it, and
 * then inspect the flattened list of descendants, the atlas indices or the quads. Restacking takes
 * effect at a visit, so drawing orders are read after render(). Atlas growth, removal, hidden
 * parents, blending and refused children are covered as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/wren/nodes/SpriteSheetFixture.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteBatchNode.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"

namespace wren {
namespace {

using test::Color;

class SpriteBatchNodeTest : public test::SpriteTest {
protected:
    void SetUp() override {
        test::SpriteTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // sheet would be loaded with no GL state set up.
        if (IsSkipped()) return;
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(test::writeSheet(dir_, "batch", 2));
        // The batches that hold sprites are built on this texture, because a sprite with a
        // different one is refused. The pointer is borrowed and not retained here.
        texture_ = SpriteFrameCache::getInstance()->getSpriteFrameByName("red")->getTexture();
    }

    Sprite* frameSprite(const char* name) { return Sprite::createWithSpriteFrameName(name); }

    // Lists the z values in atlas order. Call it after a render, since a new z is applied to the
    // atlas at the visit.
    std::vector<int> atlasOrderZ(SpriteBatchNode* batch) {
        std::vector<int> z;
        for (Sprite* s : batch->getDescendants()) z.push_back(s->getLocalZOrder());
        return z;
    }

    Texture2D* texture_ = nullptr;
};

TEST_F(SpriteBatchNodeTest, ChildrenAreDrawnInZOrderWithOneCall) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_, 0);
    Sprite* red = frameSprite("red");
    Sprite* flip = frameSprite("flip");
    Sprite* rot = frameSprite("rot");
    // All three share one centre, so the pixels around it tell which sprite was drawn last.
    for (Sprite* s : {red, flip, rot}) s->setPosition(Vec2(100, 100));
    batch->addChild(red, 2);
    batch->addChild(flip, -1);
    batch->addChild(rot, 0);
    EXPECT_EQ(red->getBatchNode(), batch);

    Node* root = Node::create();
    root->addChild(batch);
    render(root);
    EXPECT_EQ(atlasOrderZ(batch), (std::vector<int>{-1, 0, 2}));
    // The atlas index must match the place in the descendants list, or a sprite would update
    // another sprite's quad.
    for (ssize_t i = 0; i < 3; ++i) EXPECT_EQ(batch->getDescendants()[static_cast<size_t>(i)]->getAtlasIndex(), i);
    EXPECT_EQ(renderer_->getDrawnBatches(), 1);
    // Red (z 2) lies on top of the other two.
    EXPECT_EQ(rgbaAt(100, 100), (Color{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(100, 115), (Color{0, 0, 0, 255}));

    // Moving red below the others puts the rotated frame (z 0) on top.
    batch->reorderChild(red, -5);
    // The order is now red, flip, rot. The rotated frame shows green left of x 100 and blue right
    // of it; its 8 rows end near y 104, so the pixel at y 106 falls through to flip.
    render(root);
    EXPECT_EQ(atlasOrderZ(batch), (std::vector<int>{-5, -1, 0}));
    EXPECT_EQ(rgbaAt(96, 100), (Color{0, 255, 0, 255}));
    EXPECT_EQ(rgbaAt(104, 100), (Color{0, 0, 255, 255}));
    EXPECT_EQ(rgbaAt(96, 106), (Color{255, 0, 255, 255}));  // flip shows above the rotated frame's 8 rows
}

TEST_F(SpriteBatchNodeTest, RestackingAChildReordersTheAtlasWhicheverWayItIsAsked) {
    // The atlas order is the drawing order, so both ways of giving a child a new z
    // must restack it at the next visit.
    struct Case {
        const char* how;
        // Lambdas without captures convert to this plain function pointer. The batch is passed in
        // both cases, though the second goes through the child alone.
        void (*restack)(SpriteBatchNode* batch, Sprite* child, int z);
    } cases[] = {
        {"batch->reorderChild", [](SpriteBatchNode* batch, Sprite* child, int z) { batch->reorderChild(child, z); }},
        {"child->setLocalZOrder", [](SpriteBatchNode*, Sprite* child, int z) { child->setLocalZOrder(z); }},
    };
    // A fresh batch and fresh sprites for each case keep one restack from hiding a failure of the
    // other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_, 0);
        Sprite* a = frameSprite("red");
        Sprite* b = frameSprite("flip");
        Sprite* d = frameSprite("rot");
        for (Sprite* s : {a, b, d}) s->setPosition(Vec2(100, 100));
        batch->addChild(a, 0);
        batch->addChild(b, 1);
        batch->addChild(d, 2);
        render(batch);
        EXPECT_EQ(rgbaAt(96, 100), (Color{0, 255, 0, 255}));  // the rotated frame (z 2) on top

        // Moving a from 0 to 5 turns the order 0, 1, 2 into 1, 2, 5, so red now covers the pixel
        // that was green.
        c.restack(batch, a, 5);
        render(batch);
        EXPECT_EQ(atlasOrderZ(batch), (std::vector<int>{1, 2, 5}));
        EXPECT_EQ(batch->getDescendants().back(), a);
        EXPECT_EQ(rgbaAt(96, 100), (Color{255, 0, 0, 255}));
    }
}

TEST_F(SpriteBatchNodeTest, SpriteIsPlacedBetweenItsNegativeAndOtherChildren) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_, 0);
    Sprite* parent = frameSprite("red");
    Sprite* below = frameSprite("flip");
    Sprite* above = frameSprite("rot");
    batch->addChild(parent);
    // The upper child is added first so that insertion order alone cannot give the expected
    // result. Grandchildren join the same batch, and the tree is flattened to negative child,
    // parent, other child.
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    EXPECT_EQ(below->getBatchNode(), batch);
    render(batch);
    const std::vector<Sprite*>& order = batch->getDescendants();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], below);
    EXPECT_EQ(order[1], parent);
    EXPECT_EQ(order[2], above);
}

// Asking for a capacity of 0 gives 29. The later sizes fit (capacity + 1) * 4 / 3 in whole
// numbers: 30 * 4 / 3 = 40, then 41 * 4 / 3 = 54, rounded down. Growth happens when a quad no
// longer fits, so the 29th leaves the capacity alone and the 30th raises it.
TEST_F(SpriteBatchNodeTest, CapacityGrowsByAThird) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_, 0);
    TextureAtlas* atlas = batch->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 29);
    for (int i = 0; i < 29; ++i) batch->addChild(frameSprite("red"));
    EXPECT_EQ(atlas->getCapacity(), 29);
    batch->addChild(frameSprite("red"));
    EXPECT_EQ(atlas->getCapacity(), 40);
    // These bring the total from 30 to 41, one more than the 40 that fit.
    for (int i = 0; i < 11; ++i) batch->addChild(frameSprite("red"));
    EXPECT_EQ(atlas->getTotalQuads(), 41);
    EXPECT_EQ(atlas->getCapacity(), 54);
}

TEST_F(SpriteBatchNodeTest, RemovingASpriteReturnsItToSelfRendering) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_, 0);
    Sprite* sprites[3];
    for (Sprite*& s : sprites) {
        s = frameSprite("red");
        batch->addChild(s);
    }
    // Holds the sprite with a reference of the test's own, so that it can be inspected once the
    // batch has let go of it.
    sprites[0]->retain();
    batch->removeChild(sprites[0], true);
    // Quads behind the removed one move down a place, 1 to 0 and 2 to 1, which keeps the atlas
    // without gaps. The removed sprite gets index -1 and no batch.
    EXPECT_EQ(sprites[1]->getAtlasIndex(), 0);
    EXPECT_EQ(sprites[2]->getAtlasIndex(), 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_EQ(sprites[0]->getBatchNode(), nullptr);
    EXPECT_EQ(sprites[0]->getAtlasIndex(), -1);
    EXPECT_EQ(sprites[0]->getQuad().bl.vertices, Vec3(0, 0, 0));  // back in its own space
    sprites[0]->release();

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(batch->getDescendants().empty());
}

TEST_F(SpriteBatchNodeTest, HiddenParentCollapsesItsBatchedChildren) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_, 0);
    Sprite* parent = frameSprite("red");
    Sprite* child = frameSprite("flip");
    Sprite* grandchild = frameSprite("flip");
    batch->addChild(parent);
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setPosition(Vec2(50, 50));
    render(batch);
    // The first render proves that the child had a real quad, so the zeros checked later can only
    // come from hiding.
    EXPECT_FALSE(child->shouldBeHidden());
    EXPECT_NE(child->getQuad().tr.vertices, Vec3(0, 0, 0));

    parent->setVisible(false);
    render(batch);
    // Hiding the parent must reach the grandchild too. Collapsing a quad to a single point leaves
    // nothing to draw for it.
    for (Sprite* s : {parent, child, grandchild}) {
        EXPECT_TRUE(s->shouldBeHidden());
        EXPECT_EQ(s->getQuad().tr.vertices, Vec3(0, 0, 0));
        EXPECT_EQ(s->getQuad().bl.vertices, Vec3(0, 0, 0));
    }
}

TEST_F(SpriteBatchNodeTest, ReorderWithTheSameZChangesNothing) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_, 0);
    Sprite* a = frameSprite("red");
    batch->addChild(a, 3);
    render(batch);
    // Read after the render, so that the reorder call is all that lies between the two readings. A
    // new arrival number could move the sprite behind siblings of equal z.
    const int32_t arrival = a->getOrderOfArrival();
    batch->reorderChild(a, 3);
    EXPECT_EQ(a->getOrderOfArrival(), arrival);
}

TEST_F(SpriteBatchNodeTest, EmptyBatchQueuesNothingAndBlendFollowsTheTexture) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_, 0);
    render(batch);
    EXPECT_EQ(renderer_->getDrawnBatches(), 0);

    SpriteBatchNode* straight = SpriteBatchNode::createWithTexture(makeTexture(test::Pixels(2, 2)), 0);
    EXPECT_EQ(straight->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    SpriteBatchNode* premultiplied = SpriteBatchNode::createWithTexture(makeTexture(test::Pixels(2, 2), true), 0);
    EXPECT_EQ(premultiplied->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    // The blend function is chosen from the texture at creation; swapping in a premultiplied
    // texture later leaves the earlier choice in place.
    straight->setTexture(makeTexture(test::Pixels(2, 2), true));
    EXPECT_EQ(straight->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    batch->setTag(7);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = 7>");
}

TEST_F(SpriteBatchNodeTest, UnloadableFileAndForeignChildrenAreRefused) {
    EXPECT_EQ(SpriteBatchNode::create(dir_.file("missing.png")), nullptr);
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
    EXPECT_NE(SpriteBatchNode::create(dir_.file("batch.png")), nullptr);

    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_, 0);
    // Neither a plain node nor a sprite with another texture can share the batch's single draw, so
    // both are turned away without touching the child list or the atlas. The same rule holds one
    // level down, for a child of a batched sprite.
    batch->addChild(Node::create());
    batch->addChild(Sprite::createWithTexture(makeTexture(test::Pixels(2, 2))));
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    Sprite* member = frameSprite("red");
    batch->addChild(member);
    member->addChild(Node::create());
    EXPECT_EQ(member->getChildrenCount(), 0);
}

}  // namespace
}  // namespace wren
