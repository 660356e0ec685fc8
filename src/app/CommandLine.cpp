/*
 * Turns the program's arguments into CommandLineOptions, writes the help text and finds the
 * default data folder. parse walks the arguments once from left to right and stops at the first
 * bad one; when an option is repeated the later value wins. Scene names are checked against the
 * same SceneCatalog that usage lists, so a scene added there is both accepted and shown in the
 * help.
 */
#include "src/app/CommandLine.h"

#include "src/scenes/SceneCatalog.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Accepts 1 to INT_MAX and writes the result only on success. Signs are refused first because
// strtol would take them, and errno is cleared because strtol sets it on overflow but does not
// reset it. "12a" fails as the parse ends before the text does.
bool parseFrameCount(const std::string& text, int& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value <= 0 || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// "WIDTHxHEIGHT", each side a whole number of pixels in [kMinSide, kMaxSide].
bool parseScreenSize(const std::string& text, int& width, int& height) {
    constexpr int kMinSide = 16;
    constexpr int kMaxSide = 4096;
    // Splits at the first x: "960x640" gives 960 and 640, while "960x640x2" leaves "640x2" for the
    // height, which is refused, as is the empty height of "960x".
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0;
    int h = 0;
    if (!parseFrameCount(text.substr(0, x), w) || !parseFrameCount(text.substr(x + 1), h)) return false;
    if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) return false;
    // Stored only after both sides pass, so a refused size leaves the caller's values as they
    // were.
    width = w;
    height = h;
    return true;
}

// The build may name the root. Otherwise it is the path the compiler recorded for this source,
// less the file name and two folders, and that path may be relative to the working directory.
std::filesystem::path sourceRoot() {
#ifdef SKYFORT_SOURCE_DIR
    return SKYFORT_SOURCE_DIR;
#else
    // This file lives in <source root>/src/app/.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
#endif
}

// Relies on Linux's /proc link to the running program; where it cannot be read, the working
// directory stands in. The error code form keeps a failure from throwing.
std::filesystem::path executableDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

}  // namespace

// Options start from their defaults on each call. After a false return they may be half filled, so
// use them only on true. Help does not end the walk: a bad argument after it still fails.
bool CommandLine::parse(int argc, const char* const* argv, CommandLineOptions& options, std::string& error) {
    options = CommandLineOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps the loop's own index, so the value is not read again as an option. The next
        // argument is taken as it stands, even one that begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "missing value for " + arg;
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.display = CommandLineOptions::Display::Headless;
        } else if (arg == "--window") {
            options.display = CommandLineOptions::Display::Window;
        } else if (arg == "--frames") {
            std::string text;
            if (!value(text)) return false;
            if (!parseFrameCount(text, options.frames)) {
                error = "--frames needs a positive whole number, not \"" + text + "\"";
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(options.screenshot)) return false;
            // An empty name is how the options say that no screenshot is wanted, so it cannot pass
            // as a value.
            if (options.screenshot.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
        } else if (arg == "--scene") {
            std::string text;
            if (!value(text)) return false;
            // Refused here, so a non-empty scene in the options is one the catalog knows.
            if (!SceneCatalog::find(text)) {
                error = "--scene is one of " + SceneCatalog::names() + ", not \"" + text + "\"";
                return false;
            }
            options.scene = text;
        } else if (arg == "--speed") {
            std::string text;
            if (!value(text)) return false;
            if (text != "1" && text != "2" && text != "4") {
                error = "--speed is 1, 2 or 4, not \"" + text + "\"";
                return false;
            }
            // The check above leaves only single digits, so the character's offset from '0' is the
            // speed.
            options.speed = text[0] - '0';
        } else if (arg == "--size") {
            std::string text;
            if (!value(text)) return false;
            if (!parseScreenSize(text, options.width, options.height)) {
                error = "--size is WIDTHxHEIGHT in pixels (16 to 4096 each), as 960x640, not \"" + text + "\"";
                return false;
            }
        } else if (arg == "--data") {
            if (!value(options.dataDir)) return false;
            if (options.dataDir.empty()) {
                error = "--data needs a folder";
                return false;
            }
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

std::string CommandLine::usage(const std::string& programName) {
    std::string text = "usage: " + programName +
                       " [options]\n"
                       "  --headless          draw off screen (the default when there is no display)\n"
                       "  --window            draw in a window\n"
                       "  --frames N          stop after N drawn frames\n"
                       "  --screenshot FILE   write the last drawn frame to FILE as PNG\n"
                       "  --scene NAME        show a scene instead of starting the game, one of:\n";
    for (const SceneCatalog::Entry& entry : SceneCatalog::entries()) {
        std::string name = entry.name;
        // Pads the name to 14 columns, so a name of 5 letters gets 9 spaces; one of 14 or more
        // still gets a single space before its summary.
        name.resize(std::max<size_t>(name.size() + 1, 14), ' ');
        text += "                        " + name + entry.summary + "\n";
    }
    text += "  --speed N           replay at speed N: 1, 2 or 4\n"
            "  --size WxH          the screen's size in pixels (1136x640; also 960x640, 1024x768)\n"
            "  --data DIR          read the game's data files from DIR\n"
            "  --help              show this text\n";
    return text;
}

std::string CommandLine::defaultDataDirectory() {
    std::error_code ec;
    const std::filesystem::path sample = sourceRoot() / "assets";
    // A missing folder or a failed check both read as false here. The fallback beside the
    // executable is returned without checking that it exists.
    if (std::filesystem::is_directory(sample, ec)) return sample.string();
    return (executableDirectory() / "assets").string();
}
