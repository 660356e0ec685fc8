/*
 * Exercises an array of textured quads that is edited on the CPU and drawn from GL buffers. The
 * first tests look only at the array: its total, its order and its capacity. The drawing tests run
 * twice, with vertex array objects forced on and off, and compare surface pixels with the quads'
 * colours. They depend on the fixture's pixel projection, so a quad made at (10, 10) covers the
 * pixels from there. An atlas made through the fixture helper is released in TearDown, not by the
 * test.
 */
#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/renderer/BatchCommand.h"
#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"

#include <gtest/gtest.h>

namespace wren {
namespace {

using test::Color;

// Stores an identifying number in one coordinate and zeroes the rest, so a test can follow a quad
// as it moves through the array.
V3F_C4B_T2F_Quad taggedQuad(float tag) {
    V3F_C4B_T2F_Quad q{};
    q.tl.vertices.x = tag;
    return q;
}

class TextureAtlasTest : public test::RenderingTest {
protected:
    // The fixture keeps the only reference and drops it in TearDown, so tests must not release the
    // atlas themselves. The texture may be null for tests that never draw.
    TextureAtlas* makeAtlas(ssize_t capacity, Texture2D* texture = nullptr) {
        auto* atlas = new TextureAtlas();
        EXPECT_TRUE(atlas->initWithTexture(texture, capacity));
        atlases_.push_back(atlas);
        return atlas;
    }
    // Atlases are released before the base class restores the driver's capabilities, so they are
    // destroyed under the same forced setting they were drawn with.
    void TearDown() override {
        for (TextureAtlas* atlas : atlases_) atlas->release();
        atlases_.clear();
        RenderingTest::TearDown();
    }
    std::vector<TextureAtlas*> atlases_;
};

TEST_F(TextureAtlasTest, QuadOperationsKeepTheArrayAndTotalInStep) {
    TextureAtlas* atlas = makeAtlas(10);
    EXPECT_EQ(atlas->getCapacity(), 10);
    EXPECT_EQ(atlas->getTotalQuads(), 0);

    auto q = taggedQuad(5);
    // Writing at an index past the end raises the total to index + 1, here 5 + 1 = 6, even though
    // quads 0 to 4 were never written.
    atlas->updateQuad(&q, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6);

    atlas->removeAllQuads();
    for (int i = 0; i < 3; ++i) {
        auto t = taggedQuad(static_cast<float>(i + 1));
        atlas->updateQuad(&t, i);
    }
    auto front = taggedQuad(100);
    // Inserting at 0 moves the three existing quads up by one place instead of overwriting the
    // first.
    atlas->insertQuad(&front, 0);
    ASSERT_EQ(atlas->getTotalQuads(), 4);
    const float expected[] = {100, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(atlas->getQuads()[i].tl.vertices.x, expected[i]) << i;

    atlas->removeQuadAtIndex(3);  // the last: only the total drops
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    atlas->removeQuadAtIndex(0);
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_EQ(atlas->getQuads()[0].tl.vertices.x, 1);
    EXPECT_EQ(atlas->getQuads()[1].tl.vertices.x, 2);

    // Only the count grows, 2 + 3 = 5, and no quad is written. The sum has to stay within the
    // capacity of 10.
    atlas->increaseTotalQuadsWith(3);
    EXPECT_EQ(atlas->getTotalQuads(), 5);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 5>");
}

TEST_F(TextureAtlasTest, ResizingKeepsQuadsAndClampsTheTotal) {
    TextureAtlas* atlas = makeAtlas(8);
    for (int i = 0; i < 8; ++i) {
        auto t = taggedQuad(static_cast<float>(i));
        atlas->updateQuad(&t, i);
    }
    // Asking for the current capacity counts as success. Shrinking to 3 then cuts the total from 8
    // to 3, and growing to 20 keeps both that total and the first three quads.
    EXPECT_TRUE(atlas->resizeCapacity(8));
    EXPECT_TRUE(atlas->resizeCapacity(3));
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_EQ(atlas->getCapacity(), 3);
    EXPECT_TRUE(atlas->resizeCapacity(20));
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_EQ(atlas->getQuads()[2].tl.vertices.x, 2);
    EXPECT_EQ(atlas->getQuads()[19].tl.vertices.x, 0);  // new slots are zeroed
}

// The parameter says whether vertex array objects are used, so each test covers both ways of
// setting up the buffers.
class TextureAtlasDrawTest : public TextureAtlasTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TextureAtlasTest::SetUp();
        if (IsSkipped()) return;
        if (GetParam() && !Configuration::getInstance()->supportsShareableVAO()) SKYFORT_GL_MISSING("no VAO");
        // Set before the test makes its atlas, so the whole life of the atlas follows one path.
        // The base TearDown reads the driver's real values again.
        Configuration::getInstance()->overrideCapability(Configuration::Capability::SHAREABLE_VAO, GetParam());
        texture_ = new Texture2D();
        const uint8_t white[4] = {255, 255, 255, 255};
        ASSERT_TRUE(texture_->initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
        // The program belongs to the cache, so TearDown releases the texture but not this pointer.
        program_ = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP");
        ASSERT_NE(program_, nullptr);
    }
    void TearDown() override {
        TextureAtlasTest::TearDown();
        safeRelease(texture_);
    }
    // Has to run before a direct drawQuads call, which relies on the program and blending already
    // set. The identity matrix fits because the quads are given in surface coordinates.
    void useProgram() {
        program_->use();
        program_->setUniformsForBuiltins(Mat4::IDENTITY);
        GL::blendFunc(GL_ONE, GL_ZERO);
    }
    Texture2D* texture_ = nullptr;
    GLProgram* program_ = nullptr;
};

TEST_P(TextureAtlasDrawTest, DrawsItsQuadsInOneCallAndUploadsOnlyChanges) {
    TextureAtlas* atlas = makeAtlas(4, texture_);
    const Color4B red(255, 0, 0, 255);
    const Color4B blue(0, 0, 255, 255);
    auto a = makeQuad(10, 10, 20, 20, red);
    auto b = makeQuad(60, 10, 20, 20, blue);
    atlas->updateQuad(&a, 0);
    atlas->updateQuad(&b, 1);

    Renderer* renderer = Director::getInstance()->getRenderer();
    // The director's renderer and its counters outlive a single test, so the checks compare
    // differences, not absolute values. Two quads of two triangles each add 2 x 6 = 12 vertices.
    const ssize_t batches = renderer->getDrawnBatches();
    const ssize_t vertices = renderer->getDrawnVertices();
    useProgram();
    atlas->drawQuads();
    EXPECT_FALSE(atlas->isDirty());
    EXPECT_EQ(renderer->getDrawnBatches(), batches + 1);
    EXPECT_EQ(renderer->getDrawnVertices(), vertices + 12);
    EXPECT_EQ(rgbaAt(20, 20), rgba(red));
    EXPECT_EQ(rgbaAt(70, 20), rgba(blue));

    // Unchanged: drawn again from what was uploaded.
    clear(0, 0, 0);
    // The surface was cleared just before, so the blue pixel can only come from this second draw.
    useProgram();
    atlas->drawQuads();
    EXPECT_EQ(rgbaAt(70, 20), rgba(blue));

    // Nothing to draw leaves the counters alone.
    const ssize_t before = renderer->getDrawnBatches();
    atlas->drawNumberOfQuads(0, 0);
    EXPECT_EQ(renderer->getDrawnBatches(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The GL buffers are made at the first draw, for the capacity of that moment; a
// capacity changed after it is given to them again.
TEST_P(TextureAtlasDrawTest, GrowsBeforeAndAfterItsFirstDraw) {
    TextureAtlas* atlas = makeAtlas(1, texture_);
    ASSERT_TRUE(atlas->resizeCapacity(2));
    const Color4B red(255, 0, 0, 255);
    const Color4B green(0, 255, 0, 255);
    auto a = makeQuad(10, 10, 20, 20, red);
    auto b = makeQuad(60, 10, 20, 20, green);
    atlas->updateQuad(&a, 0);
    atlas->updateQuad(&b, 1);
    useProgram();
    atlas->drawQuads();
    EXPECT_EQ(rgbaAt(20, 20), rgba(red));
    EXPECT_EQ(rgbaAt(70, 20), rgba(green));

    // The buffers now exist with room for two quads. The third quad, sampled at its centre (120,
    // 20), appears only if they were enlarged, and the green one shows that earlier quads were
    // kept.
    ASSERT_TRUE(atlas->resizeCapacity(3));
    auto c = makeQuad(110, 10, 20, 20, red);
    atlas->updateQuad(&c, 2);
    clear(0, 0, 0);
    useProgram();
    atlas->drawQuads();
    EXPECT_EQ(rgbaAt(70, 20), rgba(green));
    EXPECT_EQ(rgbaAt(120, 20), rgba(red));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A capacity of zero is valid. Drawing returns early, so no program has to be set up first and the
// batch counter stays put.
TEST_P(TextureAtlasDrawTest, AnEmptyAtlasInitialisesAndDrawsNothing) {
    TextureAtlas* atlas = makeAtlas(0, texture_);
    EXPECT_EQ(atlas->getCapacity(), 0);
    const ssize_t before = Director::getInstance()->getRenderer()->getDrawnBatches();
    atlas->drawQuads();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), before);
}

TEST_P(TextureAtlasDrawTest, ABatchCommandDrawsTheAtlasThroughTheRenderer) {
    TextureAtlas* atlas = makeAtlas(2, texture_);
    const Color4B green(0, 255, 0, 255);
    auto q = makeQuad(200, 100, 30, 30, green);
    atlas->updateQuad(&q, 0);

    // A separate renderer, so nothing queued elsewhere is drawn with the command. It needs its
    // buffers set up before rendering.
    Renderer renderer;
    renderer.initGLView();
    BatchCommand command;
    command.init(0, program_, BlendFunc::DISABLE, atlas, Mat4::IDENTITY);
    // The renderer is given a pointer, so the command must stay alive until render returns. It
    // carries the program and blending itself, which is why the helper is not called here.
    renderer.addCommand(&command);
    renderer.render();
    EXPECT_EQ(rgbaAt(215, 115), rgba(green));
}

// Names the two runs VAO and NoVAO in the test output; test names may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(BufferPaths, TextureAtlasDrawTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "VAO" : "NoVAO"; });

}  // namespace
}  // namespace wren
