#include "src/scenes/engine/ArmatureScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::Picture;
using Pixel = std::array<uint8_t, 4>;

Pixel pixel(wren::Color3B c) { return {c.r, c.g, c.b, 255}; }

std::string text(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

// `skyfort --headless --scene armature --frames 60 --screenshot F.png`: the sample
// armature a second into "idle" (its blend done, its head up and its arm raised).
TEST(ArmatureSceneProgram, SampleArmatureStandsAndPlays) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(skyfort::test::runScene("armature", 60, dir.file("armature.png"), picture, errors)) << errors;
    EXPECT_TRUE(errors.empty()) << errors;
    ASSERT_EQ(picture.width, 1136);
    ASSERT_EQ(picture.height, 640);

    using S = ArmatureScene;
    struct Probe {
        float x, y;
        Pixel expected;
        const char* what;
    };
    // Torso 60 x 90 standing at (kX, kY), the head 40 x 40 on it (bobbing up to 4),
    // the arm from its shoulder (20, 70) out to the right, all twice their size.
    const Probe probes[] = {
        {S::kX, S::kY + 90, pixel(S::kTorsoColor), "torso"},
        {S::kX - 50, S::kY + 20, pixel(S::kTorsoColor), "torso, lower left"},
        {S::kX, S::kY + 2 * 92 + 40, pixel(S::kHeadColor), "head"},
        {S::kX + 70, S::kY + 140, pixel(S::kArmColor), "arm, past the torso"},
        {S::kX - 80, S::kY + 90, skyfort::test::clearColour(), "left of the torso"},
        {S::kX, S::kY - 10, skyfort::test::clearColour(), "below the feet"},
        {100, 500, skyfort::test::clearColour(), "far away"},
    };
    for (const Probe& p : probes) {
        const Pixel got = picture.atScene(p.x, p.y);
        EXPECT_EQ(got, p.expected) << p.what << " at (" << p.x << ", " << p.y << "): " << text(got);
    }
    // A second into the movement the arm has risen from level: right at the shoulder's
    // height, far out, lies the background or the blade, not the arm.
    EXPECT_NE(picture.atScene(S::kX + 40 + 2 * 50, S::kY + 140 - 2 * 8), pixel(S::kArmColor));
}

}  // namespace
