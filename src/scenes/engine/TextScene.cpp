/*
 * Builds a column of labels, two of them from fonts that are drawn in memory first. Strings of '#'
 * and '.' become RGBA cells, the cells become PNG files, and a text description beside each PNG
 * tells the label where its characters lie. The fonts have to be on disk before the labels that
 * load them are made, so init writes them first and gives up if that fails. Entering the scene
 * turns the director's statistics on, and leaving it puts the earlier setting back.
 */
#include "src/scenes/engine/TextScene.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "wren/base/Director.h"
#include "wren/base/Value.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/text/Label.h"

namespace {

// A 5 x 7 pixel font for the letters and digits the scene's own fonts draw.
struct PixelGlyph {
    char letter;
    // Top row first, five characters to a row; '#' is inked and anything else stays clear.
    const char* rows[7];
};
// A character drawn by drawCells needs an entry here, or its cell stays blank.
constexpr PixelGlyph kPixelGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
};

// Each font pixel is a 4 x 4 block: letters of 20 x 28 in cells of 24 x 32.
constexpr int kDot = 4;
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 32;

// Finds the glyph by exact match, so lower case letters are not found. The null result is what
// makes drawCells skip a cell.
const PixelGlyph* glyphOf(char c) {
    for (const PixelGlyph& glyph : kPixelGlyphs) {
        if (glyph.letter == c) return &glyph;
    }
    return nullptr;
}

// An RGBA image of `cells` glyph cells side by side, the glyphs in `ink`.
std::vector<uint8_t> drawCells(const std::string& cells, wren::Color3B ink) {
    const int width = kCellWidth * static_cast<int>(cells.size());
    // Starts at zero, so every pixel that gets no ink stays fully transparent.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * kCellHeight * 4, 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const PixelGlyph* glyph = glyphOf(cells[i]);
        if (!glyph) continue;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (glyph->rows[row][col] != '#') continue;
                for (int y = 0; y < kDot; ++y) {
                    for (int x = 0; x < kDot; ++x) {
                        // The 2 is the margin that centres a 20 x 28 letter in its 24 x 32 cell.
                        // In cell 1, font column 2 and dot offset 1 give x = 24 + 2 + 8 + 1 = 35,
                        // and font row 3 with offset 0 gives y = 2 + 12 = 14. On a page 216 wide
                        // that pixel begins at byte (14 * 216 + 35) * 4 = 12236.
                        const size_t px = i * kCellWidth + 2 + col * kDot + x;
                        const size_t py = 2 + row * kDot + y;
                        uint8_t* p = &rgba[(py * width + px) * 4];
                        p[0] = ink.r;
                        p[1] = ink.g;
                        p[2] = ink.b;
                        p[3] = 255;
                    }
                }
            }
        }
    }
    return rgba;
}

// Centres a label across the window at height y and adds it to the scene. A null label is handed
// straight back, so init can create all its rows first and test them together.
wren::Label* row(wren::Scene* scene, wren::Label* label, float y) {
    if (!label) return nullptr;
    label->setPosition(wren::Vec2(wren::Director::getInstance()->getWinSize().width / 2, y));
    scene->addChild(label);
    return label;
}

}  // namespace

bool TextScene::writeFonts(const std::string& folder) {
    std::error_code ec;
    // The error code keeps this call from throwing. It is not read: a folder that could not be
    // made shows up when the first PNG fails to write.
    std::filesystem::create_directories(folder, ec);
    // The bitmap font: a page of letters, one description line per letter.
    const std::string letters = "ABFIMNOPT";
    const std::vector<uint8_t> page = drawCells(letters, kBitmapFontInk);
    if (!wren::platform::writePNG(folder + "/text_page.png", kCellWidth * static_cast<int>(letters.size()), kCellHeight,
                                  page.data())) {
        return false;
    }
    // scaleW and scaleH are the page size written out by hand: 9 letters * 24 = 216, by 32. They
    // must change along with the letters or the cell size. The page file is named without a folder
    // because it is written next to the description.
    std::string description = "info face=\"pixels\" size=32 padding=0,0,0,0\n"
                              "common lineHeight=36 base=30 scaleW=216 scaleH=32 pages=1\n"
                              "page id=0 file=\"text_page.png\"\n";
    // One more than the letters, for the space described on the next line of the font.
    description += wren::formatString("chars count=%zu\n", letters.size() + 1);
    // The space has no pixels on the page and only moves the pen on by 16.
    description += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=16\n";
    for (size_t i = 0; i < letters.size(); ++i) {
        // The cell's x follows from the letter's place in the string, so this order must match the
        // one drawCells was given: 'F' is at index 2 and gets id=70 and x=48.
        description += wren::formatString("char id=%d x=%zu y=0 width=%d height=%d xoffset=0 yoffset=2 xadvance=%d\n",
                                          letters[i], i * kCellWidth, kCellWidth, kCellHeight, kCellWidth);
    }
    {
        std::ofstream out(folder + "/text.fnt", std::ios::binary | std::ios::trunc);
        if (!(out << description)) return false;
    }

    // The char map: the digits in one row from '0'.
    const std::vector<uint8_t> digits = drawCells("0123456789", kCharMapInk);
    // The digits must stand in character order without gaps, since the map below gives only the
    // first character and the cell size. '7' is therefore the cell at 7 * 24 = 168.
    if (!wren::platform::writePNG(folder + "/digits.png", kCellWidth * 10, kCellHeight, digits.data())) return false;
    wren::ValueMap map;
    map["textureFilename"] = wren::Value("digits.png");
    map["itemWidth"] = wren::Value(kCellWidth);
    map["itemHeight"] = wren::Value(kCellHeight);
    map["firstChar"] = wren::Value(static_cast<int>('0'));
    return wren::FileUtils::getInstance()->writeToFile(map, folder + "/digits.plist");
}

TextScene* TextScene::create() {
    auto* scene = new TextScene();
    if (!scene->init()) {
        // The scene is not in the autorelease pool yet, so a failed one is deleted directly.
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool TextScene::init() {
    if (!Scene::init()) return false;
    wren::FileUtils* files = wren::FileUtils::getInstance();
    // kFontFile is a bare file name, so its folder has to be searchable before the first TrueType
    // label is created.
    files->addSearchPath(kFontFolder);
    const std::string folder = files->getWritablePath() + "text";
    if (!writeFonts(folder)) return false;

    wren::Label* outlined = row(this, wren::Label::createWithTTF("Outlined TrueType", kFontFile, 44), kOutlineY);
    wren::Label* shadowed = row(this, wren::Label::createWithTTF("Shadowed TrueType", kFontFile, 44), kShadowY);
    wren::Label* glowing = row(this, wren::Label::createWithTTF("Glowing distance field", kFontFile, 44), kGlowY);
    wren::Label* bitmap = row(this, wren::Label::createWithBMFont(folder + "/text.fnt", "BITMAP FONT"), kBitmapFontY);
    wren::Label* charMap = wren::Label::create();
    // The char map's own load result is tested here, which is why this label is absent from the
    // null test further down.
    if (!charMap->setCharMap(folder + "/digits.plist")) return false;
    charMap->setString("0123456789");
    row(this, charMap, kCharMapY);
    wren::Label* system = row(this, wren::Label::createWithSystemFont("系统字体 System font", "Helvetica", 40), kSystemFontY);
    // Must come before the effects below, which use these pointers directly.
    if (!outlined || !shadowed || !glowing || !bitmap || !system) return false;

    outlined->enableOutline(kOutlineColor, 3);
    // Heights count up from the bottom of the window, so the offset puts the shadow 4 to the right
    // and 4 down.
    shadowed->enableShadow(kShadowColor, wren::Size(4, -4));
    glowing->enableGlow(kGlowColor);
    system->setTextColor(kSystemFontColor);
    return true;
}

void TextScene::onEnter() {
    Scene::onEnter();
    // The frame rate is part of what the scene shows.
    wren::Director* director = wren::Director::getInstance();
    // Read before the switch is changed; the other way round, onExit would always restore "on".
    wasShowingStats_ = director->isDisplayStats();
    director->setDisplayStats(true);
}

void TextScene::onExit() {
    wren::Director::getInstance()->setDisplayStats(wasShowingStats_);
    Scene::onExit();
}
