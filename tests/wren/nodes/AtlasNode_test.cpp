/*
 * Checks an atlas node at three levels: the tile counts it derives from the texture size, the
 * colour it reports for premultiplied and straight textures, and the pixels a frame shows. The
 * first two tests read getters only. The last writes quads into the node's own atlas, changes how
 * many of them are drawn between two renders and reads the pixels back.
 */
#include <gtest/gtest.h>

#include "tests/wren/nodes/SpriteFixture.h"
#include "wren/nodes/AtlasNode.h"
#include "wren/renderer/TextureAtlas.h"

namespace wren {
namespace {

using test::Color;

class AtlasNodeTest : public test::SpriteTest {};

TEST_F(AtlasNodeTest, TileCountsAreTruncated) {
    Texture2D* texture = makeTexture(test::Pixels(256, 128));
    AtlasNode* tiles = AtlasNode::create(texture, 16, 32, 4);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->getItemsPerRow(), 16);
    EXPECT_EQ(tiles->getItemsPerColumn(), 4);
    // 256 / 30 is 8.53 and 128 / 30 is 4.27, so a tile that would only partly fit at an edge is
    // not counted.
    AtlasNode* odd = AtlasNode::create(texture, 30, 30, 4);
    EXPECT_EQ(odd->getItemsPerRow(), 8);
    EXPECT_EQ(odd->getItemsPerColumn(), 4);
    EXPECT_EQ(AtlasNode::create(nullptr, 16, 16, 1), nullptr);
}

TEST_F(AtlasNodeTest, PremultipliedColourFollowsTheOpacity) {
    AtlasNode* node = AtlasNode::create(makeTexture(test::Pixels(4, 4), true), 2, 2, 1);
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(node->isOpacityModifyRGB());
    node->setOpacity(128);
    node->setColor(Color3B(255, 255, 255));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(128, 128, 128));
    EXPECT_EQ(node->getColor(), Color3B(255, 255, 255));
    // The new value has to come from the stored white: scaling the displayed 128 again would leave
    // it at 128.
    node->setOpacity(255);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(255, 255, 255));

    AtlasNode* straight = AtlasNode::create(makeTexture(test::Pixels(4, 4)), 2, 2, 1);
    EXPECT_EQ(straight->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    straight->setOpacity(128);
    // Three unequal channels, so that any scaling by the opacity would show in at least one of
    // them.
    straight->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(straight->getDisplayedColor(), Color3B(200, 100, 50));
}

TEST_F(AtlasNodeTest, DrawsItsFirstQuadsWithOneCommand) {
    test::Pixels pixels(4, 4);
    pixels.fill(0, 0, 4, 4, Color4B(0, 0, 255, 255));
    AtlasNode* node = AtlasNode::create(makeTexture(pixels), 4, 4, 2);
    // Subclasses fill the quads; here two tiles side by side, both of the whole texture.
    TextureAtlas* atlas = node->getTextureAtlas();
    for (int i = 0; i < 2; ++i) {
        V3F_C4B_T2F_Quad q;
        // The quads cover x 50 to 60 and x 70 to 80, so the samples at 55 and 75 each fall in the
        // middle of one.
        const float x = 50.0f + 20 * i;
        const Color4B white(255, 255, 255, 255);
        q.bl = {Vec3(x, 50, 0), white, {0, 1}};
        q.br = {Vec3(x + 10, 50, 0), white, {1, 1}};
        q.tl = {Vec3(x, 60, 0), white, {0, 0}};
        q.tr = {Vec3(x + 10, 60, 0), white, {1, 0}};
        atlas->insertQuad(&q, i);
    }
    node->setQuadsToDraw(1);
    render(node);
    EXPECT_EQ(rgbaAt(55, 55), (Color{0, 0, 255, 255}));
    EXPECT_EQ(rgbaAt(75, 55), (Color{0, 0, 0, 255}));  // the second quad is not drawn
    node->setQuadsToDraw(2);
    render(node);
    EXPECT_EQ(rgbaAt(75, 55), (Color{0, 0, 255, 255}));
    EXPECT_EQ(renderer_->getDrawnBatches(), 1);
}

}  // namespace
}  // namespace wren
