#include "src/app/Program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "src/app/AppDelegate.h"
#include "src/scenes/SceneCatalog.h"
#include "src/scenes/engine/DemoScene.h"
#include "src/scenes/engine/TestScene.h"
#include "tests/src/app/PrintedLines.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"
#include "Kestrel/src/common/Kestrel.h"
#include "src/app/AppGame.h"
#include "wren/platform/Application.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/platform/linux/PushNotificationsLinux.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::Picture;
using skyfort::test::readPNG;

TEST(Program, HeadlessRunDrawsTheClearColourIntoTheScreenshot) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());

    CommandLineOptions options;
    options.display = CommandLineOptions::Display::Headless;
    options.scene = "empty";
    options.frames = 5;
    options.screenshot = dir.file("last.png");
    std::ostringstream errors;
    ASSERT_EQ(skyfort::test::runProgram(options, errors), 0) << errors.str();
    EXPECT_TRUE(errors.str().empty()) << errors.str();
    // The application object lives only as long as the run.
    EXPECT_EQ(wren::Application::getInstance(), nullptr);

    Picture picture;
    ASSERT_TRUE(readPNG(options.screenshot, picture));
    ASSERT_EQ(picture.width, 1136);
    ASSERT_EQ(picture.height, 640);
    const uint8_t expected[4] = {
        static_cast<uint8_t>(AppDelegate::kClearRed * 255.0f + 0.5f),
        static_cast<uint8_t>(AppDelegate::kClearGreen * 255.0f + 0.5f),
        static_cast<uint8_t>(AppDelegate::kClearBlue * 255.0f + 0.5f),
        255,
    };
    size_t mismatches = 0;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        if (picture.rgba[i] != expected[0] || picture.rgba[i + 1] != expected[1] ||
            picture.rgba[i + 2] != expected[2] || picture.rgba[i + 3] != expected[3]) {
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0u) << "first pixel " << int(picture.rgba[0]) << "," << int(picture.rgba[1]) << ","
                              << int(picture.rgba[2]) << "," << int(picture.rgba[3]);

    // A second run in the same process starts from scratch.
    options.frames = 2;
    options.screenshot = dir.file("again.png");
    ASSERT_EQ(skyfort::test::runProgram(options, errors), 0) << errors.str();
    EXPECT_TRUE(readPNG(options.screenshot, picture));
}

// The demo ship, stepped exactly one 60th of a second per frame when off screen, is
// where its eased path puts it after the frames drawn; the test quad covers the middle
// of the window.
TEST(Program, HeadlessScenesDrawWhereTheyShould) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    const std::string writable = dir.file("writable");
    wren::FileUtilsLinux::setWritableFolder(writable);

    CommandLineOptions options;
    options.display = CommandLineOptions::Display::Headless;
    options.scene = "demo";
    options.frames = 91;
    options.screenshot = dir.file("demo.png");
    std::ostringstream errors;
    ASSERT_EQ(skyfort::test::runProgram(options, errors), 0) << errors.str();
    Picture picture;
    ASSERT_TRUE(readPNG(options.screenshot, picture));
    const wren::Vec2 ship = DemoScene::positionAfterFrames(91);
    EXPECT_NEAR(ship.x, 828.2f, 0.1f);
    // The picture is stored top-down; the scene's y runs up.
    const int x = static_cast<int>(ship.x), y = picture.height - static_cast<int>(ship.y);
    EXPECT_EQ(picture.at(x - 40, y), (std::array<uint8_t, 4>{255, 127, 0, 255}));
    EXPECT_EQ(picture.at(x + 200, y), (std::array<uint8_t, 4>{
        static_cast<uint8_t>(AppDelegate::kClearRed * 255.0f + 0.5f),
        static_cast<uint8_t>(AppDelegate::kClearGreen * 255.0f + 0.5f),
        static_cast<uint8_t>(AppDelegate::kClearBlue * 255.0f + 0.5f), 255}));

    options.scene = "quad";
    options.frames = 3;
    options.screenshot = dir.file("quad.png");
    ASSERT_EQ(skyfort::test::runProgram(options, errors), 0) << errors.str();
    ASSERT_TRUE(readPNG(options.screenshot, picture));
    const wren::Color4B quad = TestScene::kQuadColor;
    EXPECT_EQ(picture.at(picture.width / 2, picture.height / 2), (std::array<uint8_t, 4>{quad.r, quad.g, quad.b, quad.a}));
    EXPECT_NE(picture.at(4, 4), (std::array<uint8_t, 4>{quad.r, quad.g, quad.b, quad.a}));
    wren::FileUtilsLinux::setWritableFolder("");
}

// Without a scene the program starts the game on the sample data: the 1136 x 640
// design's loading screen, drawn from the loading sheet (scripts/shell_sample.cpp
// paints its frames in these colours), stands from the first frame.
TEST(Program, WithoutASceneTheGameStartsOnItsLoadingScreen) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    using Pixel = std::array<uint8_t, 4>;
    const Pixel background{24, 44, 84, 255}, title{230, 180, 40, 255}, barBack{70, 70, 70, 255};
    wren::platform::RecordingPushClient::instance()->reset();
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(skyfort::test::runScene("", 3, dir.file("start.png"), picture, errors)) << errors;
    ASSERT_EQ(picture.width, 1136);
    ASSERT_EQ(picture.height, 640);
    // The picture runs top-down: the design's title at y 480 is row 160.
    const struct {
        int x, y;
        Pixel colour;
        const char* what;
    } points[] = {
        {4, 4, background, "corner"},           {1131, 635, background, "far corner"},
        {568, 160, title, "title"},             {450, 140, title, "title's left"},
        {568, 480, barBack, "bar background"},  {380, 480, barBack, "bar's left end"},
        {568, 300, background, "middle"},
    };
    for (const auto& p : points) {
        EXPECT_TRUE(skyfort::test::near(picture.at(p.x, p.y), p.colour))
            << p.what << ": " << skyfort::test::show(picture.at(p.x, p.y));
    }
    // The status line's letters, light on the background.
    int light = 0;
    for (int y = 515; y < 545; ++y) {
        for (int x = 480; x < 660; ++x) light += picture.at(x, y)[0] > 180 ? 1 : 0;
    }
    EXPECT_GT(light, 50);

    // The platform's launch: the push stand-in was registered, started and given its
    // alias; and the game shut down with the run.
    wren::platform::RecordingPushClient* push = wren::platform::RecordingPushClient::instance();
    EXPECT_EQ(push->calls(), (std::vector<std::string>{"registerForTypes", "start", "setAlias"}));
    EXPECT_EQ(push->registeredTypes(), 7u);
    EXPECT_FALSE(kestrel::Kestrel::isCreated());
    EXPECT_EQ(AppGame::instance()->getScene(), nullptr);
}

// In a process of its own, with the tests' sanitizer settings and leak detection on
// whatever this process was given, the program has freed what it made by its exit: the
// empty scene, and the game's start-up in a fresh writable folder.
TEST(Program, InAProcessOfItsOwnExitsHavingFreedWhatItMade) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string leakDetection = std::string("ASAN_OPTIONS=") + (given ? given : "") + ":detect_leaks=1";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } runs[] = {
        {"empty scene", {"--headless", "--scene", "empty", "--frames", "3"}},
        {"game start-up", {"--headless", "--frames", "3", "--data", SKYFORT_SOURCE_DIR "/assets"}},
    };
    for (const auto& run : runs) {
        wren::test::TempDir home;
        std::string errors;
        EXPECT_EQ(skyfort::test::runProgramProcess(run.arguments, home.path(), 120, {leakDetection}, &errors), 0)
            << run.what << ":\n" << errors;
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << run.what << ":\n" << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << run.what << ":\n" << errors;
    }
}

TEST(Program, ReportsAMissingDataFolder) {
    CommandLineOptions options;
    options.display = CommandLineOptions::Display::Headless;
    options.frames = 1;
    options.dataDir = "/nonexistent/skyfort-data";
    std::ostringstream errors;
    EXPECT_EQ(skyfort::test::runProgram(options, errors), 1);
    EXPECT_NE(errors.str().find("/nonexistent/skyfort-data"), std::string::npos);
}

// Asked for a window where no display server answers, the program says so and stops:
// the window system's stand-in driver, which shows nothing, is no display.
TEST(Program, AWindowWithoutADisplayServerFailsTheRun) {
    wren::test::TempDir home;
    EXPECT_EQ(skyfort::test::runProgramProcess({"--window", "--frames", "2"}, home.path(), 60,
                                               {"DISPLAY=:9876", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
              1);
    // Without a display the same run draws headless.
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    EXPECT_EQ(skyfort::test::runProgramProcess({"--frames", "2", "--scene", "empty"}, home.path(), 60,
                                               {"DISPLAY=:9876", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
              0);
}

// A normal run prints only what the README lists: the game's start-up, the battle's two
// block pools' trace lines at the end and nothing else, nothing on standard error. Debug
// lines are off unless SKYFORT_DEBUG asks for them, and then they go with the log to
// standard error.
TEST(Program, PrintsOnlyWhatTheReadmeLists) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    using skyfort::test::linesOf;
    wren::test::TempDir home;
    std::string out, err;
    ASSERT_EQ(skyfort::test::runProgramProcess({"--headless", "--frames", "240", "--data", SKYFORT_SOURCE_DIR "/assets"},
                                               home.path(), 0, {"SKYFORT_DEBUG"}, &err, &out),
              0)
        << err;
    const std::vector<std::string> printed = linesOf(out);
    EXPECT_LE(printed.size(), 2u);
    for (const std::string& line : printed) {
        EXPECT_TRUE(std::regex_match(line, std::regex("MemoryNodeMgr size[0-9]+"))) << line;
    }
    EXPECT_EQ(err, "");

    ASSERT_EQ(skyfort::test::runProgramProcess({"--headless", "--frames", "3", "--data", SKYFORT_SOURCE_DIR "/assets"},
                                               home.path(), 0, {"SKYFORT_DEBUG=1"}, &err, &out),
              0)
        << err;
    for (const std::string& line : linesOf(out)) EXPECT_EQ(line.find("alias"), std::string::npos) << line;
    const std::vector<std::string> logged = linesOf(err);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.rfind("push    debug  alias set: result ", 0) == 0;
    })) << "the push client's answer, asked for";
}

// Each scene of the catalog, 60 frames off screen: on standard output at most the
// battle's trace lines and the scene's own closing line, as the README lists them, and
// nothing on standard error.
class SceneOutput : public testing::TestWithParam<std::string> {};

TEST_P(SceneOutput, PrintsOnlyWhatTheReadmeLists) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir home;
    std::string out, err;
    ASSERT_EQ(skyfort::test::runProgramProcess({"--headless", "--scene", GetParam(), "--frames", "60", "--data",
                                                SKYFORT_SOURCE_DIR "/assets"},
                                               home.path(), 120, {"SKYFORT_DEBUG"}, &err, &out),
              0)
        << err;
    for (const std::string& line : skyfort::test::unlistedLines(out)) ADD_FAILURE() << "printed: " << line;
    EXPECT_EQ(err, "");
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const SceneCatalog::Entry& entry : SceneCatalog::entries()) names.emplace_back(entry.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SceneOutput, testing::ValuesIn(sceneNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(Program, AScreenshotThatCannotBeWrittenFailsTheRun) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    CommandLineOptions options;
    options.display = CommandLineOptions::Display::Headless;
    options.frames = 1;
    options.screenshot = "/nonexistent/folder/shot.png";
    std::ostringstream errors;
    EXPECT_EQ(skyfort::test::runProgram(options, errors), 1);
    EXPECT_NE(errors.str().find("screenshot"), std::string::npos);
}

}  // namespace
