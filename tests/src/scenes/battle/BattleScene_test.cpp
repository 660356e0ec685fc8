#include "src/scenes/battle/BattleScene.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "src/data/DataCenter.h"
#include "src/fight/FightConfig.h"
#include "src/fight/FightModel.h"
#include "src/fight/obj/bullets/BulletBase.h"
#include "src/scenes/battle/ScriptedBattle.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::runScene;
using skyfort::test::show;

constexpr int kFrames = 300;
// Frames after which the sample battle has the shot the test reads in flight, from
// this far on.
constexpr size_t kFirstShotLook = 100;

// The sample battle run here as the scene runs it, tick by tick, until a tick from
// `from` on that ends with a shot in flight that was also in flight the tick before
// (so that the frame it is drawn on is certain): that tick, and the shot's point.
bool findShotInFlight(size_t from, size_t& tick, XPoint<float>& point) {
    const std::string root = wren::FileUtilsLinux::getBundleRoot();
    wren::FileUtilsLinux::setBundleRoot(SKYFORT_SOURCE_DIR "/assets");
    bool found = false;
    {
        kestrel::ref_ptr<DataCenter> data = new DataCenter();
        if (BattleScene::loadTables(*data) && FightConfig::instance().load(FightConfig::kFile)) {
            std::unique_ptr<ScriptedBattle> battle = BattleScene::makeBattle(*data);
            const BulletBase* previous = nullptr;
            battle->start();
            for (size_t t = 1; !found && battle->tick(60); ++t) {
                const auto& shots = FightModel::instance().bullets().bullets();
                const BulletBase* now = nullptr;
                for (const auto& shot : shots) {
                    if (shot && !shot->finished) now = shot.get();
                    if (now) break;
                }
                if (t > from && now && now == previous) {
                    tick = t;
                    point = BattleScene::bulletMark(*now);
                    found = true;
                }
                previous = now;
            }
        }
    }
    wren::FileUtilsLinux::setBundleRoot(root);
    return found;
}

std::array<uint8_t, 4> rgba(const BattleScene::Rgb& c) { return {c.r, c.g, c.b, 255}; }

// `skyfort --headless --scene battle --frames 300 --screenshot battle.png`: 18 seconds
// into the sample mixed battle the town hall, the store and the arrow tower are down;
// the camp and the other defences stand, the moat row and the traps are shown. The
// same in a process that held another fight config before.
TEST(BattleSceneProgram, ShowsTheBattleAndRepeatsItInAFreshProcess) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    // The process's table of shots as a test of the fight loop leaves it (its own, or
    // none): the scene still fights with its own data's.
    FightConfig::instance().load("datafiles/fight/none.xml");
    ASSERT_EQ(FightConfig::instance().bullet(3), nullptr);
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("battle", kFrames, dir.file("battle.png"), picture, errors)) << errors;
    const float w = float(picture.width);
    const float h = float(picture.height);
    auto at = [&](float x, float y) {
        const wren::Vec2 p = BattleScene::pixelOf(x, y, w, h);
        return picture.atScene(p.x, p.y);
    };
    struct Check {
        const char* what;
        float x, y;
        std::array<uint8_t, 4> colour;
    } checks[] = {
        {"the camp", 19.5f, 9.5f, rgba(BattleScene::kTownHall)},
        {"the store, destroyed", 12.5f, 25.5f, rgba(BattleScene::kDestroyed)},
        {"the town hall, destroyed", 20.0f, 20.0f, rgba(BattleScene::kDestroyed)},
        {"the arrow tower, destroyed", 25.0f, 21.0f, rgba(BattleScene::kDestroyed)},
        {"the mortar", 9.5f, 18.5f, rgba(BattleScene::kDefence)},
        {"the cannon", 27.0f, 14.0f, rgba(BattleScene::kDefence)},
        {"the chain tower", 25.0f, 9.0f, rgba(BattleScene::kDefence)},
        {"a moat piece", 18.5f, 30.5f, rgba(BattleScene::kMoat)},
        {"the sky trap", 20.5f, 33.5f, rgba(BattleScene::kTrap)},
        {"the ground", 34.0f, 34.0f, rgba(BattleScene::kGround)},
    };
    for (const Check& c : checks) {
        const std::array<uint8_t, 4> got = at(c.x, c.y);
        EXPECT_TRUE(near(got, c.colour)) << c.what << ": " << show(got);
    }
    EXPECT_TRUE(near(picture.at(4, 4), skyfort::test::clearColour())) << "off the grid: " << show(picture.at(4, 4));

    // A digest a tick, the same in a process of its own.
    const std::vector<std::string> here =
        skyfort::test::fileLines(wren::FileUtils::getInstance()->getWritablePath() + BattleScene::kDigestFile);
    ASSERT_EQ(here.size(), size_t(kFrames));
    const std::string home = dir.file("home");
    ASSERT_EQ(skyfort::test::runProgramProcess({"--headless", "--scene", "battle", "--frames", std::to_string(kFrames), "--screenshot",
                          dir.file("fresh.png"), "--data", SKYFORT_SOURCE_DIR "/assets"},
                         home),
              0);
    const std::vector<std::string> fresh = skyfort::test::fileLines(home + "/skyfort/" + BattleScene::kDigestFile);
    EXPECT_EQ(fresh, here);
}

// `skyfort --headless --scene battle`, with no frame count, ends when its battle does:
// exit 0 with a digest for each tick of the battle and nothing after (killed after two
// minutes if it draws on).
TEST(BattleSceneProgram, EndsWhenItsBattleDoes) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    const std::string home = dir.file("home");
    ASSERT_EQ(skyfort::test::runProgramProcess({"--headless", "--scene", "battle", "--data", SKYFORT_SOURCE_DIR "/assets"},
                                               home, 120),
              0);
    const std::vector<std::string> digests = skyfort::test::fileLines(home + "/skyfort/" + BattleScene::kDigestFile);
    ASSERT_FALSE(digests.empty());
    EXPECT_LT(digests.size(), 1000u);
}

// A shot in flight is drawn as a white mark at its point.
TEST(BattleSceneProgram, DrawsTheShotsInFlight) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    size_t tick = 0;
    XPoint<float> shot;
    ASSERT_TRUE(findShotInFlight(kFirstShotLook, tick, shot));
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("battle", int(tick), dir.file("shot.png"), picture, errors)) << errors;
    const wren::Vec2 p = BattleScene::pixelOf(shot.x, shot.y, float(picture.width), float(picture.height));
    const std::array<uint8_t, 4> got = picture.atScene(p.x, p.y);
    EXPECT_TRUE(near(got, rgba(BattleScene::kBullet))) << "tick " << tick << " at " << shot.x << ", " << shot.y
                                                         << ": " << show(got);
}

}  // namespace
