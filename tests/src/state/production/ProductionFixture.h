/*
 * Sets up a home from small known tables and layouts and lets a test open a production window
 * through the bar. The tables, texts and layout rows are plain data, which ProductionTest hands
 * over through buildingsCsv, moreTexts and its overrides of the home fixture's methods. After
 * SetUp, openFromBar selects a building, binds one bar button to it and clicks that button. Names
 * tie the data together: a panel's name stands in both the button table and the layout, and a
 * unit's name in both the buildings table and a unit table, so a rename has to reach both.
 */
#pragma once

// What the production windows' tests share: the home fixture with a training building,
// troop records and the shared level table of the troops, the troop window's panel in
// the bar's layout (every widget it looks up, by its exact name), the bar's train
// button opening it, and the texts it shows as identity texts with their slots.

#include <string>
#include <vector>

#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/game/controller/operations/ContrllUnitSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "tests/support/WindowScreens.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace productiontest {

using hometest::bar;
using hometest::controller;
using hometest::key;

// The training building (queue capacity 20 at every level) and five troops: Archers
// open at building level 3, BountyHunter names no level, Oracle heals. Attack speeds
// in milliseconds, as the battle reads them.
inline const char* const kProductionBuildings =
    "Name,Class,Size,MaxLevel,BuildingCost,BuildingResouce,ProducePerHour,NameTID,HousingSpace,"
    "ConditionBuildingLevel,BuildingTime,HitPoint,Damage,AttackSpeed,Speed,TheTypeOfAttack,CastleBuildingCost,LaboratoryLevel\n"
    "String,String,Vector2F,int,int,String,int,String,int,int,int,int,Float,int,Float,int,int,int\n"
    "TownHall,TownHall,4x4,3,0,crystal,,TID_TOWN_HALL,,,,1000,,,,\n"
    ",,,,500,,,,,,,1100,,,,\n"
    "Moat,Defenses,1x1,3,40,crystal,,,,,,,,,,\n"
    "Wall,Barrier,1x1,3,10,crystal,,,,,,,,,,\n"
    "PracticeField,Army,3x3,4,100,crystal,20,TID_PRACTICE_FIELD,,,,300,,,,\n"
    ",,,,200,,20,,,,,400,,,,\n"
    ",,,,300,,20,,,,,500,,,,\n"
    ",,,,400,,20,,,,,600,,,,\n"
    "Infantry,Soldier,1x1,3,25,crystal,,TID_INFANTRY,1,1,100,100,10,1000,1.5,0\n"
    ",,,,30,,,,,,,110,12,,,\n"
    "Archers,Soldier,1x1,3,50,crystal,,TID_ARCHERS,1,3,200,80,15,1000,2,1\n"
    "Oracle,Soldier,1x1,3,80,crystal,,TID_ORACLE,2,1,300,150,-40,1500,1,0\n"
    ",,,,90,,,,,,,160,,,,,,3\n"
    "BountyHunter,Soldier,1x1,3,90,crystal,,TID_HUNTER,3,,300,150,20,2000,1,2\n"
    "Griffin,Soldier,1x1,5,100,crystal,,TID_GRIFFIN,4,1,400,300,30,2000,3,3\n"
    "Laboratory,Army,3x3,4,100,crystal,,TID_LABORATORY,,,,300,,,,\n"
    ",,,,200,,,,,,,400,,,,\n"
    ",,,,300,,,,,,,500,,,,\n"
    "LightPillar,Spell,1x1,3,10,crystal,,TID_LIGHT,,1,,,,,,\n"
    "MagicMissile,Spell,1x1,3,10,crystal,,TID_MISSILE,,1,,,,,,\n"
    "ForGod,Spell,1x1,3,10,crystal,,TID_GOD,,2,,,,,,\n"
    ",,,,15,,,,,,,,,,,\n"
    "SorcererPlatform,Spell,1x1,3,10,crystal,,TID_PLATFORM,,3,,,,,,\n"
    "FireBallSpell,Spell,1x1,3,10,crystal,,TID_FIRE,,3,,,,,,\n"
    "DefenseFacility,Army,3x3,4,100,crystal,5,TID_DEFENSE_FACILITY,,,,300,,,,\n"
    ",,,,200,,5,,,,,400,,,,\n"
    ",,,,300,,5,,,,,500,,,,\n"
    ",,,,400,,5,,,,,600,,,,\n"
    "Tower,Defenses,3x3,3,100,crystal,,TID_TOWER,,4,,400,,,,,700\n"
    "HeavyCrossbow,Defenses,3x3,3,100,crystal,,TID_CROSSBOW,,1,,400,,,,,800\n"
    "Catapult,Defenses,3x3,3,100,crystal,,TID_CATAPULT,,1,,400,,,,,900\n";
// Two levels of the towers' table: {Tower 1, HeavyCrossbow 2} and {Tower 1, Catapult 1}.
inline const char* const kTowerTable =
    "Name,Tower,HeavyCrossbow,Catapult\n"
    "String,int,int,int\n"
    "Towers,1,2,\n"
    ",1,,1\n";
// A panel's name is used twice, as the id in the button table's trigger and as the root row of the
// layout. One constant serves both places so that they cannot drift apart. The spell, laboratory
// and training names below work in the same way.
inline constexpr const char* kDefensePanel = "defensePanel";
// Spells filed under levels 0 to 3: five of them, the last two open at building
// level 3 and ForGod at 2.
inline const char* const kSpellTable =
    "Name,LightPillar,MagicMissile,ForGod,SorcererPlatform,FireBallSpell\n"
    "String,int,int,int,int,int\n"
    "Spells,1,,,,\n"
    ",,1,,,\n"
    ",,,1,,\n"
    ",,,,1,1\n";
inline constexpr const char* kSpellPanel = "spellPanel";
inline constexpr const char* kLabPanel = "labPanel";
// The troops' table lists every troop at level 0 and the infantry again at level 1.
inline const char* const kTroopTable =
    "Name,Infantry,Archers,Oracle,BountyHunter,Griffin\n"
    "String,int,int,int,int,int\n"
    "Troops,1,1,1,1,1\n"
    ",1,,,,\n";

inline constexpr const char* kTrainPanel = "trainPanel";

// The queue panel of a production window, with nine slots: the window keeps eight,
// the ninth must stay unused.
inline skyfort::test::FixtureLayout queueRows(const std::string& p) {
    using K = skyfort::test::FixtureWidget::Kind;
    using C = skyfort::test::WindowColours;
    const skyfort::test::Rgb t = C::kText;
    // Each row names its parent by a string, and in these layouts a parent's row stands before
    // those of its children. Only TrainingPanel hangs on the name passed in and the rest hang
    // below it, so the same rows serve the training, defence and spell windows.
    skyfort::test::FixtureLayout rows = {
        {"TrainingPanel", K::Panel, p, 530, 20, 260, 270, C::kBody},
        {"time", K::Label, "TrainingPanel", 130, 250, 0, 0, t, "-"},
        {"taskTime", K::Label, "TrainingPanel", 130, 230, 0, 0, t, "-", false},
        {"taskProgress", K::Bar, "TrainingPanel", 130, 210, 200, 10, C::kBar},
        {"train_title", K::Label, "TrainingPanel", 60, 190, 0, 0, t, "-"},
        {"timelable", K::Label, "TrainingPanel", 60, 250, 0, 0, t, "-", false},
        {"train_fastDone", K::Label, "TrainingPanel", 60, 20, 0, 0, t, "-", false},
        {"label_jianzao", K::Label, "TrainingPanel", 60, 170, 0, 0, t, "-"},
        {"train_num", K::Label, "TrainingPanel", 200, 190, 0, 0, t, "-"},
        {"arrows", K::Image, "TrainingPanel", 130, 150, 20, 20, C::kIcon, "", false},
        {"fastDone", K::Button, "TrainingPanel", 200, 30, 100, 50, C::kButton},
        {"cost", K::Label, "fastDone", 50, 25, 0, 0, t, "0"},
    };
    // Slots are numbered from 1 as their widgets are. They are 24 wide and 26 apart in one line:
    // task1 at x 25, task3 at 77 and task9 at 233, still inside the panel's width of 260. The
    // remainder by 9 changes nothing for these nine.
    for (int k = 1; k <= 9; ++k) {
        const std::string slot = "task" + std::to_string(k);
        rows.push_back({slot, K::Image, "TrainingPanel", 25.0f + 26.0f * float((k - 1) % 9), 110, 24, 24, C::kIcon,
                        "", false});
        // The button and the count have the same names in every slot, so a search for one of them
        // must start at the slot's own widget, as in looking for removeTask below task3.
        rows.push_back({"removeTask", K::Button, slot, 20, 20, 12, 12, C::kClose});
        rows.push_back({"num", K::Label, slot, 12, 0, 0, 0, t, "X0"});
    }
    return rows;
}

inline skyfort::test::FixtureLayout trainWindowRows() {
    using K = skyfort::test::FixtureWidget::Kind;
    using C = skyfort::test::WindowColours;
    const skyfort::test::Rgb t = C::kText;
    const std::string p = kTrainPanel;
    // The panel starts hidden and is shown when a building opens it. A unit's cell is described
    // once, under SoliderCell, with the unit's own widgets one step deeper under Solider_0. The
    // name num occurs below btn_vip and again below each queue slot, so a search from the panel
    // alone does not say which one is meant.
    skyfort::test::FixtureLayout rows = {
        {p, K::Panel, "", 168, 70, 800, 500, C::kPanel, "", false},
        {"TrainTroopWindow", K::Panel, p, 0, 0, 800, 500, C::kBody},
        {"exit_TrainTroop", K::Button, p, 750, 470, 100, 50, C::kClose, "", true, 0.5f, 0.5f, false, false, -1},
        {"BackButton", K::Button, p, 50, 470, 100, 50, C::kButton, "", false, 0.5f, 0.5f, false, false, -2},
        {"name", K::Label, p, 400, 470, 0, 0, t, "-"},
        {"ListView_info", K::List, p, 20, 300, 760, 150, C::kBody},
        {"SoliderCell", K::Panel, p, 0, 0, 100, 140, C::kCell},
        {"img_nor", K::Image, "SoliderCell", 50, 70, 100, 140, C::kCell},
        {"img_name", K::Image, "SoliderCell", 50, 10, 100, 20, C::kIcon, "", false},
        {"Solider_0", K::Image, "SoliderCell", 50, 70, 90, 130, C::kCell},
        {"Image_head", K::Image, "Solider_0", 45, 80, 60, 60, C::kIcon},
        {"soliderName", K::Label, "Solider_0", 45, 120, 0, 0, t, "-"},
        {"renkouIcon", K::Image, "Solider_0", 15, 40, 16, 16, C::kIcon},
        {"renkou", K::Label, "Solider_0", 35, 40, 0, 0, t, "-"},
        {"tip", K::Label, "Solider_0", 45, 60, 0, 0, t, "-", false},
        {"resNum", K::Label, "Solider_0", 60, 15, 0, 0, t, "-"},
        {"resIcon", K::Image, "Solider_0", 20, 15, 16, 16, C::kIcon},
        {"touchLayer", K::Panel, "SoliderCell", 0, 0, 100, 140, C::kCell, "", true, 0.5f, 0.5f, true},
        {"InfoPanel", K::Panel, p, 20, 20, 500, 270, C::kBody},
        {"Info", K::Panel, "InfoPanel", 0, 60, 300, 200, C::kBody},
        {"Pro", K::Panel, "InfoPanel", 0, 60, 300, 200, C::kBody},
        {"pianhao", K::Label, "Info", 200, 180, 0, 0, t, "-"},
        {"mubiao", K::Label, "Info", 200, 140, 0, 0, t, "-"},
        {"leixing", K::Label, "Info", 200, 100, 0, 0, t, "-"},
        {"shijian", K::Label, "Info", 200, 60, 0, 0, t, "-"},
        {"label_lv", K::Label, "Pro", 50, 190, 0, 0, t, "-"},
        {"label_name", K::Label, "Pro", 150, 190, 0, 0, t, "-"},
        {"label_gongjili", K::Label, "Pro", 50, 130, 0, 0, t, "-"},
        {"shengming", K::Label, "Pro", 200, 160, 0, 0, t, "-"},
        {"gongjili", K::Label, "Pro", 200, 130, 0, 0, t, "-"},
        {"gongsu", K::Label, "Pro", 200, 100, 0, 0, t, "-"},
        {"mofa", K::Label, "Pro", 200, 70, 0, 0, t, "-"},
        {"fangyu", K::Label, "Pro", 200, 40, 0, 0, t, "-"},
        {"yisu", K::Label, "Pro", 200, 10, 0, 0, t, "-"},
        {"label_info", K::Label, "InfoPanel", 50, 250, 0, 0, t, "-"},
        {"label_pro", K::Label, "InfoPanel", 150, 250, 0, 0, t, "-"},
        {"btn_xunlian", K::Button, "InfoPanel", 400, 40, 100, 50, C::kButton},
        {"lockInfo", K::Label, "InfoPanel", 400, 100, 0, 0, t, "-", false},
        {"btn_info", K::Button, "InfoPanel", 50, 30, 100, 50, C::kButton},
        {"btn_pro", K::Button, "InfoPanel", 160, 30, 100, 50, C::kButton},
        {"img_info", K::Image, "InfoPanel", 50, 240, 20, 20, C::kIcon},
        {"img_pro", K::Image, "InfoPanel", 160, 240, 20, 20, C::kIcon},
        {"vipBox", K::Panel, "InfoPanel", 380, 180, 100, 80, C::kBody},
        {"btn_vip", K::Button, "vipBox", 50, 40, 100, 50, C::kButton},
        {"num", K::Label, "btn_vip", 50, 25, 0, 0, t, "-"},
    };
    for (const auto& row : queueRows(p)) rows.push_back(row);
    return rows;
}

// The defence facility's and the spell factory's panels have the same widgets.
inline skyfort::test::FixtureLayout unitTableWindowRows(const std::string& p, const char* body) {
    using K = skyfort::test::FixtureWidget::Kind;
    using C = skyfort::test::WindowColours;
    const skyfort::test::Rgb t = C::kText;
    // The two windows differ only in the names of the root panel and of the body below it.
    // Spell_type and level stand under both templeteSolider and templeteReadyItem, and num under
    // the ready item and every queue slot. That is why tests look for them inside one cell and not
    // in the whole panel.
    skyfort::test::FixtureLayout rows = {
        {p, K::Panel, "", 168, 70, 800, 500, C::kPanel, "", false},
        {body, K::Panel, p, 0, 0, 800, 500, C::kBody},
        {"exit_TrainTroop", K::Button, p, 750, 470, 100, 50, C::kClose, "", true, 0.5f, 0.5f, false, false, -1},
        {"BackButton", K::Button, p, 50, 470, 100, 50, C::kButton, "", false, 0.5f, 0.5f, false, false, -2},
        {"name", K::Label, p, 400, 470, 0, 0, t, "-"},
        {"prepared_spell", K::Label, p, 100, 280, 0, 0, t, "-"},
        {"hint", K::Panel, p, 300, 270, 200, 20, C::kBody},
        {"hinttext", K::Label, "hint", 100, 10, 0, 0, t, "-"},
        {"tempTableSize", K::Panel, p, 20, 300, 760, 150, C::kBody, "", false},
        {"templeteSolider", K::Image, p, 60, 60, 90, 120, C::kCell},
        {"Spell_type", K::Image, "templeteSolider", 45, 60, 60, 60, C::kIcon},
        {"infoCheck", K::Button, "templeteSolider", 75, 105, 30, 30, C::kButton},
        {"tip", K::Label, "templeteSolider", 45, 30, 0, 0, t, "-", false},
        {"bg_lv", K::Image, "templeteSolider", 15, 105, 20, 20, C::kIcon},
        {"level", K::Label, "templeteSolider", 15, 105, 0, 0, t, "-"},
        {"resNum", K::Label, "templeteSolider", 55, 10, 0, 0, t, "-"},
        {"resIcon", K::Image, "templeteSolider", 20, 10, 16, 16, C::kIcon},
        {"templeteReadyItem", K::Image, p, 40, 40, 60, 60, C::kCell},
        {"Spell_type", K::Image, "templeteReadyItem", 30, 30, 40, 40, C::kIcon},
        {"num", K::Label, "templeteReadyItem", 30, 5, 0, 0, t, "-"},
        {"level", K::Label, "templeteReadyItem", 10, 50, 0, 0, t, "-"},
        {"tempReadyTableSize", K::Panel, p, 20, 180, 500, 100, C::kBody},
    };
    for (const auto& row : queueRows(p)) rows.push_back(row);
    return rows;
}

// Without a tag of its own on fastDone, unlike the spell window's rows.
inline skyfort::test::FixtureLayout defenseWindowRows() { return unitTableWindowRows(kDefensePanel, "DefenseFactorWindow"); }

// The spell factory's finish-now button carries its tag in the layout: the spells'
// count line never changes it.
inline skyfort::test::FixtureLayout spellWindowRows() {
    // The shared rows come back by value, so the change below reaches the spell window alone.
    skyfort::test::FixtureLayout rows = unitTableWindowRows(kSpellPanel, "CreateSpellWindow");
    for (auto& row : rows) {
        // The whole name is compared, so train_fastDone keeps its tag. queueRows makes one
        // fastDone row, so exactly one row changes.
        if (row.name == "fastDone") row.tag = -11;
    }
    return rows;
}

inline skyfort::test::FixtureLayout labWindowRows() {
    using K = skyfort::test::FixtureWidget::Kind;
    using C = skyfort::test::WindowColours;
    const skyfort::test::Rgb t = C::kText;
    const std::string p = kLabPanel;
    // The laboratory researches one unit at a time, so it has a single timer block in place of the
    // slots of queueRows. UpgradeWindow starts hidden and the introduction label shown, and a
    // running research turns both round. The finish button's tag is written in its row here, with
    // the same -11 that the spell window gets afterwards.
    return {
        {p, K::Panel, "", 168, 70, 800, 500, C::kPanel, "", false},
        {"close", K::Button, p, 750, 470, 100, 50, C::kClose, "", true, 0.5f, 0.5f, false, false, -1},
        {"title", K::Label, p, 400, 470, 0, 0, t, "-"},
        {"Label_Loboratory_introduce", K::Label, p, 400, 100, 0, 0, t, "-"},
        {"UpgradeWindow", K::Panel, p, 20, 20, 760, 160, C::kBody, "", false},
        {"finishNow", K::Label, "UpgradeWindow", 600, 140, 0, 0, t, "-"},
        {"lableTimeTip", K::Label, "UpgradeWindow", 200, 140, 0, 0, t, "-"},
        {"fastDone", K::Button, "UpgradeWindow", 600, 60, 100, 50, C::kButton, "", true, 0.5f, 0.5f, false, false, -11},
        {"cost", K::Label, "fastDone", 50, 25, 0, 0, t, "0"},
        {"time", K::Label, "UpgradeWindow", 200, 100, 0, 0, t, "-"},
        {"timelable", K::Label, "UpgradeWindow", 200, 120, 0, 0, t, "-"},
        {"taskProgress", K::Bar, "UpgradeWindow", 200, 80, 200, 10, C::kBar},
        {"task", K::Image, "UpgradeWindow", 60, 80, 60, 60, C::kIcon},
        {"tempTableSize", K::Panel, p, 20, 200, 760, 250, C::kBody},
        {"templeteCell", K::Image, p, 60, 60, 90, 120, C::kCell},
        {"icon_type", K::Image, "templeteCell", 45, 60, 60, 60, C::kIcon},
        {"bg_lv", K::Image, "templeteCell", 15, 105, 20, 20, C::kIcon},
        {"level", K::Label, "templeteCell", 15, 105, 0, 0, t, "-"},
        {"tip", K::Label, "templeteCell", 45, 20, 0, 0, t, "-", false},
    };
}

inline skyfort::test::LanguageTexts productionTexts() {
    // A text reads as its own id followed by its filled slots: TID_DEFENSE_NUM with "%d %d" and
    // the values 2 and 5 gives "TID_DEFENSE_NUM 2 5". One comparison thus checks which text was
    // chosen and which numbers went into it, in their order. An id with no slots reads as the bare
    // id. A text that a test compares in this way needs its entry here, with slots that fit the
    // values passed.
    return skyfort::test::identityTexts({
        {"TID_MAIN_UNLOCKARMSHINT", "%d"},
        {"TID_UPGRADE_HATCHERY_POND", "%d"},
        {"TID_JIANZAOVIPSHIJIAN", "%s %d %s"},
        {"TID_PRACTICE_NUM", "%d %d"},
        {"TID_MAGIC_NUM", "%d %d"},
        {"TID_TRANIN_FULL"},
        {"TID_MILITARYCAMP_FULL", "%s"},
        {"TID_MILITARY_CAMP_NAME"},
        {"TID_HATCHERY_POND_NAME"},
        {"TID_XXXSHANGBING", "%d"},
        {"TID_GO_HOME"},
        {"TID_BTN_TRAIN"},
        {"TID_ZHILIAOLIANG"},
        {"TID_GONGJILI"},
        {"TID_ATTACK_SPEED_SECONDS", "%gs"},
        {"TID_PAUSE"},
        {"TID_FIGHT"},
        {"TID_DAMAGE_SPUTTERING"},
        {"TID_ONE_TAGER"},
        {"TID_INFANTRY"},
        {"TID_ARCHERS"},
        {"TID_ORACLE"},
        {"TID_UPGRADE_DEFENSE_FACTORY", "%d"},
        {"TID_UPGRADE_DEFENSE_FACTORY_ORC", "%d"},
        {"TID_DEFENSE_NUM", "%d %d"},
        {"TID_UPGRADE_LABORATORY", "%d"},
        {"TID_UPGRADE_EVIL_TOWER", "%d"},
        {"TID_WAIT_CUR_TASK_FINISH"},
        {"TID_LEVEL_MAX"},
        {"TID_LABORATORY", "lab"},
        {"TID_UPGRADE_MAGIC_GUILD", "%d"},
        {"TID_UPGRADE_DEATH_FACTORY", "%d"},
        {"TID_PLEASE_HOPE"},
        {"TID_SPELL_PRODUCTION", "%d %d"},
        {"TID_IS_VIP_UPGRADE", "%d"},
    });
}

// The base for the tests of the single windows. A derived SetUp calls this one first and then
// looks up its own window in the same manner. gtest makes a new fixture object for each test, so
// the pointers and counters below start afresh every time.
class ProductionTest : public hometest::HomeTest {
public:
    void SetUp() override {
        // Both members have to be filled before HomeTest::SetUp runs, since that is where the home
        // is put together from them.
        buildingsCsv = kProductionBuildings;
        moreTexts = productionTexts();
        HomeTest::SetUp();
        // An ASSERT or a skip inside the base SetUp leaves only that function. Without this test
        // the code below would go on with a home that is not there.
        if (IsSkipped() || HasFatalFailure()) return;
        // Calls to the names given here are logged as text with their arguments, for example
        // "TaskCenter.newTask(9, ...)". A test that counts calls to another name has to record it
        // as well, as the derived fixtures do for the towers and the unit levels.
        record({"TaskCenter.attachListener", "TaskCenter.taskTargets", "TaskCenter.newTask",
                "TaskCenter.cancelTaskFortarget", "TaskCenter.finishNowTask", "TroopMgr.numArmy",
                "TroopMgr.getInjuryArmyNum", "TroopMgr.tryAddWaitRecoveryArmy", "TroopMgr.trySubmitRecoveryArmy",
                "UserManage.getMeVipLv", "VIP.getMaxVip", "ResouceMgr.getResouceWithId", "FuncUtil.timeToGems"});
        // Answers are given as Lua source, here the plain number 1. A test may also give a
        // function, which then receives the arguments of the call.
        answer("TaskCenter.attachListener", "1");
        // findWindow gives the common base type. A window of another class under this id turns
        // into null in the cast and stops the test at the next line.
        train_ = dynamic_cast<TrainTroopsWindow*>(BuildingPopWindow::findWindow(TrainTroopsWindow::kWindowId));
        ASSERT_NE(train_, nullptr);
        ASSERT_NE(train_->panel(), nullptr);
        // Throws away what the setup itself logged, so that the first calls() in a test does not
        // show it.
        calls();
    }

    std::string shareTables() const override {
        // The three paths must be those that writeButtonTable writes to, or a table would be
        // announced under a name that has no file.
        return "<t file='datafiles/home/troops.csv' flag='3'/><t file='datafiles/home/towers.csv' flag='6'/>"
               "<t file='datafiles/home/spells.csv' flag='4'/>";
    }
    void writeButtonTable() override {
        // The three unit tables are written here together with the button table, so one override
        // puts all four files in place.
        writeBundle("datafiles/home/troops.csv", kTroopTable);
        writeBundle("datafiles/home/towers.csv", kTowerTable);
        writeBundle("datafiles/home/spells.csv", kSpellTable);
        std::string xml = "<Buttons>";
        for (const hometest::BarButton& b : hometest::barButtons()) {
            // Each bar button becomes one b element with its widget as id and its code as both
            // code and name. The element stays open while a trigger may be added inside it and is
            // closed at the end of the round.
            xml += std::string("<b id='") + b.widget + "' code='" + b.code + "' name='" + b.code + "'>";
            // The bar has no buttons of its own for the defence facility and the spell
            // factory here: the notice and boost buttons open their windows.
            const std::string code = b.code;
            // Each of these lines ties an operation code to a window type and the panel to show:
            // OP_TRAIN_TROOPS leads to type 4 and trainPanel, OP_GUILD to type 5 and labPanel. A
            // button with any other code gets an element without a trigger.
            if (code == "OP_TRAIN_TROOPS") xml += std::string("<TriggerWinodw type='4' id='") + kTrainPanel + "'/>";
            if (code == "OP_NOTICE") xml += std::string("<TriggerWinodw type='8' id='") + kDefensePanel + "'/>";
            if (code == "OP_BOOST") xml += std::string("<TriggerWinodw type='3' id='") + kSpellPanel + "'/>";
            if (code == "OP_GUILD") xml += std::string("<TriggerWinodw type='5' id='") + kLabPanel + "'/>";
            // The id infoPanel is written out here and again in writeBarLayout. The two must stay
            // equal.
            if (code == "OP_INFO") xml += "<TriggerWinodw type='1' id='infoPanel'/>";
            xml += "</b>";
        }
        writeBundle(GameController::kButtonFile, xml + "</Buttons>");
    }
    void writeBarLayout() override {
        skyfort::test::FixtureLayout rows;
        // The buttons are only 10 apart, at x 60, 70, 80 and so on. Their places do not matter to
        // openFromBar, which passes the button's widget on and does not touch the screen at a
        // point.
        float x = 60.0f;
        for (const hometest::BarButton& b : hometest::barButtons()) {
            rows.push_back({b.widget, hometest::Kind::Button, "", x, 60.0f, kButtonWidth, kButtonHeight, {40, 120, 220}});
            x += 10.0f;
        }
        rows.push_back({"MainCover", hometest::Kind::Panel, "", 0.0f, 0.0f, 1136.0f, 640.0f, {0, 0, 0}, "", false});
        // All windows share one layout file, each as its own block of rows. Names such as
        // TrainingPanel, exit_TrainTroop and fastDone come back in several blocks, so a lookup has
        // to begin at the panel of one window and not at the root of the screen.
        for (const auto& row : trainWindowRows()) rows.push_back(row);
        for (const auto& row : defenseWindowRows()) rows.push_back(row);
        for (const auto& row : labWindowRows()) rows.push_back(row);
        for (const auto& row : spellWindowRows()) rows.push_back(row);
        for (const auto& row : skyfort::test::infoWindowRows("infoPanel")) rows.push_back(row);
        writeScreen(BuildingOperateSet::kLayoutFile, rows, {0, 0, 0}, false);
    }

    // The building selected and its window opened from the bar's button.
    void openFromBar(GameObject* object, int32_t code) {
        // The order matters: the building is selected and the bar shown, windows of an earlier
        // unit are closed, the button is bound to the building, and only then is it clicked.
        hometest::drag().selectBuilding(object);
        bar().setVisible(true);
        ContrllUnitSet& units = bar().unitSet();
        units.closeWindows();
        // One button is laid out, matching the single showUnit below.
        units.beginLayout(1);
        wren::ui::Widget* button = bar().button(code);
        // A failed ASSERT leaves only this helper and the caller runs on. The callers therefore
        // check afterwards that their panel is visible.
        ASSERT_NE(button, nullptr);
        // The click passes nothing but the button, so the building and the operation code have to
        // be tied to it first.
        units.showUnit(object, object->database(), button, code);
        units.onButtonClicked(button);
    }
    // A new field of the level on a free cell.
    GameObject* field(int32_t level) {
        // The fields stand in a row of their own at y 20, with 4 cells from one to the next for a
        // building of 3 by 3: x -30, then -26, then -22. The counter goes up on every call, so no
        // two fields of a test share a cell.
        const int32_t at = 4 * fields_++;
        return hometest::building("PracticeField", -30 + at, 20, level);
    }
    // The training window on a field of the level.
    void openTraining(int32_t level) {
        // Each call builds another field, so a test that opens the training window twice ends with
        // two fields standing.
        openFromBar(field(level), OP_TRAIN_TROOPS);
        ASSERT_TRUE(train_->panel()->isVisible());
    }

    wren::ui::Widget* widget(const char* name) const { return wren::ui::findWidgetByName(train_->panel(), name); }
    wren::ui::Widget* in(const char* parent, const char* name) const {
        // Searches below the named parent only, for names that occur more than once in the panel,
        // such as the num of a slot.
        return wren::ui::findWidgetByName(widget(parent), name);
    }
    static std::string textOf(const wren::ui::Widget* w) { return skyfort::test::widgetText(w); }
    static bool greyed(wren::ui::Widget* w) {
        // Compares pointers, not looks: getOrCreate returns the shared state for the grey shader's
        // name, and a greyed widget's renderer uses that very object. A null widget or one without
        // a renderer counts as not grey.
        return w && w->getVirtualRenderer() &&
               w->getVirtualRenderer()->getGLProgramState() ==
                   wren::GLProgramState::getOrCreateWithGLProgramName(wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_GRAY);
    }
    // The position of the unit in the window's list.
    int32_t indexOf(const char* name) const {
        for (int32_t i = 0; i < train_->unitCount(); ++i) {
            // Units are matched by the id derived from the name, and the first match is returned.
            // The -1 below means that the window does not list the unit.
            if (train_->units()[static_cast<size_t>(i)]->id() == key(name)) return i;
        }
        return -1;
    }
    // The list's cell of the unit.
    wren::ui::Widget* cellOf(const char* name) const {
        auto* list = dynamic_cast<wren::ui::ListView*>(widget("ListView_info"));
        const int32_t index = indexOf(name);
        // Relies on the list view holding its items in the order of units(). The index is checked
        // first, so a unit that is not listed gives null and not a lookup at -1.
        return list && index >= 0 ? list->getItem(index) : nullptr;
    }
    // Only the lines starting with the prefix.
    static std::vector<std::string> only(const std::vector<std::string>& lines, const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            // Searching backwards from position 0 can match only at the very start of the line, so
            // this is a test for a prefix. A longer function name that begins with the prefix
            // passes too. The order of the calls is kept.
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        }
        return out;
    }

    // Points to a window that findWindow looked up. The fixture does not delete it.
    TrainTroopsWindow* train_ = nullptr;
    // The number of fields built so far in this test, from which field() works out the next cell.
    int32_t fields_ = 0;
};

}  // namespace productiontest
