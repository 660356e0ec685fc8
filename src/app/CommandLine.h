#pragma once

#include <string>

// How the program was asked to run.
struct CommandLineOptions {
    enum class Display { Auto, Headless, Window };

    Display display = Display::Auto;
    // The name of a scene of the SceneCatalog; empty runs the game.
    std::string scene;
    // Stop after this many drawn frames; 0 runs until the program is closed.
    int frames = 0;
    // Written from the last drawn frame when not empty.
    std::string screenshot;
    // The bundle root; empty picks the default (defaultDataDirectory).
    std::string dataDir;
    // How fast a replay runs: 1, 2 or 4.
    int speed = 1;
    // The screen's size in pixels (the window's, or the off-screen surface's): the game
    // picks the design resolution nearest its shape.
    int width = 1136;
    int height = 640;
    bool help = false;
};

class CommandLine {
public:
    // False, with a message in `error`, for an unknown option or a bad value.
    static bool parse(int argc, const char* const* argv, CommandLineOptions& options, std::string& error);
    // What --help prints.
    static std::string usage(const std::string& programName);
    // The sample data of the source tree when it is there, else "assets" next to
    // the executable.
    static std::string defaultDataDirectory();
};
