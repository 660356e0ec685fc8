// Writes the shop's sample data into the data folder: the layouts of the shop, the
// energy popup and the travelling merchant in each design resolution of
// datafiles/ui/gui.cfg, the shop's sheet of flat-coloured frames (tabs, cells, the
// position bar, the catalogue's pictures), the gem packs' price icon (a picture of its
// own, datafiles/ui/image/dollar.png, as datafiles/shop/shop.xml names it) and the
// energy animation's six frames (datafiles/fireeffect/energy0.plist). The shop scene's
// test (tests/src/scenes/screens/ShopScene_test.cpp) looks for these colours. Built and run by
// make-shop-sample.sh.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sample_resources.h"
#include "sample_support.h"

namespace {

constexpr const char* kShopSheet = "datafiles/ui/image/shop.plist";

// The price icon: a green coin.
const SheetFrame kDollar[] = {{"dollar.png", 0, 0, 32, 32, 70, 170, 90}};

// A card of the carousel: brown within a clear margin of kCardMargin points, which
// its scale-9 corners (kCardBorder points, the brown's edge inside them so that it
// stays sharp) keep however large the card is drawn. The carousel lays its cards at
// 0.9 of their width and draws the middle one 1.1 times as large: the margin keeps
// neighbouring cards apart.
constexpr int kCardBorder = 28;
constexpr int kCardMargin = 22;
constexpr int kCardFrame = 2 * kCardBorder + 16;
// Dark, so that a price in white, in red (short) or in grey (refused) reads on it.
const SheetFrame kShopCard = {"shop_cell.png", 2, 42, kCardFrame, kCardFrame, 44, 48, 66};
const SheetFrame kShopCardFill = {"shop_cell.png", 2 + kCardMargin, 42 + kCardMargin, kCardFrame - 2 * kCardMargin,
                                  kCardFrame - 2 * kCardMargin, 44, 48, 66};

const SheetFrame kShopFrames[] = {
    kShopCard,                                          {"shop_tab.png", 22, 2, 16, 16, 40, 90, 170},
    {"shop_tab_on.png", 42, 2, 16, 16, 180, 130, 30},   {"shop_cursor.png", 62, 2, 16, 16, 250, 250, 0},
    {"shop_clip.png", 82, 2, 16, 16, 70, 70, 70},       {"shop_bar.png", 102, 2, 16, 16, 80, 200, 90},
    {"shop_green.png", 122, 2, 16, 16, 40, 130, 60},    {"shop_red.png", 142, 2, 16, 16, 200, 40, 40},
    resourceFrame("gems.png", 162, 2, 16, 16, kGemPicture), resourceFrame("res_crystal.png", 182, 2, 16, 16, kCrystalPicture),
    {"res_energy.png", 202, 2, 16, 16, 240, 240, 120},  {"shield_1.png", 222, 2, 16, 16, 90, 140, 220},
    {"shield_2.png", 242, 2, 16, 16, 90, 160, 240},     {"shield_3.png", 2, 22, 16, 16, 110, 180, 250},
    {"gem_pack_1.png", 22, 22, 16, 16, 40, 230, 200},   {"gem_pack_2.png", 42, 22, 16, 16, 40, 210, 180},
    {"gem_pack_3.png", 62, 22, 16, 16, 40, 190, 160},   resourceFrame("crystal.png", 82, 22, 16, 16, kCrystalPicture),
    resourceFrame("magicspring.png", 102, 22, 16, 16, kMagicPicture), {"shop_picture.png", 122, 22, 16, 16, 170, 140, 90},
};
constexpr int kShopSheetWidth = 256;
constexpr int kShopSheetHeight = 128;

// The energy animation: six shades of yellow.
const SheetFrame kEnergyFrames[] = {
    {"0.png", 2, 2, 16, 16, 255, 230, 60},  {"1.png", 22, 2, 16, 16, 255, 210, 50},
    {"2.png", 42, 2, 16, 16, 255, 190, 40}, {"3.png", 62, 2, 16, 16, 255, 170, 30},
    {"4.png", 82, 2, 16, 16, 255, 190, 40}, {"5.png", 102, 2, 16, 16, 255, 210, 50},
};
constexpr int kEnergySheetWidth = 128;
constexpr int kEnergySheetHeight = 32;

std::string panel(const char* name, float x, float y, float w, float h, const Colour* colour,
                  const std::vector<std::string>& children = {}, bool visible = true, bool touchable = false,
                  bool clip = false) {
    const std::string fill = colour ? "\"colorType\": 1, \"bgColorR\": " + number(colour->r) +
                                          ", \"bgColorG\": " + number(colour->g) + ", \"bgColorB\": " +
                                          number(colour->b) + ", \"bgColorOpacity\": 255"
                                    : std::string("\"colorType\": 0");
    return widget("Panel", place(name, x, y, w, h, visible) + ", " + fill + (touchable ? ", \"touchAble\": true" : "") +
                               (clip ? ", \"clipAble\": true" : ""),
                  children);
}

std::string frameData(const char* frame, const char* sheet) {
    return std::string("{ \"path\": \"") + frame + "\", \"plistFile\": \"" + sheet + "\", \"resourceType\": 1 }";
}

// A frame stretched over w x h, centred on (x, y) unless the anchor says otherwise.
// Its children stand relative to its centre (the anchor), as with every widget that
// is not a panel.
std::string image(const char* name, const char* frame, float x, float y, float w, float h, bool visible = true,
                  const std::vector<std::string>& children = {}, float anchorX = 0.5f, const std::string& extra = "") {
    return widget("ImageView", place(name, x, y, w, h, visible) + ", \"anchorPointX\": " + number(anchorX) +
                                   ", \"ignoreSize\": false, \"scale9Enable\": true, \"scale9Width\": " + number(w) +
                                   ", \"scale9Height\": " + number(h) + extra + ", \"fileNameData\": " +
                                   frameData(frame, kShopSheet),
                  children);
}

// A frame scaled to w x h, however thin (a scale-9 image keeps at least its corners).
std::string stretched(const char* name, const char* frame, float x, float y, float w, float h) {
    return widget("ImageView", place(name, x, y, w, h) + ", \"ignoreSize\": false, \"scale9Enable\": false, "
                                                     "\"fileNameData\": " + frameData(frame, kShopSheet));
}

// Its children stand relative to its centre.
std::string button(const char* name, const char* frame, float x, float y, float w, float h,
                   const std::vector<std::string>& children = {}, bool visible = true, const char* title = "") {
    return widget("Button", place(name, x, y, w, h, visible) +
                                ", \"touchAble\": true, \"ignoreSize\": false, \"scale9Enable\": true, "
                                "\"scale9Width\": " + number(w) + ", \"scale9Height\": " + number(h) +
                                ", \"normalData\": " + frameData(frame, kShopSheet) +
                                ", \"text\": \"" + title + "\", \"fontSize\": 22",
                  children);
}

std::string text(const char* name, float x, float y, int size, bool visible = true) {
    return widget("Label", place(name, x, y, 0, 0, visible) + ", \"text\": \"\", \"fontSize\": " + number(size));
}

// A text that wraps within w x h, its lines centred.
std::string textArea(const char* name, float x, float y, float w, float h, int size, bool visible = true) {
    return widget("Label", place(name, x, y, 0, 0, visible) + ", \"text\": \"\", \"fontSize\": " + number(size) +
                               ", \"areaWidth\": " + number(w) + ", \"areaHeight\": " + number(h) +
                               ", \"hAlignment\": 1");
}

std::string bar(const char* name, float x, float y, float w, float h) {
    return widget("LoadingBar", place(name, x, y, w, h) + ", \"scale9Enable\": true, \"textureData\": " +
                                    frameData("shop_bar.png", kShopSheet) + ", \"direction\": 0, \"percent\": 0");
}

// The shop's sheet is named from the layout's folder, so that its frames are ready when
// the widgets ask for them.
std::string screenLayout(const Design& d, const std::vector<std::string>& children, bool opaque = true) {
    std::string list;
    for (size_t i = 0; i < children.size(); ++i) list += (i ? ",\n    " : "    ") + children[i];
    return "{\n  \"version\": \"1.2.0.0\",\n  \"designWidth\": " + number(d.width) + ",\n  \"designHeight\": " +
           number(d.height) + ",\n  \"textures\": [ \"../../image/shop.plist\" ],\n  \"widgetTree\": { \"classname\": \"Panel\", \"options\": { "
           "\"name\": \"root\", \"width\": " + number(d.width) + ", \"height\": " + number(d.height) +
           // An opaque screen hides the one below and takes its touches too.
           (opaque ? ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 12, \"bgColorG\": 12, \"bgColorB\": 18, "
                     "\"bgColorOpacity\": 255"
                   : ", \"colorType\": 0") +
           " }, \"children\": [\n" + list + "\n  ] },\n  \"animation\": { \"actionlist\": [] }\n}\n";
}

const Colour kBarColour{20, 24, 40};
const Colour kClear{0, 0, 0};

// A category caption over its tab (drawn after the tabs): its text in the tab's middle,
// left of the corner mark's count and its badge on the tab's top right corner.
std::string caption(const char* name, float x) {
    return panel(name, x - 55, 36, 110, 44, nullptr,
                 {text("name", 48, 18, 16), image("Image_bg", "shop_red.png", 101, 35, 18, 18, false),
                  text("new", 101, 35, 14, false)});
}

// The shop (keep in step with ShopScene_test.cpp): the category bar along the top, the
// title under it, the carousel's templates in the middle (the screen hides them and
// clones them into its cells), the position bar under the cells and the player's
// resources along the bottom. The bar is two screens wide: the building categories on
// the first, the goods on the second, which the screen slides in for the goods pages.
// A card's parts stand relative to its centre, within its border.
constexpr float kCellWidth = 220.0f;
constexpr float kCellHeight = 280.0f;
constexpr float kCursorWidth = 24.0f;

std::string shopLayout(const Design& d) {
    const float w = float(d.width), h = float(d.height);
    const float cx = w / 2, cy = h / 2 - 10;
    const float tabY = 58;
    const std::vector<std::string> tabs = {
        button("buildingRes", "shop_tab.png", 90, tabY, 110, 44),
        button("buildingDecorations", "shop_tab.png", 210, tabY, 110, 44),
        button("buildingArmy", "shop_tab.png", 330, tabY, 110, 44),
        button("buildingDefenses", "shop_tab.png", 450, tabY, 110, 44),
        button("btn_res", "shop_tab.png", w + 90, tabY, 110, 44),
        button("btn_gems", "shop_tab.png", w + 210, tabY, 110, 44),
        button("btn_shiled", "shop_tab.png", w + 330, tabY, 110, 44),
        caption("buildingResIcon", 90),
        caption("buildingDecorationsIcon", 210),
        caption("buildingArmyIcon", 330),
        caption("buildingDefensesIcon", 450),
        caption("btn_res_icon", w + 90),
        caption("btn_gems_icon", w + 210),
        caption("btn_shiled_icon", w + 330),
    };
    auto cellBack = [&](const char* name, const std::vector<std::string>& parts) {
        const std::string insets = ", \"capInsetsX\": " + number(kCardBorder) + ", \"capInsetsY\": " +
                                   number(kCardBorder) + ", \"capInsetsWidth\": 16, \"capInsetsHeight\": 16";
        return image(name, "shop_cell.png", cx, cy, kCellWidth, kCellHeight, true, parts, 0.5f, insets);
    };
    // The card's inside: x within +-inside, the name on top (the information button
    // before it), the picture in the middle, the counts and reasons under it and the
    // price at the foot.
    const float inside = kCellWidth / 2 - kCardMargin - 8;
    const float nameY = kCellHeight / 2 - kCardMargin - 20;
    const float footY = -kCellHeight / 2 + kCardMargin + 18;
    const std::vector<std::string> buildingParts = {
        text("name", 8, nameY, 18),
        image("bg_guang", "shop_clip.png", 0, 0, 4, 4),
        image("bg_shiban", "shop_clip.png", 0, -10, 4, 4),
        image("texture", "shop_picture.png", 0, 24, 120, 100),
        button("info_button", "shop_green.png", -inside + 12, nameY, 30, 30, {}, true, "i"),
        text("num_yet", 0, -40, 16),
        textArea("time", 0, -66, 2 * inside, 40, 15, false),
        image("Image_time", "shop_clip.png", 0, -66, 140, 22, true, {text("Label_time", 0, 0, 16)}),
        image("res_icon", "crystal.png", -inside + 14, footY, 24, 24),
        text("costres", 8, footY, 22),
        textArea("info_content", 0, 0, 2 * inside, 180, 15, false),
    };
    const std::vector<std::string> resourceParts = {
        text("title", 0, nameY, 18),
        image("texture", "res_crystal.png", 0, 24, 100, 100),
        text("content", 0, -40, 18),
        textArea("tips", 0, -72, 2 * inside, 32, 13, false),
        image("gems_icon", "gems.png", -inside + 14, footY, 24, 24),
        text("num_gems", 8, footY, 22),
    };
    const std::vector<std::string> shieldParts = {
        text("title", 8, nameY, 18),
        image("bg_guang", "shop_clip.png", 0, 0, 4, 4),
        image("bg_shiban", "shop_clip.png", 0, -10, 4, 4),
        image("texture", "shield_1.png", 0, 24, 100, 100),
        button("info_button", "shop_green.png", -inside + 12, nameY, 30, 30, {}, true, "i"),
        textArea("reBuy", 0, -64, 2 * inside, 40, 15, false),
        textArea("info_content", 0, 0, 2 * inside, 180, 15, false),
        image("gems_icon", "gems.png", -inside + 14, footY, 24, 24),
        text("num_gems", 8, footY, 22),
    };
    const std::vector<std::string> gemParts = {
        text("name", 0, nameY, 18),
        image("texture", "gem_pack_1.png", 0, 24, 100, 100),
        text("num_gems", 0, -40, 22),
        image("Image_money", "gems.png", -inside + 14, footY, 24, 24, false),
        text("Label_cost", 8, footY, 22),
    };
    const float barY = cy - kCellHeight * 0.66f - 6;
    return screenLayout(
        d, {panel("btnSet", 0, h - 100, 2 * w, 100, &kBarColour, tabs, true, true),
            text("Label_Shop_title", cx, h - 120, 28),
            button("closebutton_tag8", "shop_red.png", w - 34, h - 128, 50, 50, {}, true, "X"),
            cellBack("buildingScreen", buildingParts), cellBack("resourceScreen", resourceParts),
            cellBack("shiledScreen", shieldParts), cellBack("gemsScreen", gemParts),
            text("emptyTab", cx, cy, 24, false),
            panel("progress_clip_left", cx - 100, barY, 100, 12, &kClear, {}, true, false, true),
            panel("progress_clip_right", cx, barY, 100, 12, &kClear,
                  {image("bg", "shop_clip.png", 0, 6, 400, 12, true, {}, 0.0f)}, true, false, true),
            image("cursor", "shop_cursor.png", cx, barY + 6, kCursorWidth, 12, true, {}, 0.0f),
            image("crystal_icon", "crystal.png", 40, 30, 30, 30), text("me_crystal", 120, 40, 20),
            bar("LoadingBar_me_crystal", 120, 18, 140, 10),
            image("magicspring_icon", "magicspring.png", 240, 30, 30, 30), text("me_magicspring", 320, 40, 20),
            bar("LoadingBar_me_magicspring", 320, 18, 140, 10), image("gem_icon", "gems.png", w - 200, 30, 30, 30),
            text("me_gem", w - 140, 30, 22), button("Button_add_gems", "shop_green.png", w - 70, 30, 44, 44, {}, true, "+")});
}

// The energy popup: a header, the icon the animation stands on, the amount and the
// button. The popup puts the animation's sprites on its root at the icon's position,
// so the icon stands on the root too (over the window), not inside the window.
std::string powLayout(const Design& d) {
    const float w = 460, h = 300, x = (d.width - w) / 2, y = (d.height - h) / 2;
    const Colour window{44, 52, 72};
    const Colour dim{0, 0, 0};
    return screenLayout(d,
                  {panel("cover", 0, 0, float(d.width), float(d.height), &dim, {}, true, true),
                   panel("window", x, y, w, h, &window,
                         {text("text", w / 2, h - 40, 30), text("energyBar_text", 280, 160, 26),
                          button("bt_sure", "shop_green.png", w / 2, 50, 180, 56)}),
                   image("energyIco", "res_energy.png", x + 120, y + 160, 48, 48)},
                  false);
}

// The travelling merchant: the list of goods with the item template beside it, the
// countdown and the refresh button.
std::string merchantLayout(const Design& d) {
    const float w = 760, h = 520, x = (d.width - w) / 2, y = (d.height - h) / 2;
    const Colour window{44, 52, 72};
    const Colour dim{0, 0, 0};
    const Colour cell{70, 80, 110};
    // The buttons' parts stand relative to their centres: the price, and on the
    // discount button its caption over the old price struck through and the new one.
    const std::vector<std::string> buyParts = {image("cost_icon", "gems.png", -30, 0, 24, 24),
                                               text("cost_num", 20, 0, 20)};
    const std::vector<std::string> discountParts = {
        text("label", 0, 15, 14),           text("pre_cost_num", -45, -12, 16),
        stretched("line", "shop_red.png", -45, -12, 10, 2), image("cost_icon", "gems.png", 5, -12, 20, 20),
        text("cost_num", 45, -12, 18)};
    const std::vector<std::string> itemParts = {
        image("res_icon", "gems.png", 50, 45, 60, 60), text("res_name", 200, 55, 22), text("res_num", 200, 25, 18),
        button("Button", "shop_green.png", 600, 45, 170, 60, buyParts, false),
        button("btn_discount", "shop_tab.png", 600, 45, 170, 60, discountParts, false)};
    return screenLayout(
        d,
        {panel("cover", 0, 0, float(d.width), float(d.height), &dim, {}, true, true),
         panel("window", x, y, w, h, &window,
               {text("title", w / 2, h - 30, 28), button("window_close", "shop_red.png", w - 30, h - 30, 44, 44, {}, true, "X"),
                image("Image_44", "shop_clip.png", 60, h - 80, 30, 30), text("label_fresh", 180, h - 80, 20),
                text("fresh_time", 330, h - 80, 20),
                button("btn_fresh", "shop_green.png", w - 130, h - 80, 200, 50,
                       {image("icon", "gems.png", -70, 0, 24, 24, false), text("cost", 10, 0, 20, false)}),
                widget("ListView", place("list", 20, 20, w - 40, h - 130) +
                                       ", \"direction\": 1, \"gravity\": 2, \"itemMargin\": 6, \"clipAble\": true, "
                                       "\"touchAble\": true, \"bounceEnable\": true, \"innerWidth\": " +
                                       number(w - 40) + ", \"innerHeight\": " + number(h - 130) + ", \"colorType\": 0"),
                panel("listItem", 20, 20, w - 40, 90, &cell, itemParts, false)})},
        false);
}

}  // namespace

// The building pages show a building by its preview node, one file a camp and kind
// (scene/nodes/<camp>/<Name>1.x): the sample's is the body the base draws for that kind
// (world/bodies/<Name>.x), so that the shop shows the building as it stands. Kinds
// without a body have no preview.
bool writeBuildingPreviews(const std::filesystem::path& root) {
    const std::filesystem::path bodies = root / "datafiles/world/bodies";
    for (const char* camp : {"mankind", "orc"}) {
        std::ifstream table(root / "datafiles/data" / camp / "buildings.csv");
        if (!table) return false;
        std::string line;
        for (int row = 0; std::getline(table, line); ++row) {
            const std::string name = line.substr(0, line.find(','));
            if (row < 2 || name.empty()) continue;  // the header, the types and a level's row
            std::ifstream body(bodies / (name + ".x"), std::ios::binary);
            if (!body) continue;
            std::ostringstream text;
            text << body.rdbuf();
            if (!writeTextFile(root / "datafiles/scene/nodes" / camp / (name + "1.x"), text.str())) return false;
        }
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path images = root / "datafiles/ui/image";
    const std::filesystem::path fire = root / "datafiles/fireeffect";
    // The card's frame is painted only inside its border.
    std::vector<SheetFrame> painted(std::begin(kShopFrames), std::end(kShopFrames));
    painted.front() = kShopCardFill;
    bool ok = writeTextFile(images / "shop.plist", sheetPlist(kShopFrames, "shop.png")) &&
              writeFlatSheet(images / "shop.png", painted.data(), painted.size(), kShopSheetWidth, kShopSheetHeight, 0) &&
              writeFlatSheet(images / "dollar.png", kDollar, 32, 32, 0) &&
              writeTextFile(fire / "energy0.plist", sheetPlist(kEnergyFrames, "energy0.png")) &&
              writeFlatSheet(fire / "energy0.png", kEnergyFrames, kEnergySheetWidth, kEnergySheetHeight, 0) &&
              writeBuildingPreviews(root);
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(float(d.width)) + "_" + number(float(d.height)) + "_" + d.language);
        ok = ok && writeTextFile(folder / "ShopState.ejson", shopLayout(d)) &&
             writeTextFile(folder / "PowState.ejson", powLayout(d)) &&
             writeTextFile(folder / "GharryShopState.ejson", merchantLayout(d));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
