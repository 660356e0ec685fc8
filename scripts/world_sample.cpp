// Writes the flat-coloured pictures of the program's sample base: the race grounds,
// the floor tiles, the buildings' bodies, and the pieces the world scene lends out
// (light ground, range circle, move arrows, placement floor, bars). Built and run by
// make-world-sample.sh with the data folder as its argument.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
    const char* file;
    uint8_t r, g, b, a;
};

// Keep in step with BaseScene's colours.
const Picture kPictures[] = {
    {"scene/mankind_bg.png", 64, 120, 56, 255},
    {"scene/orc_bg.png", 120, 92, 60, 255},
    {"texture/mankindt.png", 190, 214, 150, 255},
    {"texture/orct.png", 200, 172, 124, 255},
    {"texture/lightground.png", 255, 250, 200, 255},
    {"texture/towercircle.png", 255, 255, 255, 96},
    {"texture/quadarrow.png", 255, 220, 0, 255},
    {"texture/floor.png", 255, 255, 255, 128},
    {"scene/world/townhall.png", 60, 90, 200, 255},
    {"scene/world/tower.png", 200, 60, 50, 255},
    {"scene/world/mine.png", 220, 180, 40, 255},
    {"scene/world/shipyard.png", 40, 160, 160, 255},
    {"scene/world/workerhut.png", 160, 100, 40, 255},
    {"scene/world/wall.png", 128, 128, 128, 255},
    {"scene/world/airship.png", 235, 235, 240, 255},
    {"scene/world/infantry.png", 210, 200, 90, 255},
    {"scene/world/worker.png", 240, 150, 60, 255},
    {"scene/world/ruin.png", 90, 60, 40, 255},
    {"scene/world/grave.png", 200, 200, 210, 255},
};
constexpr int kSide = 8;

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATAFILES_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    for (const Picture& p : kPictures) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < kSide * kSide; ++i) rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        if (!writePng(root + "/" + p.file, kSide, kSide, rgba)) {
            std::fprintf(stderr, "cannot write %s\n", p.file);
            return 1;
        }
    }
    // The bars: the back on the top half, the fill on the bottom half.
    std::vector<uint8_t> bars;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (y < 8) {
                bars.insert(bars.end(), {30, 30, 30, 255});
            } else {
                bars.insert(bars.end(), {60, 220, 80, 255});
            }
        }
    }
    if (!writePng(root + "/texture/bars.png", 16, 16, bars)) {
        std::fprintf(stderr, "cannot write texture/bars.png\n");
        return 1;
    }
    return 0;
}
