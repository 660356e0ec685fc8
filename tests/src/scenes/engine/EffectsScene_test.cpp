#include "src/scenes/engine/EffectsScene.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/scenes/KestrelScene.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::runScene;
using skyfort::test::show;

// `skyfort --headless --scene effects --frames 60 --screenshot effects.png`: the sample
// effect file's shot, a second after it was fired.
TEST(EffectsSceneProgram, ABulletFliesToItsTargetFromABurstOfSparks) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("effects", 60, dir.file("effects.png"), picture, errors)) << errors;
    EXPECT_FALSE(kestrel::Kestrel::isCreated()) << "the layer goes with its scene";
    // The scene is seen as the layer's sample scene is.
    static_assert(EffectsScene::kEyeDistance == KestrelScene::kEyeDistance);
    auto at = [&](float x, float y) {
        const wren::Vec2 p = KestrelScene::pixelOf(x, y, float(picture.width), float(picture.height));
        return picture.atScene(p.x, p.y);
    };

    // A second is twenty fight ticks. The first starts the flight, so the bullet has
    // flown 950 of the 2,000 ms the sample file gives ten units.
    const float flown = 950.0f / 2000.0f;
    const float x = EffectsScene::kGunX + (EffectsScene::kTargetX - EffectsScene::kGunX) * flown;
    const float y = EffectsScene::kGunY;
    const std::array<uint8_t, 4> orange = {255, 140, 0, 255};
    struct Check {
        const char* what;
        float x, y;
        std::array<uint8_t, 4> colour;
    } checks[] = {
        {"the bullet", x, y, orange},
        // 0.6 units wide: a tick (a quarter unit) more or less would move an edge past
        // these points.
        {"its leading edge", x + 0.2f, y, orange},
        {"its trailing edge", x - 0.2f, y, orange},
        {"ahead of it", x + 0.45f, y, skyfort::test::clearColour()},
        {"behind it", x - 0.45f, y, skyfort::test::clearColour()},
        {"the target, not hit yet", EffectsScene::kTargetX, EffectsScene::kTargetY, skyfort::test::clearColour()},
    };
    for (const Check& c : checks) {
        const std::array<uint8_t, 4> got = at(c.x, c.y);
        EXPECT_TRUE(near(got, c.colour)) << c.what << ": " << show(got);
    }

    // Sparks of the muzzle burst still fly about the gun.
    int sparks = 0;
    const wren::Vec2 from = KestrelScene::pixelOf(EffectsScene::kGunX - 2, EffectsScene::kGunY - 2, float(picture.width),
                                                  float(picture.height));
    const wren::Vec2 to = KestrelScene::pixelOf(EffectsScene::kGunX + 2, EffectsScene::kGunY + 2, float(picture.width),
                                                float(picture.height));
    for (int py = int(from.y); py < int(to.y); ++py) {
        for (int px = int(from.x); px < int(to.x); ++px) {
            if (near(picture.atScene(float(px), float(py)), {120, 200, 255, 255}, 8)) ++sparks;
        }
    }
    EXPECT_GT(sparks, 100) << "about one spark's worth of pixels at least";
}

}  // namespace
