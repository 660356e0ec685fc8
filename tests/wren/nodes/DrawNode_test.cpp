#include "wren/nodes/DrawNode.h"
#include "wren/nodes/DrawPrimitives.h"

#include <gtest/gtest.h>

#include "tests/wren/nodes/SceneFixture.h"
#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/base/Configuration.h"
#include "wren/nodes/Layer.h"
#include "wren/renderer/Renderer.h"

namespace wren {
namespace {

using DrawNodeTest = test::SceneFixture;

// Clockwise: the extrusion then points outwards.
const Vec2 kUnitSquare[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

TEST_F(DrawNodeTest, PolygonVertexCountAndGrowth) {
    DrawNode* node = DrawNode::create();
    EXPECT_EQ(node->getVertexCapacity(), 512);
    EXPECT_EQ(node->getVertexCount(), 0);
    node->drawPolygon(kUnitSquare, 4, Color4F::RED, 0, Color4F::BLACK);
    EXPECT_EQ(node->getVertexCount(), 30);

    // 17 squares take 510 vertices; the next one doubles the buffer.
    node->clear();
    for (int i = 0; i < 17; ++i) node->drawPolygon(kUnitSquare, 4, Color4F::RED, 0, Color4F::BLACK);
    EXPECT_EQ(node->getVertexCount(), 510);
    EXPECT_EQ(node->getVertexCapacity(), 512);
    node->drawPolygon(kUnitSquare, 4, Color4F::RED, 0, Color4F::BLACK);
    EXPECT_EQ(node->getVertexCount(), 540);
    EXPECT_EQ(node->getVertexCapacity(), 1024);

    // Clearing keeps the allocation.
    node->clear();
    node->drawPolygon(kUnitSquare, 4, Color4F::RED, 0, Color4F::BLACK);
    EXPECT_EQ(node->getVertexCapacity(), 1024);
    EXPECT_EQ(node->getVertexCount(), 30);

    // Too few vertices for even an edge band add nothing.
    node->drawPolygon(kUnitSquare, 1, Color4F::RED, 0, Color4F::BLACK);
    node->drawPolygon(nullptr, 4, Color4F::RED, 0, Color4F::BLACK);
    EXPECT_EQ(node->getVertexCount(), 30);
}

TEST_F(DrawNodeTest, SoftEdgeWithoutBorderAndInvisibleBorderAlike) {
    // A transparent border colour makes no border: both draw the same vertices.
    DrawNode* plain = DrawNode::create();
    plain->drawPolygon(kUnitSquare, 4, Color4F::GREEN, 0, Color4F::BLACK);
    DrawNode* hidden = DrawNode::create();
    hidden->drawPolygon(kUnitSquare, 4, Color4F::GREEN, 2, Color4F(1, 1, 1, 0));
    ASSERT_EQ(plain->getVertexCount(), hidden->getVertexCount());

    const V2F_C4B_T2F* v = plain->getVertices();
    // The fill is inset by half a unit along the extrusion: corner (0, 0) moves to
    // (0.5, 0.5) for a square (the extrusion at a right angle is (-1, -1)).
    EXPECT_NEAR(v[0].vertices.x, 0.5f, 1e-5);
    EXPECT_NEAR(v[0].vertices.y, 0.5f, 1e-5);
    EXPECT_EQ(v[0].colors, Color4B(0, 255, 0, 255));
    EXPECT_EQ(v[0].texCoords.u, 0);
    // First edge band: inner point at the inset corner, outer at (-0.5, -0.5), with
    // the edge normal in the texture coordinates of the outer points.
    const V2F_C4B_T2F* band = v + 6;
    EXPECT_NEAR(band[0].vertices.x, 0.5f, 1e-5);
    EXPECT_NEAR(band[4].vertices.x, -0.5f, 1e-5);
    EXPECT_NEAR(band[4].vertices.y, -0.5f, 1e-5);
    EXPECT_NEAR(band[4].texCoords.u, -1, 1e-5);
    EXPECT_NEAR(band[4].texCoords.v, 0, 1e-5);
    EXPECT_NEAR(band[0].texCoords.u, 0, 1e-5);
    for (int i = 0; i < plain->getVertexCount(); ++i) {
        EXPECT_NEAR(plain->getVertices()[i].vertices.x, hidden->getVertices()[i].vertices.x, 1e-6);
        EXPECT_EQ(plain->getVertices()[i].colors, hidden->getVertices()[i].colors);
    }

    // With a visible border the fill reaches the outline and the band is the border.
    DrawNode* bordered = DrawNode::create();
    bordered->drawPolygon(kUnitSquare, 4, Color4F::GREEN, 2, Color4F::BLUE);
    EXPECT_NEAR(bordered->getVertices()[0].vertices.x, 0, 1e-5);
    EXPECT_EQ(bordered->getVertices()[6].colors, Color4B(0, 0, 255, 255));
    EXPECT_NEAR(bordered->getVertices()[6 + 4].vertices.x, -2, 1e-5);
}

class DrawNodeRenderingTest : public test::NodeRenderingTest {};

class DrawNodeBufferPathTest : public DrawNodeRenderingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DrawNodeBufferPathTest, FilledPolygonInteriorHasItsFillColour) {
    Configuration::getInstance()->overrideCapability(Configuration::Capability::SHAREABLE_VAO, GetParam());
    DrawNode* node = DrawNode::create();
    const Vec2 pentagon[] = {{100, 100}, {200, 90}, {240, 180}, {150, 240}, {80, 170}};
    node->drawPolygon(pentagon, 5, Color4F(0, 1, 0, 1), 0, Color4F(0, 0, 0, 0));
    const Vec2 square[] = {{300, 100}, {360, 100}, {360, 160}, {300, 160}};
    node->drawPolygon(square, 4, Color4F(0, 0, 1, 1), 3, Color4F(1, 0, 0, 1));
    node->setPosition(Vec2(10, 0));
    node->visit(renderer_, Mat4::IDENTITY, 0);
    renderer_->render();

    EXPECT_EQ(rgbaAt(170, 160), (test::Color{0, 255, 0, 255}));
    EXPECT_EQ(rgbaAt(340, 130), (test::Color{0, 0, 255, 255}));
    // The border straddles the square's outline.
    EXPECT_EQ(rgbaAt(310, 130), (test::Color{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(50, 50), (test::Color{0, 0, 0, 255}));

    // Whatever the draw node left enabled is known to the state cache: a colour
    // layer drawn next, with client-side arrays, draws cleanly.
    DrawNode::create();
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 20, 20);
    layer->setPosition(Vec2(500, 300));
    layer->visit(renderer_, Mat4::IDENTITY, 0);
    renderer_->render();
    EXPECT_EQ(rgbaAt(510, 310), (test::Color{255, 255, 255, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(BothBufferPaths, DrawNodeBufferPathTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("VertexArrayObject") : std::string("PlainBuffer");
                         });

TEST_F(DrawNodeRenderingTest, SolidRectPrimitiveDrawsAtOnce) {
    DrawPrimitives::drawSolidRect(Vec2(10, 20), Vec2(30, 60), Color4F(1, 1, 0, 1));
    EXPECT_EQ(rgbaAt(20, 40), (test::Color{255, 255, 0, 255}));
    EXPECT_EQ(rgbaAt(40, 40), (test::Color{0, 0, 0, 255}));
    DrawPrimitives::free();
}

}  // namespace
}  // namespace wren
