#include "src/scenes/battle/ReplayScene.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "src/scenes/battle/BattleScene.h"
#include "src/scenes/battle/RouteBattle.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"
#include "wren/platform/FileUtils.h"

namespace {

// The replay screen's sample colours (scripts/replay_sample.cpp).
constexpr std::array<uint8_t, 4> kReplayResult{46, 62, 104, 255};
constexpr std::array<uint8_t, 4> kReplayButton{180, 110, 20, 255};
constexpr std::array<uint8_t, 4> kReplayHome{200, 90, 40, 255};
// The off-screen arrow (scripts/replay_sample.cpp) and the unknown guild's icon
// (scripts/shell_sample.cpp).
constexpr std::array<uint8_t, 4> kReplayArrow{250, 250, 120, 255};
constexpr std::array<uint8_t, 4> kReplayUnknownGuild{140, 90, 200, 255};
// The replay screen's countdown: 3.4 s of frames of a 60th of a second, the playback
// running from the frame it ends in.
constexpr int kCountdownFrames = 204;

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::show;

// Where two runs' digests part: empty when they agree, else the first line that differs
// (or the shorter run's end), with both lines and both lengths.
std::string firstDifference(const std::vector<std::string>& replayed, const std::vector<std::string>& live) {
    size_t i = 0;
    while (i < replayed.size() && i < live.size() && replayed[i] == live[i]) ++i;
    if (i == replayed.size() && i == live.size()) return "";
    std::ostringstream out;
    out << "line " << i << " of " << replayed.size() << " replayed / " << live.size() << " live: \""
        << (i < replayed.size() ? replayed[i] : "(end)") << "\" against \"" << (i < live.size() ? live[i] : "(end)")
        << "\"";
    return out.str();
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
        if (live.empty()) live = skyfort::test::fileLines(folder + ReplayScene::kLiveFile);
        ASSERT_GT(live.size(), 2u) << "the battle was fought and saved";
        EXPECT_EQ(firstDifference(skyfort::test::fileLines(folder + ReplayScene::kReplayFile), live), "");

        Picture picture;
        ASSERT_TRUE(skyfort::test::readPNG(shot, picture));
        const auto rgba = [](const BattleScene::Rgb& c) { return std::array<uint8_t, 4>{c.r, c.g, c.b, 255}; };
        // The last frame shows the base as the recorded battle left it, under the replay
        // screen's result card with its replay button (no building fell: no outcome over
        // it); the home button stays. The buttons are read left of their captions, which stand in
        // their middles.
        struct ScreenCheck {
            const char* what;
            float x, y;
            std::array<uint8_t, 4> colour;
        } screenChecks[] = {
            {"the result card", 410.0f, 460.0f, kReplayResult},
            {"the replay button", 490.0f, 404.0f, kReplayButton},
            {"the home button", 25.0f, 40.0f, kReplayHome},
            {"the ground above the card", 568.0f, 590.0f, rgba(BattleScene::kGround)},
        };
        for (const ScreenCheck& c : screenChecks) {
            const auto shown = picture.atScene(c.x, c.y);
            EXPECT_TRUE(near(shown, c.colour, 8)) << c.what << ": " << show(shown);
        }

    }
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What one run leaves in the writable folder never stops the next: the live defence's
// video, saved under the sample's id, lies there when the replay starts. The replay
// fights its battle anew, saves it under a free id and replays it; the defence's video
// stays as it was.
TEST(ReplaySceneProgram, RunsAfterTheDefenceInItsFolder) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    const std::string home = dir.file("home");
    const std::string folder = home + "/skyfort/";
    const auto run = [&](std::vector<std::string> arguments) {
        for (const char* more : {"--headless", "--data", SKYFORT_SOURCE_DIR "/assets", "--screenshot"}) {
            arguments.push_back(more);
        }
        arguments.push_back(dir.file(arguments[1] + ".png"));
        return skyfort::test::runProgramProcess(arguments, home);
    };
    ASSERT_EQ(run({"--scene", "defend", "--frames", "1500"}), 0);
    const std::string defence = fileBytes(folder + "1.video");
    ASSERT_FALSE(defence.empty()) << "the defence saved its video under the sample's id";

    ASSERT_EQ(run({"--scene", "replay", "--speed", "4", "--frames", "30000"}), 0);
    const std::vector<std::string> own = skyfort::test::fileLines(folder + ReplayScene::kOwnVideoFile);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NE(own[0], "1.video") << "a free id";
    EXPECT_FALSE(fileBytes(folder + own[0]).empty());
    const std::vector<std::string> live = skyfort::test::fileLines(folder + ReplayScene::kLiveFile);
    ASSERT_GT(live.size(), 2u) << "the battle was fought and saved";
    EXPECT_EQ(firstDifference(skyfort::test::fileLines(folder + ReplayScene::kReplayFile), live), "");
    EXPECT_EQ(fileBytes(folder + "1.video"), defence) << "the defence's video is left as it was";
}

// In this process, the countdown and 93 frames of a 60th of a second at each speed: a
// replayed tick every 60, 30 or 15 ms of them, none before the countdown's end. After
// 25 ticks at speed 1 the defender's guild unit has fallen (at 1260 ms), its marker
// shows the unknown guild's picture on its cell, and the fourth ship, still far beyond
// the right edge, has its arrow on that edge.
TEST(ReplaySceneProgram, ReplaysATickEveryPeriodOfItsSpeed) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    const std::string folder = wren::FileUtils::getInstance()->getWritablePath();
    const auto forget = [&folder] {
        for (const char* name : {ReplayScene::kOwnVideoFile, ReplayScene::kLiveFile, ReplayScene::kReplayFile}) {
            std::error_code ec;
            std::filesystem::remove(folder + name, ec);
        }
    };
    forget();
    // An earlier run's video, damaged since: the first run fights the battle anew.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::ofstream(folder + ReplayScene::kOwnVideoFile) << "1.video\n";
    std::ofstream(folder + "1.video", std::ios::binary | std::ios::trunc) << "Mark:QM";
    wren::test::TempDir dir;
    struct Run {
        int speed, frames;
        size_t ticks;
    } runs[] = {
        {1, kCountdownFrames - 1, 0}, {1, kCountdownFrames + 93, 25}, {2, kCountdownFrames + 93, 51},
        {4, kCountdownFrames + 93, 103},
    };
    for (const auto& [speed, frames, ticks] : runs) {
        CommandLineOptions options;
        options.dataDir = SKYFORT_SOURCE_DIR "/assets";
        options.display = CommandLineOptions::Display::Headless;
        options.scene = "replay";
        options.frames = frames;
        options.speed = speed;
        options.screenshot = dir.file("replay.png");
        std::ostringstream errors;
        ASSERT_EQ(skyfort::test::runProgram(options, errors), 0) << errors.str();
        EXPECT_EQ(skyfort::test::fileLines(folder + ReplayScene::kReplayFile).size(), ticks) << "speed " << speed << ", " << frames
                                                                                << " frames";
        EXPECT_NE(skyfort::test::fileLines(folder + ReplayScene::kOwnVideoFile), std::vector<std::string>{"1.video"})
            << "the damaged video is not replayed";
        if (ticks != 25) continue;
        Picture picture;
        ASSERT_TRUE(skyfort::test::readPNG(options.screenshot, picture));
        const wren::Vec2 marker =
            BattleScene::pixelOf(RouteBattle::kGuildDropX + 0.5f, RouteBattle::kGuildDropY + 0.5f, 1136.0f, 640.0f);
        struct Shown {
            const char* what;
            float x, y;
            std::array<uint8_t, 4> colour;
        } shown[] = {
            {"the guild drop's marker", marker.x, marker.y, kReplayUnknownGuild},
            // The ship at about (1376, 98): the edge point (1136, 165), the arrow's 60-point
            // box to its left (it points back over the grid), its picture at the box's centre.
            {"the fourth ship's arrow", 1106.0f, 199.0f, kReplayArrow},
        };
        for (const Shown& c : shown) {
            const auto got = picture.atScene(c.x, c.y);
            EXPECT_TRUE(near(got, c.colour, 8)) << c.what << ": " << show(got);
        }
    }
    forget();
}

}  // namespace
