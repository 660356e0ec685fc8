/*
 * Prepares the world map's tests in two stages: WorldMapTest readies everything but leaves the map
 * closed, and OpenMapTest goes on to open it. Layout rows go from mapLayout through writeMapLayout
 * into the screen BigMap.ejson, texts reach the home fixture through the screenTexts override, and
 * mapScriptPaths names the script functions that SetUp records. Order matters: the home fixture
 * comes up first, then layout and recording, then the entry, and on the way down the map is closed
 * before the home fixture goes. Sizes and colours are shared constants, so a test can compare
 * against the values the layout was built from.
 */
#pragma once

// What the world map's tests share: the home fixture (a small world, the home screen,
// the battle log, message box and curtain) with the world map's layout written from a
// name table, its texts, and every script function it calls recorded. The town
// dialog's frames are 300 x 200 and centred on the dialog's point; its arrow is 40
// wide; the tower cell is 100 x 80 and the tower table 400 wide with a 300-wide
// background.

#include <algorithm>
#include <string>
#include <vector>

#include "src/state/shell/WaittingState.h"
#include "src/state/worldmap/BigMapState.h"
#include "tests/src/state/home/HomeScreenFixture.h"

namespace worldmaptest {

using skyfort::test::FixtureLayout;
using skyfort::test::Rgb;
using Kind = skyfort::test::FixtureWidget::Kind;

// The two dialog frames, the arrow, the tower table and its cells each have a colour of their own,
// so a pixel can tell which of them lies at a point. kButton, kHud and kWhite are shared by many
// rows and say far less: kButton also fills playerHead, which is an image.
struct MapColours {
    static constexpr Rgb kHud{30, 40, 60};
    static constexpr Rgb kButton{70, 130, 200};
    static constexpr Rgb kEnemyFrame{200, 60, 40};
    static constexpr Rgb kOwnFrame{40, 180, 60};
    static constexpr Rgb kArrow{240, 220, 30};
    static constexpr Rgb kTable{90, 60, 30};
    static constexpr Rgb kCell{150, 110, 50};
    static constexpr Rgb kWhite{255, 255, 255};
};

// The rows below take these sizes by name, so a changed size reaches the built widget and a test's
// expectation together. Offsets in the dialog rows are plain numbers and do not follow: the 300 x
// 200 frame reaches 150 to each side and 100 up and down, and the title at 80 relies on that.
inline constexpr float kFrameW = 300.0f;
inline constexpr float kFrameH = 200.0f;
inline constexpr float kArrowW = 40.0f;
inline constexpr float kCellW = 100.0f;
inline constexpr float kCellH = 80.0f;
inline constexpr float kTableW = 400.0f;
inline constexpr float kTableBackW = 300.0f;
inline constexpr float kEnergyW = 160.0f;
inline constexpr float kEnergyH = 120.0f;

// With `fixedLines` the first line's caption and values are panels of widths 100, 40
// and 30, so that the layout pass can be read in numbers.
inline FixtureLayout mapLayout(bool fixedLines = false) {
    using C = MapColours;
    const Rgb t = C::kWhite;
    // Each row gives name, kind, parent, position, size and colour, then optional values.
    // Positions count from the parent: the label at 50, 25 is the middle of the 100 x 50
    // BtnBackTown. Names repeat under different parents ("name", "num", "label"), so a row is
    // identified by name and parent together. A label declared with "-" reads "-" until something
    // writes to it.
    FixtureLayout rows = {
        {"bg_black", Kind::Panel, "", 0, 0, 10, 10, {0, 0, 0}},
        {"BtnBackTown", Kind::Button, "", 60, 480, 100, 50, C::kButton},
        {"name", Kind::Label, "BtnBackTown", 50, 25, 0, 0, t, "-"},
        {"playerInfo", Kind::Panel, "", 0, 560, 300, 80, C::kHud},
        {"playerHead", Kind::Image, "playerInfo", 40, 40, 60, 60, C::kButton, "", true, 0.5f, 0.5f, true},
        {"level", Kind::Label, "playerInfo", 150, 60, 0, 0, t, "-"},
        {"PlayerName", Kind::Label, "playerInfo", 150, 30, 0, 0, t, "-"},
        {"ExpLoadingbar", Kind::Bar, "", 150, 550, 200, 10, t},
        {"playerRes", Kind::Panel, "", 800, 560, 336, 80, C::kHud},
        {"me_crystal", Kind::Label, "playerRes", 60, 60, 0, 0, t, "-"},
        {"LoadingBar_me_crystal", Kind::Bar, "playerRes", 60, 40, 100, 10, t},
        {"bgicon_me_crystal", Kind::Image, "playerRes", 10, 60, 20, 20, t},
        {"me_magicspring", Kind::Label, "playerRes", 200, 60, 0, 0, t, "-"},
        {"LoadingBar_me_magicspring", Kind::Bar, "playerRes", 200, 40, 100, 10, t},
        {"bgicon_me_magicspring", Kind::Image, "playerRes", 150, 60, 20, 20, t},
        {"gems_num", Kind::Label, "playerRes", 300, 60, 0, 0, t, "-"},
        {"ring_num", Kind::Label, "playerRes", 300, 20, 0, 0, t, "-"},
        {"Button_addGems", Kind::Button, "", 1100, 520, 40, 40, C::kButton},
        {"add", Kind::Button, "", 1100, 470, 40, 40, C::kButton},
        {"energy", Kind::Panel, "", 400, 580, 200, 40, C::kHud},
        {"name", Kind::Label, "energy", 100, 20, 0, 0, t, "-"},
        {"btn_Enery", Kind::Button, "", 700, 580, kEnergyW, kEnergyH, C::kButton},
        {"name", Kind::Label, "btn_Enery", 80, 10, 0, 0, t, "-"},
        {"mailButton", Kind::Button, "", 60, 60, 80, 60, C::kButton},
        {"name", Kind::Label, "mailButton", 40, 10, 0, 0, t, "-"},
        {"bg_new_mail", Kind::Image, "", 90, 90, 20, 20, {220, 40, 40}},
        {"new_num", Kind::Label, "bg_new_mail", 10, 10, 0, 0, t, "0", false},
        {"vipbtn", Kind::Button, "", 160, 60, 80, 60, C::kButton},
        {"name", Kind::Label, "vipbtn", 40, 10, 0, 0, t, "-"},
        {"BtnOnLine", Kind::Button, "", 1060, 60, 100, 80, C::kButton},
        {"label", Kind::Label, "BtnOnLine", 50, 10, 0, 0, t, "-"},
        {"BtnOnSingle", Kind::Button, "", 940, 60, 100, 80, C::kButton},
        {"label", Kind::Label, "BtnOnSingle", 50, 10, 0, 0, t, "-"},
        {"Button_DailyTask", Kind::Button, "", 260, 60, 80, 60, C::kButton},
        {"bg_new", Kind::Image, "Button_DailyTask", 70, 50, 20, 20, {220, 40, 40}},
        {"new_num", Kind::Label, "bg_new", 10, 10, 0, 0, t, "0"},
        {"ResoureInfoPanl", Kind::Panel, "", 0, 200, 160, 200, C::kHud},
        {"bigTown", Kind::Panel, "ResoureInfoPanl", 0, 150, 160, 40, C::kHud},
        {"num", Kind::Label, "bigTown", 80, 20, 0, 0, t, "-"},
        {"smallTown", Kind::Panel, "ResoureInfoPanl", 0, 100, 160, 40, C::kHud},
        {"num", Kind::Label, "smallTown", 80, 20, 0, 0, t, "-"},
        {"crystalTown", Kind::Panel, "ResoureInfoPanl", 0, 50, 160, 40, C::kHud},
        {"num", Kind::Label, "crystalTown", 60, 20, 0, 0, t, "-"},
        {"hour", Kind::Label, "crystalTown", 120, 20, 0, 0, t, "-"},
        {"springTown", Kind::Panel, "ResoureInfoPanl", 0, 0, 160, 40, C::kHud},
        {"num", Kind::Label, "springTown", 60, 20, 0, 0, t, "-"},
        {"hour", Kind::Label, "springTown", 120, 20, 0, 0, t, "-"},
        {"track_info", Kind::Panel, "", 500, 300, 200, 100, C::kHud},
    };
    // The eight labels share one point, the middle of the 200 x 100 track_info panel, so a test
    // can tell them apart by name and text but not by position.
    for (const char* name : {"label_res", "value_res", "name_start", "name_end", "value_rime", "label_start",
                             "label_end", "label_time"}) {
        rows.push_back({name, Kind::Label, "track_info", 100, 50, 0, 0, t, "-"});
    }
    // TipDialog and panel have no size and no offset, so the numbers below count from the dialog's
    // own point, negative to the left and downwards. Some widgets share a place on purpose of the
    // table: BgDialog with BgDialog1, BtnEnter with Attack, Change with Unlock. Which of a pair is
    // showing has to be read from its visibility or, for the frames, its colour. Buttons 80 wide
    // at -80, 0 and 80 touch without overlapping.
    const FixtureLayout dialog = {
        {"TipDialog", Kind::Panel, "", 0, 0, 0, 0, {0, 0, 0}},
        {"panel", Kind::Panel, "TipDialog", 0, 0, 0, 0, {0, 0, 0}},
        {"BgDialog", Kind::Image, "panel", 0, 0, kFrameW, kFrameH, C::kEnemyFrame},
        {"BgDialog1", Kind::Image, "panel", 0, 0, kFrameW, kFrameH, C::kOwnFrame},
        {"black", Kind::Panel, "BgDialog", 0, 0, 10, 10, {0, 0, 0}, "", true, 0.5f, 0.5f, true},
        {"black", Kind::Panel, "BgDialog1", 0, 0, 10, 10, {0, 0, 0}, "", true, 0.5f, 0.5f, true},
        {"arrow", Kind::Image, "TipDialog", 0, 10, kArrowW, 20, C::kArrow},
        {"title", Kind::Label, "panel", 0, 80, 0, 0, t, "-"},
        {"say1", Kind::Label, "panel", 0, 50, 0, 0, t, "-"},
        {"Content2", Kind::Label, "panel", -100, 20, 0, 0, t, "-"},
        {"say2", Kind::Label, "panel", 0, 20, 0, 0, t, "-"},
        {"Content3", Kind::Label, "panel", -100, -10, 0, 0, t, "-"},
        {"say3", Kind::Label, "panel", 0, -10, 0, 0, t, "-"},
        {"Content4", Kind::Label, "panel", 0, -40, 0, 0, t, "-"},
        {"Content_fix", Kind::Label, "panel", 0, -40, 0, 0, t, "-"},
        {"img_crystal", Kind::Image, "panel", -20, 20, 20, 20, t},
        {"img_spring", Kind::Image, "panel", -20, -10, 20, 20, t},
        {"BtnEnter", Kind::Button, "panel", -80, -80, 80, 30, C::kButton},
        {"Attack", Kind::Button, "panel", -80, -80, 80, 30, C::kButton},
        {"cast", Kind::Label, "Attack", 40, -10, 0, 0, t, "-"},
        {"Change", Kind::Button, "panel", 0, -80, 80, 30, C::kButton},
        {"cast", Kind::Label, "Change", 40, -10, 0, 0, t, "-"},
        {"Watch", Kind::Button, "panel", 80, -80, 80, 30, C::kButton},
        {"Unlock", Kind::Button, "panel", 0, -80, 80, 30, C::kButton},
        {"bg_crystal", Kind::Image, "panel", 20, -95, 10, 10, t},
        {"kuohao1", Kind::Image, "panel", 10, -95, 4, 10, t},
        {"kuohao2", Kind::Image, "panel", 30, -95, 4, 10, t},
    };
    // The dialog rows have to be in before the branch below, which looks for the "say1" row among
    // them; without that row the search would give end(), which must not be erased.
    rows.insert(rows.end(), dialog.begin(), dialog.end());
    if (fixedLines) {
        // A panel has the width its row gives, while a label row gives 0 and leaves the width to
        // text and font. Here caption, value and extra value measure 100, 40 and 30, together 170
        // of the frame's 300. The names are those of the labels in the other branch, so code that
        // looks them up by name finds them either way.
        rows.push_back({"Content1", Kind::Panel, "panel", 10, 50, 100, 20, C::kHud});
        rows.push_back({"say1_EX", Kind::Panel, "panel", 0, 50, 30, 20, C::kHud});
        // The value's width comes from a panel too: the label of the table above gives way.
        rows.erase(std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.name == "say1"; }));
        rows.push_back({"say1", Kind::Panel, "panel", 0, 50, 40, 20, C::kHud});
    } else {
        rows.push_back({"Content1", Kind::Label, "panel", -100, 50, 0, 0, t, "-"});
        rows.push_back({"say1_EX", Kind::Label, "panel", 0, 50, 0, 0, t, "-"});
    }
    // The table is 400 wide and its background 300, so a position worked out from the wrong one of
    // the two is visibly off: half of one is 200, half of the other 150. The cell's unequal sides,
    // 100 and 80, show up swapped axes in the same way.
    const FixtureLayout towers = {
        {"controlButtonWindow", Kind::Panel, "", 400, 300, 200, 60, C::kHud},
        {"cancel", Kind::Button, "controlButtonWindow", 40, 30, 60, 40, {200, 40, 40}},
        {"sure", Kind::Button, "controlButtonWindow", 160, 30, 60, 40, {40, 200, 40}},
        {"DefendTableView", Kind::Panel, "", 1036, 100, kTableW, 300, C::kTable, "", true, 0.5f, 0.5f, true},
        {"title", Kind::Label, "DefendTableView", 200, 280, 0, 0, t, "-"},
        {"bg_panel_9grid", Kind::Panel, "DefendTableView", 0, 0, kTableBackW, 300, C::kTable},
        {"listView", Kind::List, "DefendTableView", 10, 10, 380, 260, C::kTable},
        {"tablePanel", Kind::Panel, "", 0, 0, 360, 260, C::kTable, "", false},
        {"marker", Kind::Panel, "tablePanel", 0, 0, 10, 10, C::kTable},
        {"ReadyTowerTableSize", Kind::Panel, "", 0, 0, 10, 10, C::kTable},
        {"templeteReadyItem", Kind::Panel, "", 0, 0, kCellW, kCellH, C::kCell},
        {"type", Kind::Image, "templeteReadyItem", 50, 50, 40, 40, t},
        {"Num", Kind::Label, "templeteReadyItem", 80, 70, 0, 0, t, "-"},
        {"level", Kind::Label, "templeteReadyItem", 10, 70, 0, 0, t, "-"},
        {"resIcon", Kind::Image, "templeteReadyItem", 20, 10, 16, 16, t},
        {"resNum", Kind::Label, "templeteReadyItem", 60, 10, 0, 0, t, "-"},
    };
    rows.insert(rows.end(), towers.begin(), towers.end());
    return rows;
}

inline skyfort::test::LanguageTexts mapTexts() {
    // The home screen's texts stay in the list because the map is entered from home, and the home
    // fixture gets its texts from this one list.
    skyfort::test::LanguageTexts texts = hometest::homeScreenTexts();
    const skyfort::test::LanguageTexts more = skyfort::test::identityTexts({
        {"TID_FIGHT"}, {"TID_BE_ATTACKING"}, {"TID_CITY_ATTACKING"}, {"TID_EXPLORE"}, {"TID_DETERMINE_SPEND", "%d"},
        {"TID_IMPROVE_RESOURCE_PRODUCTION"}, {"TID_TOWER_NUMBER"}, {"TID_ENEMY_TOWER_NUMBER"},
        {"TID_BIG_TOWN_CONTENT4"}, {"TID_CAN_PLUNDER_RESOURCE"}, {"TID_CAPTURING_VILLAGE_TOWER"},
        {"TID_SMALL_TOWN_SAY1", "%s"}, {"TID_SMALL_TOWN_SAY2", "%s"}, {"TID_CRYSTAL_PRODUCTION"},
        {"TID_MAGIC_SPRING_PRODUCTION"}, {"TID_HAVE_HOARDED_RESOURCES"}, {"TID_RES_TOWN_SAY1", "%s"},
        {"TID_RES_TOWN_SAY2", "%s"}, {"TID_VILLAGE"}, {"TID_WHOS_VILLAGE", "%s"}, {"TID_PROMPT_CRYSTAL"},
        {"TID_PROMPT_MAGICSPRING"}, {"TID_WHOS_CRYSTAL", "%s"}, {"TID_WHOS_ENCHANTED_WATER", "%s"},
        {"TID_BIG_CITY_7"}, {"TID_BIG_CITY_7_ORC"}, {"TID_BIG_CITY_13"}, {"TID_BIG_CITY_13_ORC"},
        {"TID_BIG_CITY_1"}, {"TID_BIG_CITY_1_ORC"}, {"TID_GO_HOME"}, {"TID_CAMPAIGN"}, {"TID_PLUNDER"},
        {"TID_ENTER"}, {"TID_ATTACK_SINGLEBATTLE"}, {"TID_CHANGE_OPPONENT"}, {"TID_SCOUT"}, {"TID_TRACK_BEGIN"},
        {"TID_TRACK_END"}, {"TID_TRACK_TIME"}, {"TID_TRACK_CRYSTAL"}, {"TID_TRACK_SPRING"},
        {"TID_USER_IS_SHILEDING"}, {"TID_PROMPT_SEARCH_SORRY"}, {"TID_LAY_TOWER"}, {"TID_LAY_TOWER_FAIL"},
    });
    texts.insert(texts.end(), more.begin(), more.end());
    // Added as a plain pair of id and text: the format is the whole text, so the values 3 and 10
    // read "3/10".
    texts.emplace_back("TID_STRENGTH_LOOK", "%d/%d");
    return texts;
}

// Every script function the world map calls.
inline const std::vector<const char*>& mapScriptPaths() {
    // Built once, on the first call, and handed out by reference. SetUp records exactly these
    // paths, so a script function the map newly calls has to be added here before a test can count
    // on seeing it.
    static const std::vector<const char*> paths = {
        "BigMapMgr.setVisitor", "BigMapMgr.visiterResoureInfo", "BigMapMgr.removeBigMapNode",
        "BigMapMgr.loadTownMapData", "BigMapMgr.changeEnemy", "BigMapMgr.unLockArea", "BigMapMgr.onReceiveGoHome",
        "BigMapMgr.getCurClickNode", "BigMapMgr.getUnLockAreaCost", "BigMapMgr.getResourceNum",
        "BigMapMgr.getTownResBuf", "BigMapMgr.getTowerNumInTown", "BigMapMgr.getSmallTownRes",
        "BigMapMgr.getAreaBigCityisMe", "BigMapMgr.getChangeEnemyCostGems", "BigMapMgr.getLayedTowerNum",
        "BigMapMgr.calcCanLayTowerNum", "BigMapMgr.init", "BigMapMgr.initTownHallLevel",
        "BigMapMgr.getAndInitMapSceneData", "BigMapMgr.onClick", "BigMapActionManager.setScreenSize",
        "Trophies.canAttack", "Trophies.refreshList", "BattleSearch.searchTroopCheck", "Energy.message",
        "Energy.getEveryMax", "Energy.getEveryCost", "UserManage.getUserPow", "TroopMgr.visitDefenseTower",
    };
    return paths;
}

// Leaves the map closed, for tests that must arrange script answers, data or another layout before
// the entry. The entry itself is left to enterMap.
class WorldMapTest : public hometest::HomeScreenTest {
public:
    void SetUp() override {
        HomeScreenTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before going on without a working home screen.
        if (IsSkipped() || HasFatalFailure()) return;
        writeMapLayout(false);
        for (const char* path : mapScriptPaths()) record({path});
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a SetUp that was skipped or failed, so there may be
        // no app. The map is looked up afresh instead of remembered, since a test may have closed
        // it or never opened it; closing it a second time is avoided by the isActive check.
        if (app_) {
            if (BigMapState* map = BigMapState::find(); map && map->isActive()) map->closeState(STATE_ACTION_NONE);
            if (WaittingState* overlay = WaittingState::instance()) overlay->hide();
        }
        HomeScreenTest::TearDown();
    }
    skyfort::test::LanguageTexts screenTexts() const override { return mapTexts(); }

    // SetUp writes the label form. A test that wants the fixed widths calls this with true before
    // enterMap, and so builds on WorldMapTest: in OpenMapTest the map is already open when the
    // test body starts.
    void writeMapLayout(bool fixedLines) { writeScreen("BigMap.ejson", mapLayout(fixedLines), {0, 0, 0}, false); }

    // Through the home controller, as the home screen's button leads there.
    BigMapState* enterMap() {
        GameController::instance().enterBigMap();
        BigMapState* map = BigMapState::find();
        // An ASSERT cannot stand in a function that returns a value, so a failed entry is only
        // reported and the pointer, possibly null, still goes back. The caller has to check it, as
        // OpenMapTest does.
        EXPECT_TRUE(map && map->isActive());
        return map;
    }
    // Searches by name alone, so it suits names that occur once in the layout. For a repeated one
    // such as "name", "num" or "cast", start from its parent instead.
    wren::ui::Widget* w(const char* name) const { return find(BigMapState::find(), name); }
};

// The same with the map entered and its entry's calls taken.
class OpenMapTest : public WorldMapTest {
public:
    void SetUp() override {
        WorldMapTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        map_ = enterMap();
        // A fatal failure in SetUp keeps the test body from running, so the tests themselves can
        // use map_ without checking it.
        ASSERT_NE(map_, nullptr);
        // The result is dropped: this takes the calls made by the entry, so that a test's own
        // scriptCalls starts with what the test did.
        scriptCalls();
    }
    // Not owned, and not used by TearDown, which finds the map for itself.
    BigMapState* map_ = nullptr;
};

}  // namespace worldmaptest
