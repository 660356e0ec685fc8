/*
 * Drives a DemoScene by calling the director's scheduler by hand, then compares the ship's
 * position, and in one case its rendered pixels, with expected values. A fixed-step scene must
 * move one set step per update() whatever time it is given. A real-time scene follows the
 * director's own action manager and the time passed in.
 */
#include <gtest/gtest.h>

#include "src/scenes/engine/DemoScene.h"
#include "tests/wren/nodes/SpriteFixture.h"
#include "wren/base/Scheduler.h"
#include "wren/nodes/Sprite.h"

namespace {

using wren::test::Color;

class DemoSceneTest : public wren::test::SpriteTest {};

TEST_F(DemoSceneTest, FixedStepShipFollowsTheEasedPathAndIsDrawnThere) {
    DemoScene* scene = DemoScene::create(true, dir_.path());
    ASSERT_NE(scene, nullptr);
    wren::Sprite* ship = scene->getSprite();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->getContentSize(), wren::Size(32, 16));
    scene->onEnter();

    // Ticks of a real-time frame length that the scene ignores.
    wren::Scheduler* scheduler = director_->getScheduler();
    int frames = 0;
    struct Check {
        int frames;
        float x;
    };
    // Out in 2 s, back in 2 s, sine in-out each way.
    const Check checks[] = {{1, 200.0f}, {61, 568.0f}, {91, 828.2f}, {121, 936.0f}, {181, 568.0f}, {241, 200.0f}};
    // The frame count carries over from check to check, so the table must stay in ascending order.
    // Frame 1 starts the motion without moving the ship, leaving c.frames - 1 steps of 1/60 s. At
    // frame 91 that is 1.5 s of 2: sine in-out gives (1 - cos(0.75 pi)) / 2 = 0.8536, and 200 +
    // 736 * 0.8536 = 828.2.
    for (const Check& c : checks) {
        while (frames < c.frames) {
            scheduler->update(0.05f);
            ++frames;
        }
        EXPECT_NEAR(DemoScene::positionAfterFrames(c.frames).x, c.x, 0.1f) << c.frames;
        EXPECT_NEAR(ship->getPositionX(), c.x, 0.1f) << "after " << c.frames << " frames";
        EXPECT_FLOAT_EQ(ship->getPositionY(), DemoScene::kY);
    }

    // A round later (4 s), drawn where it is: hull behind the centre, white nose ahead.
    while (frames < 91 + 240) {
        scheduler->update(0.05f);
        ++frames;
    }
    const wren::Vec2 at = ship->getPosition();
    EXPECT_NEAR(at.x, 828.2f, 0.1f);
    render(scene);
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    EXPECT_EQ(rgbaAt(x - 40, y), (Color{255, 127, 0, 255}));
    EXPECT_EQ(rgbaAt(x + 48, y + 20), (Color{255, 255, 255, 255}));
    EXPECT_EQ(rgbaAt(x + 80, y), (Color{0, 0, 0, 255}));

    scene->onExit();
    scene->cleanup();
}

TEST_F(DemoSceneTest, RealTimeShipUsesTheDirectorsActions) {
    DemoScene* scene = DemoScene::create(false, dir_.path());
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->isFixedStep());
    EXPECT_EQ(scene->getSprite()->getActionManager(), director_->getActionManager());
    scene->onEnter();
    // Starts the actions; its half second does not count towards the path. The next second is half
    // of the two-second way out: 200 + 736 / 2 = 568.
    director_->getScheduler()->update(0.5f);  // first tick
    director_->getScheduler()->update(1.0f);
    EXPECT_NEAR(scene->getSprite()->getPositionX(), 568.0f, 0.1f);
    scene->onExit();
    scene->cleanup();
}

TEST_F(DemoSceneTest, UnwritableFolderGivesNoScene) {
    // A plain file stands where the scene wants a folder, so nothing can be written beneath it,
    // whatever rights the user running the test has.
    ASSERT_TRUE(dir_.write("file", "x"));
    EXPECT_EQ(DemoScene::create(true, dir_.file("file")), nullptr);
}

}  // namespace
