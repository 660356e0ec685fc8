/*
 * Runs the shop on a home with a small building table, a flat layout and a catalogue made for the
 * tests, and checks its pages through the widgets, the script calls and the tips. The first tests
 * need no screen and feed the catalogue reader and the price rules directly. The rest use
 * ShopTest: it sets the tables, starts the home and scripts the answers; then open() shows a page,
 * cell() fetches a card and touchCell() presses it. What the player holds sits in Lua tables that
 * store() fills, so it has to be called before the page that shows it is opened.
 */
#include "src/state/shop/ShopState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "tests/support/GuideOverlay.h"
#include "wren/base/Director.h"
#include "wren/actions/ActionManager.h"
#include "wren/base/Touch.h"
#include "wren/extension/TableViewCell.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace shoptest {
namespace {

using hometest::building;
using hometest::key;
using skyfort::test::FixtureLayout;
using skyfort::test::Rgb;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Kind = skyfort::test::FixtureWidget::Kind;

// One category of each kind: the defences hold a tower at its limit that town-hall
// level 5 allows again, a cannon that no level allows, and a mortar that may be built.
const char* const kShopBuildings =
    "Name,Class,Size,MaxLevel,BuildingCost,BuildingResouce,BuildingTime,HitPoint,NameTID,InfoTID\n"
    "String,String,Vector2F,int,int,String,int,int,String,String\n"
    "TownHall,TownHall,4x4,5,0,crystal,0,1000,TID_TOWN_HALL,\n"
    "Tower,Defenses,3x3,1,100,crystal,60,400,TID_TOWER,TID_TOWER_INFO\n"
    "Cannon,Defenses,3x3,1,5000,crystal,0,400,TID_CANNON,TID_CANNON_INFO\n"
    "Mortar,Defenses,3x3,1,300,crystal,0,400,TID_MORTAR,TID_MORTAR_INFO\n"
    "Mine,Resource,3x3,1,20,crystal,0,200,TID_MINE,\n"
    "MilitaryCamp,Army,4x4,1,10,crystal,0,300,TID_CAMP,\n"
    "Statue,Decorations,2x2,1,10,crystal,0,10,TID_STATUE,\n"
    "WorkerHut,Resource,2x2,1,1000,crystal,0,100,TID_HUT,\n";
// Level rows 0 to 4: the tower comes back at the fifth.
const char* const kShopLimits =
    "Name,Tower,Mortar,Mine,MilitaryCamp,WorkerHut\n"
    "String,int,int,int,int,int\n"
    "Limits,1,3,2,1,5\n"
    ",,,,,\n"
    ",,,,,\n"
    ",,,,,\n"
    ",1,,,,\n";

const Rgb kWhite{255, 255, 255};
// The tabs are flat colours, since the tests look at state and text and not at pictures.
const Rgb kTabColour{40, 120, 220};
const Rgb kCellColour{150, 110, 60};
// Both sizes belong to the templates from which the shop clones its cells.
constexpr float kCellWidth = 200.0f;
constexpr float kCellHeight = 260.0f;
// Also the unit of the position bar: the widths of its two halves are expected as multiples of
// this.
constexpr float kCursorWidth = 20.0f;

// Adds a tab's caption: a panel in the bar with its name, and a count with its background. The
// last two start hidden, so a visible count has been switched on by the shop.
void addCaption(FixtureLayout& rows, const char* name, float x) {
    rows.push_back({name, Kind::Panel, "btnSet", x, 60, 100, 30, {30, 30, 30}});
    rows.push_back({"name", Kind::Label, name, 50, 15, 0, 0, kWhite, "-"});
    rows.push_back({"new", Kind::Label, name, 90, 25, 0, 0, kWhite, "", false});
    rows.push_back({"Image_bg", Kind::Image, name, 90, 25, 20, 20, {220, 30, 30}, "", false});
}

// Every widget the shop looks up, in flat colours; the cell templates are images
// standing on their middle, as the shop stands its clones.
FixtureLayout shopLayout() {
    // The third field names the parent. Names such as "texture" and "gems_icon" repeat under
    // several templates, so a lookup inside a cell has to start at that cell.
    FixtureLayout rows = {
        {"btnSet", Kind::Panel, "", 0, 540, 1136, 100, {20, 20, 60}},
        {"buildingRes", Kind::Button, "btnSet", 100, 30, 100, 50, kTabColour},
        {"buildingDecorations", Kind::Button, "btnSet", 220, 30, 100, 50, kTabColour},
        {"buildingArmy", Kind::Button, "btnSet", 340, 30, 100, 50, kTabColour},
        {"buildingDefenses", Kind::Button, "btnSet", 460, 30, 100, 50, kTabColour},
        {"btn_res", Kind::Button, "btnSet", 700, 30, 100, 50, kTabColour},
        {"btn_gems", Kind::Button, "btnSet", 820, 30, 100, 50, kTabColour},
        {"btn_shiled", Kind::Button, "btnSet", 940, 30, 100, 50, kTabColour},
        {"closebutton_tag8", Kind::Button, "", 1100, 600, 60, 60, {200, 40, 40}},
        {"Button_add_gems", Kind::Button, "", 1000, 20, 60, 40, {40, 200, 40}},
        {"Label_Shop_title", Kind::Label, "", 568, 520, 0, 0, kWhite, "-"},
        {"me_magicspring", Kind::Label, "", 100, 20, 0, 0, kWhite, "-"},
        {"LoadingBar_me_magicspring", Kind::Bar, "", 100, 40, 160, 10, {80, 80, 250}},
        {"me_crystal", Kind::Label, "", 300, 20, 0, 0, kWhite, "-"},
        {"LoadingBar_me_crystal", Kind::Bar, "", 300, 40, 160, 10, {250, 80, 250}},
        {"me_gem", Kind::Label, "", 500, 20, 0, 0, kWhite, "-"},
        {"progress_clip_left", Kind::Panel, "", 400, 80, 100, 12, {60, 60, 60}, "", true, 0.5f, 0.5f, false, true},
        {"progress_clip_right", Kind::Panel, "", 568, 80, 100, 12, {60, 60, 60}, "", true, 0.5f, 0.5f, false, true},
        {"bg", Kind::Image, "progress_clip_right", 50, 6, 300, 12, {90, 90, 90}, "", true, 0.0f, 0.5f},
        {"cursor", Kind::Image, "", 568, 86, kCursorWidth, 12, {250, 250, 0}},
        {"buildingScreen", Kind::Image, "", 568, 300, kCellWidth, kCellHeight, kCellColour},
        {"name", Kind::Label, "buildingScreen", 100, 240, 0, 0, kWhite, "-"},
        {"time", Kind::Label, "buildingScreen", 100, 60, 0, 0, kWhite, "-"},
        {"Image_time", Kind::Image, "buildingScreen", 100, 60, 80, 20, {30, 30, 30}},
        {"Label_time", Kind::Label, "Image_time", 40, 10, 0, 0, kWhite, "-"},
        {"costres", Kind::Label, "buildingScreen", 100, 30, 0, 0, kWhite, "0"},
        {"res_icon", Kind::Image, "buildingScreen", 40, 30, 20, 20, {250, 200, 0}},
        {"info_content", Kind::Label, "buildingScreen", 100, 130, 0, 0, kWhite, "-"},
        {"num_yet", Kind::Label, "buildingScreen", 100, 210, 0, 0, kWhite, "-"},
        {"texture", Kind::Image, "buildingScreen", 100, 140, 100, 100, {120, 80, 40}},
        {"info_button", Kind::Button, "buildingScreen", 180, 240, 30, 30, {0, 200, 200}},
        {"bg_guang", Kind::Image, "buildingScreen", 100, 130, 10, 10, {200, 200, 200}},
        {"bg_shiban", Kind::Image, "buildingScreen", 100, 120, 10, 10, {200, 200, 200}},
        {"resourceScreen", Kind::Image, "", 568, 300, kCellWidth, kCellHeight, kCellColour},
        {"title", Kind::Label, "resourceScreen", 100, 240, 0, 0, kWhite, "-"},
        {"num_gems", Kind::Label, "resourceScreen", 100, 30, 0, 0, kWhite, "0"},
        {"content", Kind::Label, "resourceScreen", 100, 200, 0, 0, kWhite, "-"},
        {"texture", Kind::Image, "resourceScreen", 100, 140, 100, 100, {120, 80, 40}},
        {"tips", Kind::Label, "resourceScreen", 100, 80, 0, 0, kWhite, "-", false},
        {"gems_icon", Kind::Image, "resourceScreen", 40, 30, 20, 20, {0, 250, 0}},
        {"shiledScreen", Kind::Image, "", 568, 300, kCellWidth, kCellHeight, kCellColour},
        {"title", Kind::Label, "shiledScreen", 100, 240, 0, 0, kWhite, "-"},
        {"num_gems", Kind::Label, "shiledScreen", 100, 30, 0, 0, kWhite, "0"},
        {"info_content", Kind::Label, "shiledScreen", 100, 130, 0, 0, kWhite, "-", false},
        {"texture", Kind::Image, "shiledScreen", 100, 140, 100, 100, {120, 80, 40}},
        {"reBuy", Kind::Label, "shiledScreen", 100, 80, 0, 0, kWhite, "-", false},
        {"info_button", Kind::Button, "shiledScreen", 180, 240, 30, 30, {0, 200, 200}},
        {"gems_icon", Kind::Image, "shiledScreen", 40, 30, 20, 20, {0, 250, 0}},
        {"bg_guang", Kind::Image, "shiledScreen", 100, 130, 10, 10, {200, 200, 200}},
        {"bg_shiban", Kind::Image, "shiledScreen", 100, 120, 10, 10, {200, 200, 200}},
        {"emptyTab", Kind::Label, "", 568, 300, 0, 0, kWhite, "", false},
        {"gemsScreen", Kind::Image, "", 568, 300, kCellWidth, kCellHeight, kCellColour},
        {"name", Kind::Label, "gemsScreen", 100, 240, 0, 0, kWhite, "-"},
        {"num_gems", Kind::Label, "gemsScreen", 100, 200, 0, 0, kWhite, "0"},
        {"texture", Kind::Image, "gemsScreen", 100, 140, 100, 100, {120, 80, 40}},
        {"Label_cost", Kind::Label, "gemsScreen", 100, 30, 0, 0, kWhite, "0"},
        {"Image_money", Kind::Image, "gemsScreen", 40, 30, 20, 20, {0, 250, 0}, "", false},
    };
    // Each caption gets the x of the tab it belongs to, from 100 for the resources up to 940 for
    // the shields.
    addCaption(rows, "buildingResIcon", 100);
    addCaption(rows, "buildingDecorationsIcon", 220);
    addCaption(rows, "buildingArmyIcon", 340);
    addCaption(rows, "buildingDefensesIcon", 460);
    addCaption(rows, "btn_res_icon", 700);
    addCaption(rows, "btn_gems_icon", 820);
    addCaption(rows, "btn_shiled_icon", 940);
    return rows;
}

// The gaps are there to show the defaults: the second gem group has no title, the third shield no
// day, cd or info, and the last resource no percent. The tab icon "nothere" names a widget that
// the layout does not contain.
const char* const kCatalogue = R"(<Shop>
  <texture front="f.png" back="b.png"/>
  <Gems default="usd">
    <g money="USD" title="TID_GEMS"><p id="1" name="TID_PACK1" num="500" price="9.99" texture="gem.png" priceIcon="usd.png"/>
      <p id="2" name="TID_PACK2" num="1200" price="19.5"/></g>
    <g money="EUR"><p id="3" num="7"/></g>
  </Gems>
  <Shields>
    <s id="1" name="TID_SHIELD1" info="TID_SHIELD_INFO1" day="1" cd="1" price="100" texture="shield.png"/>
    <s id="2" name="TID_SHIELD2" info="TID_SHIELD_INFO2" day="2" cd="2" price="150"/>
    <s id="3" name="TID_SHIELD3" price="99999"/>
  </Shields>
  <Resources>
    <r id="1" type="crystal" percent="10" name="TID_C10" content="TID_CONTENT"/>
    <r id="2" type="crystal" percent="100" name="TID_C100" content="TID_CONTENT"/>
    <r id="3" type="magicspring" percent="50" name="TID_M50" content="TID_CONTENT" texture="magicspring"/>
    <r id="4" type="Energy" name="TID_ENERGY" content="TID_ENERGY_CONTENT"/>
  </Resources>
  <Setbtn><t name="buildingResIcon"/><t name="nothere"/></Setbtn>
</Shop>)";

// Adds the shop to the home fixture: layout, catalogue, scripted answers and helpers to reach the
// cells. Script functions that are recorded but given no answer here can be answered by a test
// before it opens the page.
class ShopTest : public hometest::HomeTest {
public:
    void SetUp() override {
        // The tables must be in place before HomeTest::SetUp() starts the home with them.
        // buildings_ is a member so that a derived fixture can choose another table in its
        // constructor.
        buildingsCsv = buildings_;
        limitsCsv = kShopLimits;
        HomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("ShopState.ejson", shopLayout(), {12, 12, 18});
        // Written after the app has started, so the shop cannot have it yet and has to read it
        // when it is first opened.
        writeBundle(ShopState::kCatalogueFile, kCatalogue);
        record({"Texture.getShopMenuName", "Texture.getShopMenuSelected", "Texture.getRes", "ResouceMgr.visitResouce",
                "ResouceMgr.getResouceWithId", "ResouceMgr.getResouceCapsWithId", "FuncUtil.resourceToGems",
                "Energy.getEveryMax", "Energy.caclCanBuyTimes", "Energy.caclGemNum", "Buy.buyRes", "Buy.BuyPow",
                "Buy.buyShiled", "Buy.getShiledCD", "Buy.initShiledCD", "CornerMark.getBuildResMark",
                "CornerMark.getBuildDefenseMark", "CornerMark.getBuildArmyMark", "CornerMark.getBuildDecorationsMark",
                "DecorationsLimit.maxCanBuildNum", "DecorationsLimit.canBuildLv", "FirstGuide.revertLast"});
        answer("Texture.getShopMenuName", "function(n) return 'tab' .. n end");
        // What the player holds, by type id; capacities likewise.
        runLua("STORE = {} CAPS = {}");
        // A type that store() has not set counts as 0. The tables are read at each call, so a
        // later store() takes effect without a new answer.
        answer("ResouceMgr.getResouceWithId", "function(t) return STORE[t] or 0 end");
        answer("ResouceMgr.getResouceCapsWithId", "function(t) return CAPS[t] or 0 end");
        // Ten units cost one gem, rounded down, so 50 units cost 5.
        answer("FuncUtil.resourceToGems", "function(n) return math.floor(n / 10) end");
        shop_ = dynamic_cast<ShopState*>(app_->findState("ShopState"));
        ASSERT_NE(shop_, nullptr);
    }
    // Each text reads as its own key, with the number behind it where "%d" is given: TID_CONTENT
    // with 50 becomes "TID_CONTENT 50".
    skyfort::test::LanguageTexts screenTexts() const override {
        return skyfort::test::identityTexts(
            {{"TID_HOME_MENU_SHOP"}, {"TID_HOME_MENU_BUILD"}, {"TID_RES"}, {"TID_DECORATIONS"}, {"TID_ARMY"},
             {"TID_DEFENSES"}, {"TID_SHOP_TREASURE"}, {"TID_GEMS"}, {"TID_SHILED"}, {"TID_STORE_LACK"},
             {"TID_NOTHING"}, {"TID_SHOP_YET_NUM"}, {"TID_SHOP_EXP_LV", "%d"}, {"TID_SHOP_ORC_BUILDING_TIPS", "%d"},
             {"TID_VIP_MORE_STRENGTH"}, {"TID_BUY_ENERGY_ONCE"}, {"TID_BUY_ENERGY_TWICE"},
             {"TID_BUY_MORE_STRENGTH", "%d"}, {"TID_BUY_STRENGTH"}, {"TID_REBUY"}, {"TID_CONTENT", "%d"},
             {"TID_ENERGY_CONTENT", "%d"}, {"TID_SHIELD2"}, {"TID_PACK1"}, {"TID_SHOP_EMPTY_TAB"}});
    }
    void TearDown() override {
        // Closes the shop while the app is still there. shop_ is null when SetUp returned early.
        if (shop_ && shop_->isActive()) shop_->closeState(STATE_ACTION_NONE);
        HomeTest::TearDown();
    }

    // Writes amount and capacity under the hashed type name, the same id that the shop hands to
    // the scripts.
    void store(const char* type, int64_t amount, int64_t capacity) {
        runLua("STORE[" + std::to_string(key(type)) + "] = " + std::to_string(amount) + " CAPS[" +
               std::to_string(key(type)) + "] = " + std::to_string(capacity));
    }
    void open(int32_t type) {
        shop_->open(type);
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // after the failure is reported.
        ASSERT_TRUE(shop_->isActive());
    }
    wren::ui::Widget* find(const char* name) const { return shop_->find(name); }
    // Gives the card inside a table cell, which is the cell's first child. It is null without a
    // table, for an index that has no cell at the moment and for an empty cell, so callers check
    // it where that can happen.
    wren::ui::Widget* cell(ssize_t index) const {
        wren::extension::TableViewCell* c = shop_->tableView() ? shop_->tableView()->cellAtIndex(index) : nullptr;
        return c && !c->getChildren().empty() ? dynamic_cast<wren::ui::Widget*>(c->getChildren().at(0)) : nullptr;
    }
    // Accepts a null cell and passes it on as null.
    static wren::ui::Widget* in(wren::ui::Widget* cellWidget, const char* name) {
        return cellWidget ? cellWidget->getChildWidgetByName(name) : nullptr;
    }
    // Counts the actions on a widget; one running action is how the tests recognise a bounce.
    static int64_t running(wren::ui::Widget* w) { return w->getActionManager()->getNumberOfRunningActionsInTarget(w); }
    static std::string text(wren::ui::Widget* w) { return skyfort::test::widgetText(w); }
    // The grey look is a shader state and not a colour, so the states are compared.
    static bool greyed(wren::ui::Widget* w) {
        return w->getVirtualRenderer()->getGLProgramState() ==
               wren::GLProgramState::getOrCreateWithGLProgramName(wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_GRAY);
    }
    // A touch on the cell's middle, handed to the carousel as the table hands it.
    void touchCell(ssize_t index, wren::ui::Widget* target = nullptr) {
        wren::extension::TableViewCell* c = shop_->tableView()->cellAtIndex(index);
        ASSERT_NE(c, nullptr) << index;
        // Without a target the touch falls on the card itself, otherwise on the given part of it,
        // such as the info button.
        wren::ui::Widget* w = target ? target : cell(index);
        const wren::Size size = w->getContentSize();
        const wren::Vec2 world = w->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        wren::Touch touch;
        // World coordinates count y from the bottom while the touch takes it from the top, hence
        // the subtraction from the frame height.
        touch.setTouchInfo(0, world.x, static_cast<float>(kFrameHeight) - world.y);
        shop_->itemSource()->tableCellTouched(shop_->tableView(), c, &touch);
    }

    ShopState* shop_ = nullptr;

protected:
    // The table that SetUp() hands to the home.
    const char* buildings_ = kShopBuildings;
};

// The same shop without the statue: its decorations page has nothing on it.
class ShopWithoutDecorationsTest : public ShopTest {
public:
    // The constructor runs before SetUp(), so the changed table is in place when the home starts.
    ShopWithoutDecorationsTest() {
        // buildings_ keeps only a pointer into this string, so the string is static and outlives
        // every instance of the fixture.
        static const std::string withoutStatue = [] {
            std::string csv = kShopBuildings;
            // Cuts from the start of the statue's row to its line end. The + 1 takes the newline
            // too, which would otherwise leave an empty row behind.
            csv.erase(csv.find("Statue,"), csv.find('\n', csv.find("Statue,")) - csv.find("Statue,") + 1);
            return csv;
        }();
        buildings_ = withoutStatue.c_str();
    }
};

// ---- the catalogue ---------------------------------------------------------------------

TEST(ShopCatalogue, ReadsEveryElementInFileOrderWithItsDefaults) {
    // Reading needs the parsed document and nothing else, so no screen is started.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kCatalogue));
    ShopState::Catalogue read;
    ShopState::readCatalogue(document, read);
    EXPECT_EQ(read.front, "f.png");
    EXPECT_EQ(read.back, "b.png");
    EXPECT_EQ(read.gemsDefault, "usd");
    ASSERT_EQ(read.groups.size(), 2u) << "two groups of one element name";
    EXPECT_EQ(read.groups[0].money, "USD");
    EXPECT_EQ(read.groups[1].money, "EUR");
    // Texts are kept as hashed keys, and 0 stands for a text that was not given.
    EXPECT_EQ(read.groups[0].title, key("TID_GEMS"));
    EXPECT_EQ(read.groups[1].title, 0u) << "a group without a title";
    ASSERT_EQ(read.groups[0].items.size(), 2u);
    EXPECT_EQ(read.groups[0].items[0].num, 500);
    EXPECT_FLOAT_EQ(read.groups[0].items[0].price, 9.99f);
    EXPECT_EQ(read.groups[0].items[0].priceIcon, "usd.png");
    EXPECT_EQ(read.groups[1].items[0].id, 3);
    ASSERT_EQ(read.shields.size(), 3u);
    EXPECT_EQ(read.shields[2].day, 1) << "no day: one day";
    EXPECT_EQ(read.shields[2].cd, 1) << "no cd: cooldown 1";
    EXPECT_EQ(read.shields[2].info, 0u);
    EXPECT_TRUE(read.shields[0].canBuy);
    ASSERT_EQ(read.resources.size(), 4u);
    EXPECT_EQ(read.resources[3].percent, 10) << "no percent sells 10 %";
    EXPECT_EQ(read.resources[3].type, key("Energy"));
    // The reader keeps every name it finds, also the one that no widget bears.
    EXPECT_THAT(read.tabIcons, ElementsAre("buildingResIcon", "nothere"));
}

// Leading space and a sign are accepted, and reading ends at the first character that is no digit,
// so "+12x3" gives 12. Text without digits gives 0. Numbers out of range end at the nearest limit,
// while 2147483647 is the limit itself and fits.
TEST(ShopCatalogue, IntegersSaturateAndStopAtTheFirstOtherCharacter) {
    struct Row {
        const char* price;
        int32_t expected;
    } rows[] = {
        {"150", 150},           {" -7", -7},          {"+12x3", 12},          {"abc", 0},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"2147483647", INT32_MAX}, {"", 0},
    };
    for (const Row& r : rows) {
        pugi::xml_document document;
        // Wraps each value in the smallest catalogue that holds a price.
        ASSERT_TRUE(document.load_string(
            (std::string("<Shop><Shields><s price='") + r.price + "'/></Shields></Shop>").c_str()));
        ShopState::Catalogue read;
        ShopState::readCatalogue(document, read);
        ASSERT_EQ(read.shields.size(), 1u);
        EXPECT_EQ(read.shields[0].price, r.expected) << "'" << r.price << "'";
    }
}

// ---- prices and offers -----------------------------------------------------------------

TEST(ShopPrices, TheWorkerHutDoublesUpToEightTimes) {
    // The price starts at half the base and doubles with each hut up to the fourth: 500, 1000,
    // 2000, 4000, 8000. From there on it stays at eight times the base, and counts below zero are
    // treated like none built.
    struct Row {
        int32_t built;
        uint32_t expected;
    } rows[] = {{0, 500}, {1, 1000}, {2, 2000}, {3, 4000}, {4, 8000}, {7, 8000},
                // Found by the catalogue's fuzz target: no overflow below the range.
                {INT32_MIN, 500}, {-3, 500}};
    for (const Row& r : rows) EXPECT_EQ(ShopState::workerHutCost(1000, r.built), r.expected) << r.built << " built";
    // Eight times 4,000,000,000 does not fit into 32 bits, so the result must stop at the largest
    // value instead of wrapping round to a small price.
    EXPECT_EQ(ShopState::workerHutCost(4000000000u, 7), UINT32_MAX) << "saturates";
}

// An offer below 100 % is a fixed share of the capacity: 10 % of 1000 is 100, which does not fit
// into the 50 left at 950, so it is hidden. The 100 % offer shrinks to the free room, here 50, and
// is hidden when there is none. The 50 % offer at a full store stays visible but disabled. In the
// last row the capacity times 100 is far beyond 32 bits.
TEST(ShopPrices, ResourceOffersFitTheStore) {
    struct Row {
        const char* what;
        int32_t percent;
        int64_t stored, capacity;
        bool shown, enabled;
        int32_t amount;
    } rows[] = {
        {"10 % does not fit", 10, 950, 1000, false, true, 50},
        {"100 % sells what fits", 100, 950, 1000, true, true, 50},
        {"100 % of an empty store", 100, 0, 1000, true, true, 1000},
        {"100 % of a full store", 100, 1000, 1000, false, true, 1000},
        {"50 % of a full store", 50, 1000, 1000, true, false, 500},
        {"unknown type: no capacity", 10, 0, 0, true, false, 0},
        {"a huge store in 64 bits", 100, 0, 2000000000, true, true, 2000000000},
    };
    for (const Row& r : rows) {
        ShopState::item_resource offer;
        offer.percent = r.percent;
        ShopState::computeResourceOffer(offer, r.stored, r.capacity);
        EXPECT_EQ(offer.shown, r.shown) << r.what;
        // For a hidden offer the other two columns say nothing, so they are not compared.
        if (r.shown) {
            EXPECT_EQ(offer.enabled, r.enabled) << r.what;
            EXPECT_EQ(offer.amount, r.amount) << r.what;
        }
    }
}

// 1500 of 3000 is half. More than the capacity is cut to 100, and a capacity of 0 gives a full bar
// where a plain division would fail. The last line tries the top of the 32-bit range.
TEST(ShopPrices, BarsOfNoCapacityAreFull) {
    EXPECT_FLOAT_EQ(ShopState::barPercent(1500, 3000), 50.0f);
    EXPECT_FLOAT_EQ(ShopState::barPercent(5000, 3000), 100.0f);
    EXPECT_FLOAT_EQ(ShopState::barPercent(0, 0), 100.0f);
    EXPECT_FLOAT_EQ(ShopState::barPercent(UINT32_MAX, UINT32_MAX), 100.0f);
}

// ---- the shell -------------------------------------------------------------------------

TEST_F(ShopTest, TheCatalogueLoadsOnceAndAMissingFileIsTriedAgain) {
    EXPECT_FALSE(shop_->catalogueLoaded()) << "the file came after the start";
    open(ShopState::ITEM_SHIELD);
    ASSERT_TRUE(shop_->catalogueLoaded());
    // Marks one shield as turned over, to see whether the mark survives closing and opening.
    shop_->catalogue().shields[0].showInfo = true;
    shop_->closeState(STATE_ACTION_NONE);
    open(ShopState::ITEM_GEMS);
    // Were the file read into the same catalogue a second time, these lists would have doubled to
    // 4, 8 and 4.
    EXPECT_EQ(shop_->catalogue().groups.size(), 2u);
    EXPECT_EQ(shop_->catalogue().resources.size(), 4u);
    EXPECT_EQ(shop_->catalogue().tabIcons.size(), 2u);
    EXPECT_FALSE(shop_->catalogue().shields[0].showInfo) << "every opening shows the normal faces";
}

// The bar of tabs has two halves side by side. Building pages show it at x 0, goods pages move it
// one window width to the left, and the title changes with it. This happens on opening and not on
// a tap on a tab.
TEST_F(ShopTest, OpeningPlacesTheBarAndTitlesThePage) {
    open(ShopState::ITEM_WORKER_HUT);
    EXPECT_FLOAT_EQ(find("btnSet")->getPositionX(), 0.0f);
    EXPECT_EQ(text(find("Label_Shop_title")), "TID_HOME_MENU_BUILD");
    EXPECT_THAT(calls(), Contains("Texture.getShopMenuName(5)"));
    shop_->open(ShopState::ITEM_GEMS);
    EXPECT_FLOAT_EQ(find("btnSet")->getPositionX(), -wren::Director::getInstance()->getWinSize().width);
    EXPECT_EQ(text(find("Label_Shop_title")), "TID_HOME_MENU_SHOP");
    EXPECT_THAT(calls(), Contains("Texture.getShopMenuName(7)"));
    // The goods tabs leave the bar and the title as they are.
    shop_->open(ShopState::ITEM_BUILDING_DEFENSES);
    // The gem tab comes last because the page is checked after the loop.
    for (const char* tab : {"btn_res", "btn_shiled", "btn_gems"}) {
        tap(find(tab));
        EXPECT_FLOAT_EQ(find("btnSet")->getPositionX(), 0.0f) << tab;
        EXPECT_EQ(text(find("Label_Shop_title")), "TID_HOME_MENU_BUILD") << tab;
    }
    EXPECT_EQ(shop_->itemType(), ShopState::ITEM_GEMS);
    // The templates stay hidden themselves, since the carousel shows clones of them.
    for (const char* hidden : {"buildingScreen", "shiledScreen", "resourceScreen", "gemsScreen"}) {
        EXPECT_FALSE(find(hidden)->isVisible()) << hidden;
    }
}

TEST_F(ShopTest, AddGemsActsOnlyOffTheGemPageAndOutsideTheTutorial) {
    open(ShopState::ITEM_SHIELD);
    // While the tutorial runs, the button must leave the page as it is.
    FirstGuide::instance()->setRunning(true);
    tap(find("Button_add_gems"));
    EXPECT_EQ(shop_->itemType(), ShopState::ITEM_SHIELD) << "the tutorial runs";
    FirstGuide::instance()->setRunning(false);
    tap(find("Button_add_gems"));
    EXPECT_EQ(shop_->itemType(), ShopState::ITEM_GEMS);
    calls();
    tap(find("Button_add_gems"));
    // Opening the gem page asks the scripts for menu name 7, so the missing call shows that the
    // page was not built again.
    EXPECT_THAT(calls(), Not(Contains("Texture.getShopMenuName(7)"))) << "on the gem page nothing happens";
}

TEST_F(ShopTest, CornerMarksShowTheirCountsOnly) {
    // A count of 0 must hide both the number and its background, while the 3 for the defences
    // shows both.
    answer("CornerMark.getBuildResMark", "0");
    answer("CornerMark.getBuildDefenseMark", "3");
    open(ShopState::ITEM_BUILDING_RES);
    wren::ui::Widget* bar = find("btnSet");
    wren::ui::Widget* res = bar->getChildWidgetByName("buildingResIcon");
    // The caption panels are direct children of the bar, and each has its own "new" and
    // "Image_bg", so the checks start from the panel.
    wren::ui::Widget* defence = bar->getChildWidgetByName("buildingDefensesIcon");
    EXPECT_FALSE(in(res, "new")->isVisible());
    EXPECT_FALSE(in(res, "Image_bg")->isVisible());
    EXPECT_TRUE(in(defence, "new")->isVisible());
    EXPECT_EQ(text(in(defence, "new")), "3");
    EXPECT_TRUE(in(defence, "Image_bg")->isVisible());
    EXPECT_EQ(text(in(defence, "name")), "TID_DEFENSES");
}

TEST_F(ShopTest, ResourceBarsShowAmountsAndShares) {
    open(ShopState::ITEM_RESOURCE);
    shop_->onUpdateResource(key("crystal"), 1500, 3000);
    // Amounts of crystal are grouped by thousands with a space.
    EXPECT_EQ(text(find("me_crystal")), "1 500");
    EXPECT_FLOAT_EQ(dynamic_cast<wren::ui::LoadingBar*>(find("LoadingBar_me_crystal"))->getPercent(), 50.0f);
    shop_->onUpdateResource(key("magicspring"), 10, 0);
    EXPECT_FLOAT_EQ(dynamic_cast<wren::ui::LoadingBar*>(find("LoadingBar_me_magicspring"))->getPercent(), 100.0f)
        << "no capacity: a full bar";
    // Four billion lies above the signed 32-bit range, so a signed conversion on the way would
    // show up as a negative number. Gems are printed without grouping.
    shop_->onUpdateResource(key("Diamond"), 4000000000u, 0);
    EXPECT_EQ(text(find("me_gem")), "4000000000");
}

TEST_F(ShopTest, TheShieldCooldownEventIsConsumedOpenOrNot) {
    open(ShopState::ITEM_SHIELD);
    shop_->closeState(STATE_ACTION_NONE);
    // The event is built by hand and given to the shop directly, because the return value is what
    // counts: true means consumed.
    kestrel::XEvent event;
    event.m_type = kestrel::EVT_USER;
    event.m_data.m_user = {ShopState::kShieldCooldownsEvent, 0, 0, 0};
    // The shop is closed here, and the event must be taken without opening it again.
    EXPECT_TRUE(shop_->onUserEvent(&event));
    EXPECT_FALSE(shop_->isActive());
    // Another code is none of the shop's business and must be left for others.
    event.m_data.m_user.m_u0 = 36;
    EXPECT_FALSE(shop_->onUserEvent(&event));
}

TEST_F(ShopTest, TheBackKeyAndTheCloseButtonClose) {
    open(ShopState::ITEM_GEMS);
    ASSERT_FALSE(backStack().empty());
    // The stack holds KeyBackListener pointers, so the shop is converted to that base before the
    // comparison.
    EXPECT_EQ(backStack().back(), static_cast<KeyBackListener*>(shop_));
    KeyBackController::instance()->back();
    step();
    EXPECT_FALSE(shop_->isActive());
    open(ShopState::ITEM_GEMS);
    tap(find("closebutton_tag8"));
    step();
    EXPECT_FALSE(shop_->isActive());
}

// ---- the carousel ----------------------------------------------------------------------

TEST_F(ShopTest, ThePositionBarFollowsTheNumberOfEntries) {
    // The bar's two halves together measure the number of entries plus two, in cursor widths: 3
    // entries give 2 + 3, which is 40 and 60 wide, and 6 give 4 + 4. A single entry needs no bar.
    open(ShopState::ITEM_GEMS);
    struct Row {
        int32_t count;
        bool shown;
        float left, right;
    } rows[] = {{1, false, 0, 0}, {2, true, 2, 2}, {3, true, 2, 3}, {6, true, 4, 4}};
    for (const Row& r : rows) {
        shop_->layoutCursorBar(r.count);
        EXPECT_EQ(find("cursor")->isVisible(), r.shown) << r.count;
        EXPECT_EQ(find("progress_clip_left")->isVisible(), r.shown) << r.count;
        // The widths of a hidden bar do not matter, which is why the first row has zeros.
        if (!r.shown) continue;
        EXPECT_FLOAT_EQ(find("progress_clip_left")->getContentSize().width, r.left * kCursorWidth) << r.count;
        EXPECT_FLOAT_EQ(find("progress_clip_right")->getContentSize().width, r.right * kCursorWidth) << r.count;
        // The left half must end exactly where the right half begins, with no gap or overlap.
        EXPECT_FLOAT_EQ(find("progress_clip_left")->getPositionX() + r.left * kCursorWidth,
                        find("progress_clip_right")->getPositionX());
    }
}

TEST_F(ShopTest, CellsTurnOverAndBackAndKeepTheirFaceWhenScrolled) {
    open(ShopState::ITEM_BUILDING_DEFENSES);
    ASSERT_EQ(shop_->buildingList(3).size(), 3u);
    wren::ui::Widget* first = cell(0);
    ASSERT_NE(first, nullptr);
    // A touch on the info button turns the card over instead of choosing the building. The new
    // face is noted at once, but touches stay locked until the turn has ended.
    touchCell(0, in(first, "info_button"));
    EXPECT_FALSE(shop_->cellTouchEnabled()) << "turning";
    EXPECT_TRUE(shop_->itemSource()->infoFace(0));
    calls();
    touchCell(1);
    EXPECT_THAT(calls(), Not(Contains(HasSubstr("DecorationsLimit")))) << "a touch while a cell turns does nothing";
    // Long enough for the turn to finish, after which touches are accepted again.
    stepSeconds(0.5);
    EXPECT_TRUE(shop_->cellTouchEnabled());
    EXPECT_TRUE(in(first, "info_content")->isVisible());
    EXPECT_FALSE(in(first, "costres")->isVisible());
    // Filled again, as after scrolling away and back.
    shop_->tableView()->reloadData(true);
    // The cell is fetched anew, since reloading may have put another card at this index. Its face
    // has to come from what the source remembers and not from the old widget.
    EXPECT_TRUE(in(cell(0), "info_content")->isVisible());
    EXPECT_FALSE(in(cell(0), "texture")->isVisible());
    // Any touch on a turned cell turns it back.
    touchCell(0);
    stepSeconds(0.5);
    EXPECT_FALSE(shop_->itemSource()->infoFace(0));
    EXPECT_TRUE(in(cell(0), "costres")->isVisible());
    EXPECT_FALSE(in(cell(0), "info_content")->isVisible());
}

// Each press starts a bounce from the card's rest scale. If a press took the scale of a bounce
// still under way for the rest scale, the card would get a little smaller with each of the six
// presses.
TEST_F(ShopTest, PressingDuringABounceNeverShrinksTheRestScale) {
    open(ShopState::ITEM_GEMS);
    wren::ui::Widget* pack = cell(0);
    ASSERT_NE(pack, nullptr);
    const float rest = pack->getScaleX();
    for (int i = 0; i < 6; ++i) {
        touchCell(0);
        // Two steps leave the bounce unfinished, so the next touch falls into the middle of it.
        step(2);
    }
    // Lets the last bounce run out before the scale is compared.
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(pack->getScaleX(), rest);
    EXPECT_FLOAT_EQ(shop_->itemSource()->bounceScaleX(), rest);
}

// ---- the building pages ----------------------------------------------------------------

TEST_F(ShopTest, BuildingCellsTellPriceLimitAndReason) {
    // One tower stands, which is the limit at this level. The cannon has no column in the limits
    // table, so none may ever be built, and the mortar may be built three times.
    building("Tower", 10, 10);
    // 200 crystal pay for the tower at 100 but not for the mortar at 300, whose price turns red.
    // The cannon at 5000 is too dear as well, but its price is grey, since it cannot be built
    // anyway.
    store("crystal", 200, 1000);
    // These two answers serve the statue at the end of the test: none allowed yet, and level 7 as
    // the one that unlocks it.
    answer("DecorationsLimit.maxCanBuildNum", "0");
    answer("DecorationsLimit.canBuildLv", "7");
    open(ShopState::ITEM_BUILDING_DEFENSES);
    struct Row {
        const char* record;
        const char* reason;  // "time", or null for a buildable cell
        bool grey;
        wren::Color3B price;
    } rows[] = {
        {"Tower", "TID_SHOP_BUILDING_TIPS 5", true, {255, 255, 255}},
        {"Cannon", "TIP_SHOP_BUILDING_FULL", true, {166, 166, 166}},
        {"Mortar", nullptr, false, {255, 0, 0}},
    };
    const auto& list = shop_->buildingList(ShopState::ITEM_BUILDING_DEFENSES);
    for (const Row& r : rows) {
        // Looks the record up by id, so the test does not depend on the order in which the page
        // lists its buildings.
        size_t index = 0;
        while (index < list.size() && list[index]->id() != key(r.record)) ++index;
        ASSERT_LT(index, list.size()) << r.record;
        wren::ui::Widget* c = cell(static_cast<ssize_t>(index));
        ASSERT_NE(c, nullptr) << r.record;
        EXPECT_EQ(greyed(c), r.grey) << r.record;
        EXPECT_EQ(in(c, "costres")->getColor(), r.price) << r.record;
        if (r.reason) {
            EXPECT_TRUE(in(c, "time")->isVisible()) << r.record;
            EXPECT_EQ(text(in(c, "time")), r.reason) << r.record;
            EXPECT_FALSE(in(c, "num_yet")->isVisible()) << r.record;
            // Touching a locked card gives its reason as a tip and leaves the shop open.
            touchCell(static_cast<ssize_t>(index));
            ASSERT_FALSE(tipLines().empty());
            EXPECT_EQ(tipLines().back().text, r.reason) << r.record << ": the tip says the same";
            EXPECT_TRUE(shop_->isActive());
        } else {
            // None built of the 3 that the limits table allows. The price is the plain 300 from
            // the building table.
            EXPECT_EQ(text(in(c, "num_yet")), "TID_SHOP_YET_NUM 0/3") << r.record;
            EXPECT_EQ(text(in(c, "costres")), "300");
        }
    }
    // A decoration never built with limit 0 names the level that unlocks it.
    tap(find("btnSet")->getChildWidgetByName("buildingDecorations"));
    // The page must have changed before the cells are read, or cell(0) would still be a defence.
    ASSERT_EQ(shop_->itemType(), ShopState::ITEM_BUILDING_DECORATIONS);
    EXPECT_EQ(text(in(cell(0), "time")), "TID_SHOP_EXP_LV 7");
    EXPECT_FALSE(in(cell(0), "info_button")->isVisible());
}

TEST_F(ShopTest, AWorkerHutCellCostsHalfWithNoneBuilt) {
    open(ShopState::ITEM_WORKER_HUT);
    ASSERT_NE(cell(0), nullptr);
    // The table says 1000, and with no hut built the price is half of it, as workerHutCost() has
    // it.
    EXPECT_EQ(text(in(cell(0), "costres")), "500");
}

TEST_F(ShopTest, ABuildableCellHandsTheBuildingOverAndCloses) {
    open(ShopState::ITEM_BUILDING_DEFENSES);
    const auto& list = shop_->buildingList(ShopState::ITEM_BUILDING_DEFENSES);
    // The distance from the start of the list is also the index of the cell in the carousel.
    const ssize_t mortar = std::find_if(list.begin(), list.end(), [](auto* r) { return r->id() == key("Mortar"); }) -
                           list.begin();
    touchCell(mortar);
    EXPECT_TRUE(GameController::instance().isTryingBuilding()) << "operation 2 places the mortar";
    // The building is handed over within the touch, while the shop is checked as closed after a
    // further step.
    step();
    EXPECT_FALSE(shop_->isActive());
    // The game controller is shared by all tests, so the pending placement must not be left in it.
    GameController::instance().cancelTryBuilding();
}

TEST_F(ShopTest, WaitingForADefenceEveryTouchTipsAndBounces) {
    // While a defence is awaited, nothing may be built.
    GameWorld::instance().battleCenter()->setWaitDefense(true);
    open(ShopState::ITEM_BUILDING_DEFENSES);
    // Goes through all three defences, including the mortar, which could otherwise be built. Each
    // must give the same tip instead of its own reason.
    for (ssize_t i = 0; i < 3; ++i) {
        touchCell(i);
        ASSERT_FALSE(tipLines().empty());
        EXPECT_EQ(tipLines().back().text, "TID_FIGHT");
        EXPECT_EQ(running(cell(i)), 1) << "bounces";
    }
    EXPECT_FALSE(GameController::instance().isTryingBuilding());
    EXPECT_TRUE(shop_->isActive());
}

TEST_F(ShopTest, DuringAGuidedStepAnotherBuildingOnlyBounces) {
    // Creates the overlay that the tutorial draws on, which the check after closing reads.
    skyfort::test::startGuide(*this);
    ASSERT_NE(FirstGuide::instance()->overlay(), nullptr);
    open(ShopState::ITEM_BUILDING_DEFENSES);
    FirstGuide::instance()->targetType = static_cast<int32_t>(key("Tower"));
    wren::ui::Widget* arrow = wren::ui::Widget::create();
    // The arrow is not added to any parent, so the test holds it itself until the release at the
    // end.
    arrow->retain();
    // Guides to the tower: the arrow is hidden for now, and the tabs can no longer be touched, so
    // the player stays on the page.
    shop_->guideToItem(static_cast<int32_t>(key("Tower")), arrow);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_FALSE(find("btnSet")->getChildWidgetByName("buildingRes")->isTouchEnabled());
    shop_->switchItemType(ShopState::ITEM_BUILDING_DEFENSES);
    const auto& list = shop_->buildingList(ShopState::ITEM_BUILDING_DEFENSES);
    const ssize_t mortar = std::find_if(list.begin(), list.end(), [](auto* r) { return r->id() == key("Mortar"); }) -
                           list.begin();
    // The mortar could be built, but it is not the building of this step, so the touch must end in
    // a bounce.
    touchCell(mortar);
    EXPECT_FALSE(GameController::instance().isTryingBuilding());
    EXPECT_TRUE(shop_->isActive());
    EXPECT_EQ(running(cell(mortar)), 1);
    // Closing during the step takes the tutorial's step back.
    calls();
    tap(find("closebutton_tag8"));
    // Only the function matters here, so the argument is left open.
    EXPECT_THAT(calls(), Contains(testing::StartsWith("FirstGuide.revertLast(")));
    EXPECT_FALSE(FirstGuide::instance()->overlay()->arrowBias()->isVisible());
    // Closing forgets the guided building, so the next opening is an ordinary one.
    EXPECT_EQ(shop_->guidedBuilding(), 0u);
    arrow->release();
}

// The tutorial's arrow stands over a building tab, 0.4 of the tab's height above its
// anchor in the bar; only the three tabs it guides to have a position, and asking
// marks the shop as guided.
TEST_F(ShopTest, TheTutorialFindsTheBuildingTabs) {
    open(ShopState::ITEM_BUILDING_DEFENSES);
    const struct {
        int32_t category;
        wren::Vec2 position;
        uint32_t guided;
    } rows[] = {
        {ShopState::ITEM_BUILDING_DECORATIONS, {0, 0}, 0},
        {ShopState::ITEM_WORKER_HUT, {0, 0}, 0},
        {-1, {0, 0}, 0},
        {ShopState::ITEM_BUILDING_RES, {100, 50}, 1},
        {ShopState::ITEM_BUILDING_ARMY, {340, 50}, 1},
        {ShopState::ITEM_BUILDING_DEFENSES, {460, 50}, 1},
    };
    // The tabs stand at y 30 and are 50 high, so the arrow's y is 30 + 0.4 * 50 = 50. The rows
    // that expect 0 as the mark must come first, since the mark stays once a guided tab has been
    // asked for.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.category);
        const wren::Vec2 at = shop_->getCategoryTabPosition(row.category);
        EXPECT_FLOAT_EQ(at.x, row.position.x);
        EXPECT_FLOAT_EQ(at.y, row.position.y);
        EXPECT_EQ(shop_->guidedBuilding(), row.guided);
    }
}

// A building tab touched in a guided step tells the tutorial its category, which then
// hands the shop its building; the decorations tab tells nothing.
TEST_F(ShopTest, TheDecorationsTabDoesNotReportToTheTutorial) {
    skyfort::test::startGuide(*this);
    FirstGuide* guide = FirstGuide::instance();
    // Has to run before the shop is opened, as the tabs report to the tutorial during a guided
    // step.
    guide->setRunning(true);
    ASSERT_EQ(guide->shopListener(), shop_);
    const struct {
        const char* tab;
        int32_t category;
        const char* building;
        bool reported;
    } rows[] = {
        {"buildingDecorations", ShopState::ITEM_BUILDING_DECORATIONS, "Statue", false},
        {"buildingRes", ShopState::ITEM_BUILDING_RES, "Mine", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tab);
        // The tutorial waits for exactly the tab that is tapped, in both rows. If the decorations
        // tab did report, its statue would be taken on as the guided building.
        guide->shopCategory = row.category;
        guide->targetType = static_cast<int32_t>(key(row.building));
        // Starts on a third page, so that either tap really changes the page.
        open(ShopState::ITEM_BUILDING_DEFENSES);
        tap(find("btnSet")->getChildWidgetByName(row.tab));
        EXPECT_EQ(shop_->itemType(), row.category) << "the tab shows its page";
        EXPECT_EQ(shop_->guidedBuilding(), row.reported ? key(row.building) : 0u);
        shop_->closeState(STATE_ACTION_NONE);
    }
}

// A page with nothing on it says so; a page with entries does not.
TEST_F(ShopWithoutDecorationsTest, AnEmptyPageSaysItIsEmpty) {
    open(ShopState::ITEM_BUILDING_DEFENSES);
    wren::ui::Widget* tip = find("emptyTab");
    ASSERT_NE(tip, nullptr);
    // The page with defences has entries, so the tip stays as hidden as the layout has it.
    EXPECT_FALSE(tip->isVisible());
    tap(find("btnSet")->getChildWidgetByName("buildingDecorations"));
    // Confirms that the changed table took effect, before the tip is judged by it.
    EXPECT_TRUE(shop_->buildingList(ShopState::ITEM_BUILDING_DECORATIONS).empty());
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(text(tip), "TID_SHOP_EMPTY_TAB");
    // The army page holds the camp, so the tip must go away again.
    tap(find("btnSet")->getChildWidgetByName("buildingArmy"));
    EXPECT_FALSE(tip->isVisible());
}

// The energy page centres the energy offer, counting only the offers shown before it.
TEST_F(ShopTest, TheEnergyPageCentresTheEnergyOffer) {
    const struct {
        const char* what;
        int64_t crystal;
        size_t energy;  // among the shown offers
    } rows[] = {
        {"the 10 % crystal offer hidden", 950, 2},
        {"every offer shown", 0, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // At 950 of 1000 the 10 % offer is hidden, which leaves one crystal offer and the
        // magicspring one before the energy, so its index is 2. With an empty store both crystal
        // offers show and it is 3.
        store("crystal", row.crystal, 1000);
        open(ShopState::ITEM_ENERGY);
        // Fatal, because the next line reads the entry at this index.
        ASSERT_GT(shop_->shownResourceCount(), row.energy);
        EXPECT_EQ(shop_->shownResource(row.energy)->type, key("Energy"));
        stepSeconds(2.0);
        // The cell nearest the middle of the window once the carousel has come to rest.
        ssize_t middle = -1;
        // Larger than any distance on the screen, so the first cell found replaces it.
        float nearest = 1e9f;
        for (ssize_t i = 0; i < static_cast<ssize_t>(shop_->shownResourceCount()); ++i) {
            wren::ui::Widget* c = cell(i);
            // Offers far from the middle may have no cell at the moment.
            if (!c) continue;
            // The horizontal middle of the card, in the same coordinates as the middle of the
            // frame.
            const float x = c->convertToWorldSpace(wren::Vec2(c->getContentSize().width / 2, 0)).x;
            if (std::fabs(x - kFrameWidth / 2.0f) < nearest) {
                nearest = std::fabs(x - kFrameWidth / 2.0f);
                middle = i;
            }
        }
        EXPECT_EQ(middle, static_cast<ssize_t>(row.energy)) << nearest;
        // The list of shown offers depends on the store, so the next row needs a fresh opening.
        shop_->closeState(STATE_ACTION_NONE);
    }
}

// ---- the goods pages -------------------------------------------------------------------

TEST_F(ShopTest, ResourceOffersShowAndSellWhatFits) {
    store("crystal", 950, 1000);
    store("magicspring", 3000, 3000);
    // Four gems are one fewer than the crystal offer costs: 50 units at ten per gem make 5.
    store("Diamond", 4, 0);
    open(ShopState::ITEM_RESOURCE);
    // 10 % of crystal is hidden; 100 % sells 50; magic water at 50 % is full.
    ASSERT_EQ(shop_->shownResourceCount(), 3u);
    wren::ui::Widget* crystal = cell(0);
    EXPECT_EQ(text(in(crystal, "content")), "TID_CONTENT 50");
    EXPECT_EQ(text(in(crystal, "num_gems")), "5");
    EXPECT_EQ(in(crystal, "num_gems")->getColor(), wren::Color3B(255, 0, 0)) << "4 gems are too few";
    calls();
    touchCell(0);
    // The touch passes type, amount and price on to the scripts even though the gems do not
    // suffice, so that decision lies with them.
    EXPECT_THAT(calls(), Contains("Buy.buyRes(" + std::to_string(key("crystal")) + ", 50, 5)"));
    wren::ui::Widget* water = cell(1);
    EXPECT_TRUE(greyed(water));
    EXPECT_TRUE(in(water, "tips")->isVisible());
    EXPECT_EQ(text(in(water, "tips")), "TID_STORE_LACK");
    // The store is full at 3000 of 3000, so the card is grey and the touch must not reach the
    // scripts.
    touchCell(1);
    EXPECT_THAT(calls(), Not(Contains(HasSubstr("Buy.buyRes")))) << "a full store ignores touches";
}

// The scripts say how many purchases are left. At 0 the card is grey and a touch gives a tip. At
// -1 the line about it is hidden, but buying works. One and two have texts of their own, and from
// three on the number is written out.
TEST_F(ShopTest, EnergyTellsHowOftenItCanStillBeBought) {
    answer("Energy.getEveryMax", "30");
    answer("Energy.caclGemNum", "12");
    struct Row {
        int32_t buyTimes;
        const char* tips;  // null: hidden
        bool grey;
        // A value that begins with "tip " is compared with the last tip, anything else with the
        // recorded calls.
        const char* touch;  // a call, or a tip
    } rows[] = {
        {0, "TID_VIP_MORE_STRENGTH", true, "tip TID_BUY_STRENGTH"},
        {-1, nullptr, false, "Buy.BuyPow(12, 30)"},
        {1, "TID_BUY_ENERGY_ONCE", false, "Buy.BuyPow(12, 30)"},
        {2, "TID_BUY_ENERGY_TWICE", false, "Buy.BuyPow(12, 30)"},
        {3, "TID_BUY_MORE_STRENGTH 3", false, "Buy.BuyPow(12, 30)"},
    };
    for (const Row& r : rows) {
        // Set before the page is opened, since the cell is filled from this answer.
        answer("Energy.caclCanBuyTimes", std::to_string(r.buyTimes));
        open(ShopState::ITEM_ENERGY);
        ShopState::item_resource* energy = nullptr;
        ssize_t index = 0;
        for (size_t i = 0; i < shop_->shownResourceCount(); ++i) {
            // Searches by type, because the index depends on how many offers before it are hidden.
            if (shop_->shownResource(i)->type == key("Energy")) {
                energy = shop_->shownResource(i);
                index = static_cast<ssize_t>(i);
            }
        }
        ASSERT_NE(energy, nullptr);
        wren::ui::Widget* c = cell(index);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(text(in(c, "content")), "TID_ENERGY_CONTENT 30") << r.buyTimes;
        EXPECT_EQ(in(c, "tips")->isVisible(), r.tips != nullptr) << r.buyTimes;
        if (r.tips) {
            EXPECT_EQ(text(in(c, "tips")), r.tips) << r.buyTimes;
        }
        EXPECT_EQ(greyed(c), r.grey) << r.buyTimes;
        calls();
        touchCell(index);
        // rfind() with position 0 tests for the beginning of the string, and substr(4) then drops
        // the four characters of "tip ".
        if (std::string(r.touch).rfind("tip ", 0) == 0) {
            ASSERT_FALSE(tipLines().empty());
            EXPECT_EQ(tipLines().back().text, std::string(r.touch).substr(4)) << r.buyTimes;
        } else {
            EXPECT_THAT(calls(), Contains(r.touch)) << r.buyTimes;
        }
        shop_->closeState(STATE_ACTION_NONE);
    }
}

TEST_F(ShopTest, AShieldInCooldownIsGreyUntilTheCooldownEnds) {
    // Only the first shield cools down. The function reads the global COOLDOWN at each call, so
    // the test can end the cooldown later by changing that one value.
    answer("Buy.getShiledCD", "function(i, cd) if i == 1 then return COOLDOWN end return 0 end");
    runLua("COOLDOWN = 3600");
    open(ShopState::ITEM_SHIELD);
    EXPECT_THAT(calls(), Contains("Buy.initShiledCD()"));
    wren::ui::Widget* first = cell(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(in(first, "reBuy")->isVisible());
    // The label carries more than this text, so only the part is compared.
    EXPECT_THAT(text(in(first, "reBuy")), HasSubstr("TID_REBUY"));
    EXPECT_TRUE(greyed(first));
    touchCell(0);
    EXPECT_THAT(calls(), Not(Contains(HasSubstr("Buy.buyShiled"))));
    // Its information face hides the cooldown.
    touchCell(0, in(first, "info_button"));
    stepSeconds(0.5);
    EXPECT_FALSE(in(first, "reBuy")->isVisible());
    // Turned back, the card must show the cooldown again, since it has not ended.
    touchCell(0);
    stepSeconds(0.5);
    EXPECT_TRUE(in(first, "reBuy")->isVisible());
    // The cooldown ran out: the scripts' answer brings the normal look back.
    runLua("COOLDOWN = 0");
    // Changing the value alone does not refresh the page. The event tells the shop to ask again,
    // and drainEvents() delivers it.
    ASSERT_TRUE(post(ShopState::kShieldCooldownsEvent));
    drainEvents();
    EXPECT_FALSE(in(cell(0), "reBuy")->isVisible());
    EXPECT_FALSE(greyed(cell(0)));
    calls();
    // The second shield has no cooldown, so the touch sends its id, its price and its name from
    // the catalogue.
    touchCell(1);
    EXPECT_THAT(calls(), Contains("Buy.buyShiled(2, 150, \"TID_SHIELD2\")"));
}

TEST_F(ShopTest, GemPacksShowTheirPrices) {
    open(ShopState::ITEM_GEMS);
    ASSERT_NE(cell(0), nullptr);
    EXPECT_EQ(text(in(cell(0), "Label_cost")), "9.99");
    EXPECT_EQ(text(in(cell(0), "num_gems")), "500");
    // The catalogue has 19.5 for the second pack, and prices are always written with two decimals.
    EXPECT_EQ(text(in(cell(1), "Label_cost")), "19.50");
    // Hidden in the layout, so the shop has switched it on; this pack has a price icon in the
    // catalogue.
    EXPECT_TRUE(in(cell(0), "Image_money")->isVisible());
}

}  // namespace
}  // namespace shoptest
