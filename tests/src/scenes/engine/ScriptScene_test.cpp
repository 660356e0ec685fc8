#include "src/scenes/engine/ScriptScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "wren/platform/linux/LocalNotificationsLinux.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

using skyfort::test::Picture;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The log of one run of the script scene; empty (with a failure) when it did not run.
std::string runScriptScene(const std::string& screenshot, Picture& picture) {
    std::string errors;
    ::testing::internal::CaptureStderr();
    const bool ran = skyfort::test::runScene("script", 180, screenshot, picture, errors);
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (!ran) ADD_FAILURE() << errors << log;
    return ran ? log : std::string();
}

// The identifier the sample printed.
std::string deviceIdOf(const std::string& log) {
    const std::string marker = "sample    info   device id ";
    const size_t at = log.find(marker);
    return at == std::string::npos ? std::string() : log.substr(at + marker.size(), 32);
}

// `skyfort --headless --scene script --frames 180`: three seconds of fixed steps run
// the sample script's one-second timer three times; its broken function is caught
// once with its traceback; its request to a closed port fails and is delivered in the
// frame loop; a reminder is scheduled; a square stands for each second counted.
TEST(ScriptSceneProgram, SampleScriptTicksCatchesItsErrorAndEndsNormally) {
    ASSERT_TRUE(skyfort::test::canDraw()) << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    auto* notifications = wren::platform::RecordingNotificationService::instance();
    notifications->reset();
    const std::string log = runScriptScene(dir.file("script.png"), picture);
    ASSERT_FALSE(log.empty());
    // The program's notification centre is there for the script's first line.
    EXPECT_THAT(log, HasSubstr("sample    info   reminder set for 3600 s\n"));
    ASSERT_EQ(notifications->scheduled().size(), 1u);
    EXPECT_EQ(notifications->scheduled()[0].body, "The sample is waiting for you");

    const std::string id = std::to_string(kestrel::HashString("Sample.onSecond").id());
    EXPECT_THAT(log, HasSubstr("sample    info   timer Sample.onSecond has the id " + id + "\n"));
    for (const char* tick : {"tick 1 after 1000 ms", "tick 2 after 1000 ms", "tick 3 after 1000 ms"}) {
        EXPECT_EQ(count(log, std::string("sample    info   ") + tick + "\n"), 1u) << tick;
    }
    EXPECT_THAT(log, Not(HasSubstr("tick 4")));
    // The broken function and the failed request.
    EXPECT_EQ(count(log, "    error  "), 2u) << log;
    EXPECT_THAT(log, ContainsRegex("sample    info   device id [0-9a-f]{32} on [^\n]+\n"));
    EXPECT_EQ(count(log, "sample    info   request ended: state 5, error 7 (Couldn't connect to server)\n"), 1u);
    EXPECT_THAT(log, HasSubstr("http    error  the network is timeout: url<http://127.0.0.1:1/sample/status> code<7>, "
                               "Couldn't connect to server\n"));
    EXPECT_THAT(log, Not(HasSubstr("kept-out-of-the-log")));
    EXPECT_THAT(log, HasSubstr("script    error  fail to call lua function: Sample.broken, error("));
    EXPECT_THAT(log, ContainsRegex("stack traceback:\n\t\\[string \"datafiles/script/sample/main.lua\"\\]:[0-9]+: "
                                   "in function"));

    const std::array<uint8_t, 4> orange{255, 160, 0, 255};
    for (int i = 0; i < ScriptScene::kSquares; ++i) {
        const float x = ScriptScene::kFirstX + static_cast<float>(i) * (ScriptScene::kSquareSize + ScriptScene::kGap) +
                        ScriptScene::kSquareSize / 2;
        const float y = ScriptScene::kY + ScriptScene::kSquareSize / 2;
        EXPECT_EQ(picture.atScene(x, y), i < 3 ? orange : skyfort::test::clearColour()) << "square " << i;
    }
    // Between the squares the screen is clear.
    EXPECT_EQ(picture.atScene(ScriptScene::kFirstX + ScriptScene::kSquareSize + ScriptScene::kGap / 2,
                              ScriptScene::kY + ScriptScene::kSquareSize / 2),
              skyfort::test::clearColour());

    // The identifier is the device's: a second run prints the same.
    Picture again;
    const std::string second = runScriptScene(dir.file("again.png"), again);
    EXPECT_FALSE(deviceIdOf(log).empty());
    EXPECT_EQ(deviceIdOf(second), deviceIdOf(log));
}

}  // namespace
