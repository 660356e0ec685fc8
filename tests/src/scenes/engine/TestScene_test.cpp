/*
 * Draws TestScene's quad straight through a Renderer and reads pixels back, once under the
 * director's perspective projection and once under a pixel projection. Both must put the quad in
 * the same place, so the test body is shared and SetUp() alone looks at the parameter.
 */
#include "src/scenes/engine/TestScene.h"
#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/renderer/Renderer.h"

#include <gtest/gtest.h>

namespace {

class TestSceneTest : public wren::test::RenderingTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be checked
        // before the view is touched.
        if (IsSkipped()) return;
        // A window the size of the surface; the design change applies the director's
        // own (perspective) projection.
        view_.setFrameSize(static_cast<float>(width()), static_cast<float>(height()));
        view_.setDesignResolutionSize(static_cast<float>(width()), static_cast<float>(height()),
                                      wren::ResolutionPolicy::EXACT_FIT);
        // Must come after the design change, which would otherwise replace the pixel projection
        // with the director's.
        if (!GetParam()) usePixelProjection();
    }
    wren::test::DesignSizeView view_;
};

TEST_P(TestSceneTest, DrawsItsQuadThroughTheRenderer) {
    wren::AutoreleasePool pool;
    TestScene* scene = TestScene::create();
    ASSERT_NE(scene, nullptr);
    wren::Renderer renderer;
    renderer.initGLView();
    scene->visit(&renderer, wren::Mat4::IDENTITY, 0);
    renderer.render();

    EXPECT_EQ(renderer.getDrawnBatches(), 1);
    EXPECT_EQ(rgbaAt(width() / 2, height() / 2), rgba(TestScene::kQuadColor));
    EXPECT_EQ(rgbaAt(width() / 8, height() / 8), (wren::test::Color{0, 0, 0, 255}));
    // This probe and the next straddle the quad's right edge at three quarters of the width: on a
    // 400-pixel surface, 304 must be black and 296 quad-coloured.
    EXPECT_EQ(rgbaAt(width() * 3 / 4 + 4, height() / 2), (wren::test::Color{0, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(width() * 3 / 4 - 4, height() / 2), rgba(TestScene::kQuadColor));
}

INSTANTIATE_TEST_SUITE_P(Projections, TestSceneTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DirectorPerspective" : "Orthographic";
                         });

}  // namespace
