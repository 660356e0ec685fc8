#include "src/app/ReplayScene.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "src/app/BattleScene.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"
#include "wren/platform/FileUtils.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::show;

std::vector<std::string> replayLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// `skyfort --headless --scene replay --speed N`: the first run fights the sample battle
// of routes and saves it; that run and two fresh processes at the other speeds replay
// it with the battle's digest for every tick and its outcome, and end at the recorded
// clock, well before the frames run out.
TEST(ReplaySceneProgram, ReplaysTheSavedBattleAtEverySpeedInFreshProcesses) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    const std::string home = dir.file("home");
    const std::string folder = home + "/skyfort/";
    std::vector<std::string> live;
    for (const char* speed : {"1", "2", "4"}) {
        SCOPED_TRACE(std::string("speed ") + speed);
        const std::string shot = dir.file(std::string("replay-") + speed + ".png");
        ASSERT_EQ(skyfort::test::runProgramProcess({"--headless", "--scene", "replay", "--speed", speed, "--frames", "30000",
                                    "--screenshot", shot, "--data", SKYFORT_SOURCE_DIR "/assets"},
                                   home),
                  0);
        if (live.empty()) live = replayLines(folder + ReplayScene::kLiveFile);
        ASSERT_GT(live.size(), 2u) << "the battle was fought and saved";
        EXPECT_EQ(replayLines(folder + ReplayScene::kReplayFile), live);

        Picture picture;
        ASSERT_TRUE(skyfort::test::readPNG(shot, picture));
        const auto at = [&](float x, float y) {
            const wren::Vec2 p = BattleScene::pixelOf(x, y, float(picture.width), float(picture.height));
            return picture.atScene(p.x, p.y);
        };
        const auto rgba = [](const BattleScene::Rgb& c) { return std::array<uint8_t, 4>{c.r, c.g, c.b, 255}; };
        // The last frame shows the base as the recorded battle left it: every building
        // down, the moat row standing.
        struct Check {
            const char* what;
            float x, y;
            BattleScene::Rgb colour;
        } checks[] = {
            {"the ground", 2.5f, 37.5f, BattleScene::kGround},
            {"the town hall", 20.0f, 20.0f, BattleScene::kDestroyed},
            {"the mortar", 9.5f, 18.5f, BattleScene::kDestroyed},
            {"a moat piece", 18.5f, 30.5f, BattleScene::kMoat},
        };
        for (const Check& c : checks) EXPECT_TRUE(near(at(c.x, c.y), rgba(c.colour))) << c.what << ": " << show(at(c.x, c.y));
    }
}

// In this process, 93 frames of a 60th of a second at each speed: a replayed tick
// every 60, 30 or 15 ms of them.
TEST(ReplaySceneProgram, ReplaysATickEveryPeriodOfItsSpeed) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    const std::string folder = wren::FileUtils::getInstance()->getWritablePath();
    const auto forget = [&folder] {
        for (const char* name : {ReplayScene::kVideo, ReplayScene::kLiveFile, ReplayScene::kReplayFile}) {
            std::error_code ec;
            std::filesystem::remove(folder + name, ec);
        }
    };
    forget();
    wren::test::TempDir dir;
    for (const auto& [speed, ticks] : {std::pair{1, 25}, {2, 51}, {4, 103}}) {
        CommandLineOptions options;
        options.dataDir = SKYFORT_SOURCE_DIR "/assets";
        options.display = CommandLineOptions::Display::Headless;
        options.scene = "replay";
        options.frames = 93;
        options.speed = speed;
        options.screenshot = dir.file("replay.png");
        std::ostringstream errors;
        ASSERT_EQ(Program::run(options, errors), 0) << errors.str();
        EXPECT_EQ(replayLines(folder + ReplayScene::kReplayFile).size(), size_t(ticks)) << "speed " << speed;
    }
    forget();
}

}  // namespace
