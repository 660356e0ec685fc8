/*
 * Checks that the sample battle draws what it should and plays out identically each time. The
 * scene is first run headless from the test, and pixels of its screenshot are compared with the
 * scene's own colour constants. The program is then started as a separate process with a writable
 * folder of its own, and the digest files of the two runs are compared line by line.
 */
#include "src/app/BattleScene.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"
#include "wren/platform/FileUtils.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::runScene;
using skyfort::test::show;

// Five seconds at 60 frames a second, and also the number of digest lines expected.
constexpr int kFrames = 300;

std::array<uint8_t, 4> rgba(const BattleScene::Rgb& c) { return {c.r, c.g, c.b, 255}; }

// A file that cannot be opened gives an empty list, not an error, so callers have to check the
// size.
std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The program in a process of its own, its writable folder under `home`; the exit
// status. The drivers' own allocations are not ours to check in that process.
int runProgram(const std::vector<std::string>& arguments, const std::string& home) {
    std::vector<std::string> environment{"XDG_DATA_HOME=" + home, "XDG_CACHE_HOME=" + home + "/cache",
                                         "ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind with position 0 matches only at the start, so it tests for a prefix. The inherited
        // copies of the three variables set above are left out, because with duplicates it is
        // unclear which value the child would see.
        if (entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("XDG_CACHE_HOME=", 0) != 0 &&
            entry.rfind("ASAN_OPTIONS=", 0) != 0) {
            environment.push_back(entry);
        }
    }
    std::vector<char*> argv;
    std::string program = SKYFORT_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> args = arguments;
    // The array holds pointers into these strings, so the strings must neither move nor change
    // until the spawn call returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is standard output, which is discarded; the child's error output still reaches
    // the test's log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01 /* O_WRONLY */, 0);
    pid_t child = 0;
    // The error comes back as the return value, not through errno. The path is used as given,
    // without a search of PATH.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    // A child ended by a signal has no exit status and is reported as -1, so it cannot pass for
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `skyfort --headless --scene battle --frames 300 --screenshot battle.png`: five
// seconds into the sample battle the camp and the stores are down and the town hall is
// under attack; the tower still stands.
TEST(BattleSceneProgram, ShowsTheBattleAndRepeatsItInAFreshProcess) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("battle", kFrames, dir.file("battle.png"), picture, errors)) << errors;
    const float w = float(picture.width);
    const float h = float(picture.height);
    // Takes a position on the battle grid, turns it into scene coordinates for this picture size
    // and reads the colour there.
    auto at = [&](float x, float y) {
        const wren::Vec2 p = BattleScene::pixelOf(x, y, w, h);
        return picture.atScene(p.x, p.y);
    };
    struct Check {
        const char* what;
        float x, y;
        std::array<uint8_t, 4> colour;
    } checks[] = {
        {"the camp, destroyed", 19.5f, 9.5f, rgba(BattleScene::kDestroyed)},
        {"the store, destroyed", 12.5f, 25.5f, rgba(BattleScene::kDestroyed)},
        {"the town hall", 20.0f, 20.0f, rgba(BattleScene::kTownHall)},
        {"the tower", 12.5f, 13.5f, rgba(BattleScene::kDefence)},
        {"a moat piece", 18.5f, 30.5f, rgba(BattleScene::kMoat)},
        {"the ground", 34.0f, 34.0f, rgba(BattleScene::kGround)},
    };
    for (const Check& c : checks) {
        const std::array<uint8_t, 4> got = at(c.x, c.y);
        EXPECT_TRUE(near(got, c.colour)) << c.what << ": " << show(got);
    }
    EXPECT_TRUE(near(picture.at(4, 4), skyfort::test::clearColour())) << "off the grid: " << show(picture.at(4, 4));

    // A digest a tick, the same in a process of its own.
    const std::vector<std::string> here =
        linesOf(wren::FileUtils::getInstance()->getWritablePath() + BattleScene::kDigestFile);
    // Also keeps the comparison at the end from passing on two empty lists.
    ASSERT_EQ(here.size(), size_t(kFrames));
    // With its own data folder the child writes its digest elsewhere and cannot overwrite the one
    // from this process.
    const std::string home = dir.file("home");
    ASSERT_EQ(runProgram({"--headless", "--scene", "battle", "--frames", std::to_string(kFrames), "--screenshot",
                          dir.file("fresh.png"), "--data", SKYFORT_SOURCE_DIR "/assets"},
                         home),
              0);
    const std::vector<std::string> fresh = linesOf(home + "/skyfort/" + BattleScene::kDigestFile);
    EXPECT_EQ(fresh, here);
}

}  // namespace
