#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/app/AppDelegate.h"
#include "src/app/CommandLine.h"
#include "src/app/Program.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/platform/Clock.h"

extern char** environ;

namespace skyfort::test {

// Colours of a screenshot compared with a tolerance for the rasteriser's rounding.
inline bool near(std::array<uint8_t, 4> got, std::array<uint8_t, 4> want, int tolerance = 3) {
    for (int i = 0; i < 4; ++i) {
        const int d = int(got[i]) - int(want[i]);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

inline std::string show(std::array<uint8_t, 4> c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

// A screenshot written by the program, read back.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Row 0 is the top of the picture.
    std::array<uint8_t, 4> at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // The scene's y runs up, the picture's rows down.
    std::array<uint8_t, 4> atScene(float x, float y) const {
        return at(static_cast<int>(x), height - 1 - static_cast<int>(y));
    }
};

inline bool readPNG(const std::string& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// The shared test context also keeps the GL driver loaded for the whole process:
// were it unloaded when a run's own context goes, the leak checker could no longer
// tell the driver's lifetime allocations from ours. Where drawing is required
// (SKYFORT_REQUIRE_GL) a missing context fails the test here instead of letting it skip.
inline bool canDraw() {
    if (wren::test::HeadlessGL::context()) return true;
    wren::test::failIfGLRequired("no headless OpenGL ES 2 context on this machine");
    return false;
}

// The clear colour of an empty screen, as the screenshot stores it.
inline std::array<uint8_t, 4> clearColour() {
    return {static_cast<uint8_t>(AppDelegate::kClearRed * 255.0f + 0.5f),
            static_cast<uint8_t>(AppDelegate::kClearGreen * 255.0f + 0.5f),
            static_cast<uint8_t>(AppDelegate::kClearBlue * 255.0f + 0.5f), 255};
}

// Program::run in this process, begun as in a new one. What earlier tests left on the
// director (its frame-rate label and texture cache) and in the frame's pool holds GL
// names of the shared test context; freed during the run, with the run's own context
// current, they deleted that context's names of the same number: the frame's colour
// texture, a widget's image. Freed here, with the shared context current, they go from
// the context they are of.
// `beforeRun` is handed the director the run will use (the purge ends the one before),
// to listen to its events; the run's end takes the director and its listeners.
inline int runProgram(const CommandLineOptions& options, std::ostream& out,
                      const std::function<void(wren::Director*)>& beforeRun = {}) {
    if (wren::test::HeadlessGL::context()) {
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        wren::Director* director = wren::Director::getInstance();
        director->requestPurge();
        director->mainLoop();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    if (beforeRun) beforeRun(wren::Director::getInstance());
    return Program::run(options, out);
}

// Runs `skyfort --headless --scene NAME --frames N --screenshot FILE` in this process
// over the program's sample data and reads the screenshot back. `errors` receives what
// the program reported.
inline bool runScene(const std::string& scene, int frames, const std::string& screenshot, Picture& picture,
                     std::string& errors) {
    CommandLineOptions options;
    // Named outright: test programs run from folders where the default is not found.
    options.dataDir = SKYFORT_SOURCE_DIR "/assets";
    options.display = CommandLineOptions::Display::Headless;
    options.scene = scene;
    options.frames = frames;
    options.screenshot = screenshot;
    std::ostringstream out;
    const int status = runProgram(options, out);
    errors = out.str();
    return status == 0 && readPNG(screenshot, picture);
}

// A scene's screenshot in a folder of its own, with what every run of a scene must
// leave: a picture of the 1136 x 640 design, the engine layer gone and the clock given
// back. Call it under ASSERT_NO_FATAL_FAILURE: a failed run leaves no picture to read.
inline void shootScene(const std::string& scene, int frames, Picture& picture) {
    wren::Clock* before = wren::getClock();
    wren::test::TempDir dir;
    std::string errors;
    ASSERT_TRUE(runScene(scene, frames, dir.file(scene + ".png"), picture, errors)) << errors;
    ASSERT_EQ(picture.width, 1136);
    ASSERT_EQ(picture.height, 640);
    EXPECT_FALSE(kestrel::Kestrel::isCreated());
    EXPECT_EQ(wren::getClock(), before);
}

// The exit status of the program's process `child`; -1 when it did not exit by itself,
// -2 when it was still running after `limitSeconds` (when not 0) and was killed.
inline int waitForProgram(pid_t child, int limitSeconds) {
    int status = 0;
    if (limitSeconds > 0) {
        for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
            if (waited >= limitSeconds * 10) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -2;
            }
            usleep(100000);
        }
    } else if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program in a process of its own, its writable folder under `home`; the exit
// status. The process has the tests' sanitizer settings, leak detection included: by
// its exit the program has freed what it made. Given a limit in seconds, a process
// still running then is killed and -2 returned: for runs that must end by themselves.
// Each of `changes` ("NAME=value", or a bare "NAME" that leaves NAME out) replaces that
// variable of this process's environment. Given `errors`, what the program writes on its
// standard error goes there instead of onto the test's.
inline int runProgramProcess(const std::vector<std::string>& arguments, const std::string& home,
                             int limitSeconds = 0, const std::vector<std::string>& changes = {},
                             std::string* errors = nullptr) {
    std::vector<std::string> environment{"XDG_DATA_HOME=" + home, "XDG_CACHE_HOME=" + home + "/cache"};
    std::vector<std::string> replaced{"XDG_DATA_HOME=", "XDG_CACHE_HOME="};
    for (const std::string& change : changes) {
        const size_t equals = change.find('=');
        replaced.push_back(change.substr(0, equals) + "=");
        if (equals != std::string::npos) environment.push_back(change);
    }
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool kept = std::none_of(replaced.begin(), replaced.end(),
                                       [&](const std::string& name) { return entry.rfind(name, 0) == 0; });
        if (kept) environment.push_back(entry);
    }
    std::vector<char*> argv;
    std::string program = SKYFORT_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> args = arguments;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Into a file that has no name: a pipe could fill while the test waits for the end.
    int errorsFile = -1;
    if (errors) {
        char name[] = "/tmp/skyfort-stderr-XXXXXX";
        errorsFile = mkostemp(name, O_CLOEXEC);
        if (errorsFile < 0) return -1;
        unlink(name);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01 /* O_WRONLY */, 0);
    if (errorsFile >= 0) posix_spawn_file_actions_adddup2(&actions, errorsFile, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    const int status = spawned == 0 ? waitForProgram(child, limitSeconds) : -1;
    if (errorsFile >= 0) {
        errors->clear();
        char buffer[4096];
        lseek(errorsFile, 0, SEEK_SET);
        for (ssize_t n; (n = read(errorsFile, buffer, sizeof buffer)) > 0;) errors->append(buffer, static_cast<size_t>(n));
        close(errorsFile);
    }
    return status;
}

}  // namespace skyfort::test
