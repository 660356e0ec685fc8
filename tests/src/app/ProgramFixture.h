#pragma once

#include <png.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "src/app/AppDelegate.h"
#include "src/app/CommandLine.h"
#include "src/app/Program.h"
#include "tests/support/HeadlessGL.h"

namespace skyfort::test {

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
    const int status = Program::run(options, out);
    errors = out.str();
    return status == 0 && readPNG(screenshot, picture);
}

}  // namespace skyfort::test
