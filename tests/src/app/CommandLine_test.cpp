/*
 * Checks the command-line parser from the outside: argument lists go in through one helper, and
 * the filled options or the error text are compared with what is expected. Accepted input is tried
 * first, partly on a single options object parsed into again and again, so values left from an
 * earlier call would show. Refused input must give both a false result and a message. The last two
 * tests cover the usage text and the default data folder, which needs the sample data on disk.
 */
#include "src/app/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "src/scenes/SceneCatalog.h"

namespace {

bool parse(std::vector<const char*> args, CommandLineOptions& options, std::string& error) {
    // The program name takes the argv[0] place, so the callers list only the real arguments. The
    // vector is taken by value, which leaves the caller's list unchanged.
    args.insert(args.begin(), "skyfort");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CommandLine, ReadsEveryOption) {
    CommandLineOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--frames", "120", "--screenshot", "out.png", "--data", "/tmp"}, options, error))
        << error;
    EXPECT_EQ(options.display, CommandLineOptions::Display::Headless);
    EXPECT_EQ(options.frames, 120);
    EXPECT_EQ(options.screenshot, "out.png");
    EXPECT_EQ(options.dataDir, "/tmp");
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.speed, 1);
    for (const int speed : {1, 2, 4}) {
        // The temporary string behind c_str() lives until the whole parse expression ends, so the
        // pointer is good during the call but must not be kept after it.
        ASSERT_TRUE(parse({"--speed", std::to_string(speed).c_str()}, options, error)) << error;
        EXPECT_EQ(options.speed, speed);
    }

    // The screen's size, 1136 x 640 unless given.
    EXPECT_EQ(options.width, 1136);
    EXPECT_EQ(options.height, 640);
    ASSERT_TRUE(parse({"--size", "1024x768"}, options, error)) << error;
    EXPECT_EQ(options.width, 1024);
    EXPECT_EQ(options.height, 768);

    ASSERT_TRUE(parse({"--window", "--help"}, options, error));
    EXPECT_EQ(options.display, CommandLineOptions::Display::Window);
    EXPECT_TRUE(options.help);

    // Every scene of the catalog can be chosen by name.
    for (const SceneCatalog::Entry& entry : SceneCatalog::entries()) {
        CommandLineOptions chosen;
        ASSERT_TRUE(parse({"--scene", entry.name}, chosen, error)) << error;
        EXPECT_EQ(chosen.scene, entry.name);
    }

    // Nothing given: the display is chosen at run time and the program runs until closed.
    ASSERT_TRUE(parse({}, options, error));
    // The same object held Window from the parse before, so Auto here proves that parse puts
    // defaults back instead of only overwriting what is given.
    EXPECT_EQ(options.display, CommandLineOptions::Display::Auto);
    EXPECT_EQ(options.frames, 0);
    EXPECT_TRUE(options.screenshot.empty());
    EXPECT_TRUE(options.dataDir.empty());
    // No scene: the game starts.
    EXPECT_EQ(options.scene, "");
    EXPECT_EQ(options.scene, SceneCatalog::kDefaultScene);
}

TEST(CommandLine, RefusesBadInput) {
    // Numbers must be whole and in range: 12x has a tail, 99999999999 does not fit a 32-bit int,
    // and 44 is refused although 4 is a valid speed. A size needs two numbers around a lowercase
    // x, with 8 too small and 5000 too large for a width.
    const std::vector<std::vector<const char*>> cases = {
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "-3"},
        {"--frames", "12x"},
        {"--frames", "99999999999"},
        {"--screenshot"},
        {"--screenshot", ""},
        {"--data"},
        {"--speed"},
        {"--speed", "3"},
        {"--speed", "0"},
        {"--speed", "44"},
        {"--scene"},
        {"--scene", "menu"},
        {"--size"},
        {"--size", "960"},
        {"--size", "960x"},
        {"--size", "x640"},
        {"--size", "960X640"},
        {"--size", "0x640"},
        {"--size", "8x640"},
        {"--size", "960x-640"},
        {"--size", "5000x640"},
        {"--size", "960x640x2"},
        {"--fullscreen"},
        {"frames"},
    };
    for (const auto& args : cases) {
        // Fresh for each case, so a message from an earlier refusal cannot satisfy the check
        // below.
        CommandLineOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(CommandLine, UsageListsTheOptions) {
    const std::string usage = CommandLine::usage("skyfort");
    for (const char* option : {"--headless", "--window", "--frames N", "--screenshot FILE", "--data DIR", "--speed N", "--scene NAME", "--size WxH", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // The scenes that stand beside the game, each with its summary.
    for (const SceneCatalog::Entry& entry : SceneCatalog::entries()) {
        // The added space keeps a longer name that begins with this one from counting as a match.
        EXPECT_NE(usage.find(std::string(entry.name) + " "), std::string::npos) << entry.name;
        EXPECT_NE(usage.find(entry.summary), std::string::npos) << entry.name;
    }
}

TEST(CommandLine, DefaultDataIsTheSourceTreesSampleFolderWhenPresent) {
    const std::string dir = CommandLine::defaultDataDirectory();
    EXPECT_FALSE(dir.empty());
    // Compares the last six characters, the length of the folder name, so a trailing slash would
    // fail.
    EXPECT_EQ(dir.substr(dir.size() - 6), "assets");
    // Wherever the program runs from, the sample data is there.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/datafiles/xapp.cfg")) << dir;
}

}  // namespace
