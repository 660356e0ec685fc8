/*
 * Renders one scene into the fixture's surface and reads pixels back, with the view, the design
 * size and the surface all the same size so that positions map one to one.
 */
#include "src/app/TestScene.h"
#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/renderer/Renderer.h"

#include <gtest/gtest.h>

namespace {

class TestSceneTest : public wren::test::RenderingTest {};

TEST_F(TestSceneTest, DrawsItsQuadThroughTheRenderer) {
    wren::AutoreleasePool pool;
    // A window the size of the surface.
    wren::test::DesignSizeView view;
    view.setFrameSize(static_cast<float>(width()), static_cast<float>(height()));
    view.setDesignResolutionSize(static_cast<float>(width()), static_cast<float>(height()),
                                 wren::ResolutionPolicy::EXACT_FIT);
    usePixelProjection();  // the design change re-applied the director's own projection

    TestScene* scene = TestScene::create();
    ASSERT_NE(scene, nullptr);
    wren::Renderer renderer;
    renderer.initGLView();
    scene->visit(&renderer, wren::Mat4::IDENTITY, 0);
    renderer.render();

    EXPECT_EQ(renderer.getDrawnBatches(), 1);
    EXPECT_EQ(rgbaAt(width() / 2, height() / 2), rgba(TestScene::kQuadColor));
    // This point must still be black, so a quad that filled the whole surface would fail here
    // although the centre passed.
    EXPECT_EQ(rgbaAt(width() / 8, height() / 8), (wren::test::Color{0, 0, 0, 255}));
}

}  // namespace
