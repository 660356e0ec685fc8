// Writes the flat-coloured pictures of the program's sample base: the race grounds,
// the floor tiles, the buildings' bodies, the pieces the world scene lends out
// (light ground, range circle, move arrows, placement floor, bars), and the icon
// atlas of both races (texture/icons.png with texture/mankind_icon.xml and
// texture/orc_icon.xml). Built and run by make-world-sample.sh with the data folder as
// its argument.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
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
    {"scene/world/villager.png", 250, 90, 170, 255},
    {"scene/world/practicefield.png", 230, 120, 30, 255},
    {"scene/world/magicassociation.png", 120, 60, 200, 255},
    {"scene/world/laboratory.png", 20, 60, 120, 255},
    {"scene/world/defensefacility.png", 140, 40, 40, 255},
    {"scene/world/militarycamp.png", 100, 110, 60, 255},
    {"scene/world/guildcastle.png", 150, 60, 140, 255},
    {"scene/world/archers.png", 60, 170, 80, 255},
    {"scene/world/bountyhunter.png", 200, 100, 40, 255},
    {"scene/world/oracle.png", 180, 80, 200, 255},
    {"scene/world/griffin.png", 230, 180, 60, 255},
    {"scene/world/treants.png", 40, 120, 40, 255},
    {"scene/world/ruin.png", 90, 60, 40, 255},
    {"scene/world/grave.png", 200, 200, 210, 255},
};
constexpr int kSide = 8;

// The icons of the atlas, named as the records and tasks they stand for; each fills a
// cell of kIconCell pixels, and the atlas names the middle kIconSide of it, so that
// sampling at an icon's edge picks up nothing of its neighbours. The shell-lists
// scene's test (tests/src/scenes/homebase/ShellListsScene_test.cpp) looks for these colours.
struct Icon {
    const char* name;
    uint8_t r, g, b;
};
const Icon kIcons[] = {
    {"Infantry", 210, 200, 90},       {"Archers", 60, 170, 80},      {"BountyHunter", 200, 100, 40},
    {"IntrepidPioneer", 120, 80, 50}, {"WindSpirit", 120, 200, 230}, {"Oracle", 180, 80, 200},
    {"Griffin", 230, 180, 60},        {"Treants", 40, 120, 40},      {"FireBallSpell", 230, 60, 30},
    {"HealingSpell", 250, 220, 120},  {"BerserkSpell", 160, 30, 60}, {"headerbg", 40, 40, 40},
    {"TaskUpgrade", 250, 210, 0},
    // The buildings, towers and the other spells, for the information and upgrade
    // windows' pictures and the icons of what an upgrade unlocks.
    {"TownHall", 170, 120, 70},       {"Tower", 130, 130, 150},      {"Cannon", 70, 70, 80},
    {"Mine", 150, 110, 200},          {"ShipYard", 90, 140, 190},    {"WorkerHut", 190, 150, 100},
    {"Wall", 150, 150, 140},          {"PracticeField", 110, 170, 90}, {"MagicAssociation", 100, 90, 220},
    {"Laboratory", 80, 190, 170},     {"DefenseFacility", 170, 70, 70}, {"HeavyCrossbow", 140, 100, 60},
    {"Catapult", 120, 90, 70},        {"Prophet", 220, 200, 230},    {"StrengthenSpell", 240, 140, 40},
    {"IceSpell", 150, 220, 250},
};
constexpr int kIconCell = 32;
constexpr int kIconSide = 24;
constexpr int kAtlasColumns = 8;
constexpr int kAtlasWidth = kIconCell * kAtlasColumns;
constexpr int kAtlasRows = (std::size(kIcons) + kAtlasColumns - 1) / kAtlasColumns;
constexpr int kAtlasHeight = kIconCell * kAtlasRows;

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
    // The icon atlas: one picture, and the same names in both races' atlases.
    std::vector<uint8_t> atlas(static_cast<size_t>(kAtlasWidth) * kAtlasHeight * 4, 0);
    std::string entries;
    int index = 0;
    for (const Icon& icon : kIcons) {
        const int x0 = index % kAtlasColumns * kIconCell;
        const int y0 = index / kAtlasColumns * kIconCell;
        for (int y = y0; y < y0 + kIconCell; ++y) {
            for (int x = x0; x < x0 + kIconCell; ++x) {
                uint8_t* p = &atlas[(static_cast<size_t>(y) * kAtlasWidth + x) * 4];
                p[0] = icon.r;
                p[1] = icon.g;
                p[2] = icon.b;
                p[3] = 255;
            }
        }
        const int inset = (kIconCell - kIconSide) / 2;
        entries += "\t<i n=\"" + std::string(icon.name) + "\" x=\"" + std::to_string(x0 + inset) + "\" y=\"" +
                   std::to_string(y0 + inset) + "\" w=\"" + std::to_string(kIconSide) + "\" h=\"" +
                   std::to_string(kIconSide) + "\" />\n";
        ++index;
    }
    if (!writePng(root + "/texture/icons.png", kAtlasWidth, kAtlasHeight, atlas)) {
        std::fprintf(stderr, "cannot write texture/icons.png\n");
        return 1;
    }
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas imagePath=\"datafiles/texture/icons.png\" "
                            "width=\"" + std::to_string(kAtlasWidth) + "\" height=\"" + std::to_string(kAtlasHeight) +
                            "\">\n" + entries + "</TextureAtlas>\n";
    for (const char* race : {"mankind", "orc"}) {
        std::ofstream out(root + "/texture/" + race + "_icon.xml", std::ios::binary | std::ios::trunc);
        out << xml;
        if (!out) {
            std::fprintf(stderr, "cannot write texture/%s_icon.xml\n", race);
            return 1;
        }
    }
    return 0;
}
