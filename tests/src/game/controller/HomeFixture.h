#pragma once

// What the home controls' tests share: the game started as the program starts it
// (ScreenHarness.h) with a small world booted by the client (tables of the buildings
// the operation bar and the moats tell apart, a scene of tool nodes), bodies the
// fixture script builds (a moat's "house" of four banks), the operation bar's layout
// and button table, camera.xml, and the controller initialised and given the home
// scene. Touches go through the GL view at the screen point of a cell.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/GameClient.h"
#include "src/state/shell/GameScene.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/MoatController.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "src/world/SceneCreator.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "tests/support/ScreenHarness.h"

namespace hometest {

using skyfort::test::FixtureWidget;
using Kind = FixtureWidget::Kind;

inline uint32_t key(const char* name) { return kestrel::HashString(name).id(); }

// Buildings by what the bar tells apart; levels go down the continuation rows.
inline const char* const kBuildings =
    "Name,Class,Size,MaxLevel,BuildingCost,BuildingExp,BuildingResouce,TownHallLevel,AttackRange,RepairCost,"
    "ProducePerHour,ProduceResource,MaxStoredCrystal\n"
    "String,String,Vector2F,int,int,int,String,int,Float,int,Float,int,int\n"
    "TownHall,TownHall,4x4,3,0,0,crystal,,,,,,1000\n"
    ",,,,500,50,,,,,,,2000\n"
    ",,,,900,90,,,,,,,3000\n"
    "Tower,Defenses,3x3,3,100,10,crystal,,8,,,,\n"
    ",,,,200,20,,,,,,,\n"
    ",,,,300,30,,,,,,,\n"
    "Wall,Barrier,1x1,3,10,,crystal,,,,,,\n"
    "Statue,Decorations,2x2,1,,,,,,,,,\n"
    "Moat,Defenses,1x1,3,40,4,crystal,1,,,,,\n"
    ",,,,50,5,,1,,,,,\n"
    ",,,,60,6,,3,,,,,\n"
    "Trap,Defenses,1x1,2,30,,crystal,,,40,,,\n"
    ",,,,35,,,,,45,,,\n"
    "Mine,Resource,3x3,2,20,,crystal,,,,100,1,500\n"
    ",,,,25,,,,,,,,\n"
    "WorkerHut,Resource,2x2,1,,,,,,,,,\n"
    "GuildCastle,Army,3x3,1,,,,,,,,,\n";
inline const char* const kUnits =
    "Name,Class,Size\n"
    "String,String,Vector2F\n"
    "Infantry,Soldier,1x1\n";
// Level 0 allows 17 moats; no later level unlocks more.
inline const char* const kLimits =
    "Name,Moat,Tower\n"
    "String,int,int\n"
    "Limits,17,2\n"
    ",,1\n";

// `sceneExtras`: more of the scene's set-up (bars), `moreTexts` more text pools.
// `shareTables`: more tables of the shared data centre.
inline std::string worldConfig(const std::string& sceneExtras = "", const std::string& moreTexts = "",
                               const std::string& shareTables = "") {
    const std::string tool = "image='datafiles/test/white.png'";
    return "<World><Datacenter><RaceData><mankind><t file='datafiles/home/buildings.csv' flag='1'/>"
           "<t file='datafiles/home/units.csv'/></mankind></RaceData>"
           "<ShareData><t file='datafiles/home/buildings.csv' flag='1'/><t file='datafiles/home/limits.csv' flag='2'/>" +
           shareTables + "</ShareData></Datacenter>"
           "<Scene root='world'><Camera position='0,0,12' target='0,0,0' fov='60'/><ToolNode>"
           "<LightGround " + tool + "/><TowerCircle " + tool + " detla_angle='10'/><QuadArrow " + tool +
           "/><BuildingFloor " + tool + "/></ToolNode>"
           "<TextList><t type='0' num='4' size='20'/><t type='1' num='4' size='20'/>" + moreTexts + "</TextList>" +
           sceneExtras + "</Scene></World>";
}

// Bodies: a moat's is its "house" of four banks, every other a plain sprite.
inline const char* const kBodyScript = R"(
GameEntity = GameEntity or {}
function GameEntity.buildBody(object, first)
    local scene = kestrel.Kestrel:sceneMgr()
    local file = "datafiles/home/bodies/" .. object:getTypeName() .. ".x"
    local body = scene:createNode2D(file):get()
    if body == nil then body = scene:createNode2D("datafiles/home/bodies/plain.x"):get() end
    if body ~= nil then object:addBody(body) end
end
)";

// The bar's buttons: name, code name, text id.
struct BarButton {
    const char* widget;
    const char* code;
};
inline const std::vector<BarButton>& barButtons() {
    static const std::vector<BarButton> buttons = {
        {"info", "OP_INFO"},           {"upgrade_hall", "OP_UPGRADE_TOWNHALL"}, {"upgrade", "OP_UPGRADE_BUILDING"},
        {"cancel", "OP_CANCEL"},       {"finish", "OP_FINISH_NOW"},             {"collect", "OP_COLLECT"},
        {"boost", "OP_BOOST"},         {"train", "OP_TRAIN_TROOPS"},            {"remove", "OP_REMOVE"},
        {"rotate", "OP_MOAT_ROTATE"},  {"line", "OP_MOAT_FULLLINE"},            {"reset", "OP_RESET"},
        {"reset_all", "OP_RESET_ALL"}, {"reseted", "OP_RESETED_ALL"},           {"sale", "OP_SALE"},
        {"notice", "OP_NOTICE"},       {"guild", "OP_GUILD"},
    };
    return buttons;
}

// ---- the world ----
inline GameController& controller() { return GameController::instance(); }
inline CameraController* camera() { return controller().cameraController(); }
inline BuildingDragController& drag() { return controller().dragController(); }
inline BuildingOperateSet& bar() { return controller().operationBar(); }
inline BuildingMap& grid() { return GameWorld::instance().buildingCenter()->map(); }
inline kestrel::ISceneCamera* sceneCamera() { return kestrel::Kestrel::sceneMgr()->getCamera(); }
inline void placeCamera(float x, float y, float z) {
    sceneCamera()->setEye(x, y, z);
    sceneCamera()->setTarget(x, y, 0.0f);
}
// A building of the record on the cell, placed and filed, as a loaded map has it.
inline GameObject* building(const char* record, int32_t x, int32_t y, int32_t level = 0) {
    return MapSeralizer::instance().newBuilding(1, key(record), 0, level, x, y, false);
}

class HomeTest : public skyfort::test::ScreenTest {
public:
    static constexpr float kButtonWidth = 100.0f;
    static constexpr float kButtonHeight = 80.0f;

    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeBundle("datafiles/home/buildings.csv", buildingsCsv);
        writeBundle("datafiles/home/units.csv", kUnits);
        writeBundle("datafiles/home/limits.csv", limitsCsv);
        writeBundle("datafiles/world.cfg", worldConfig(sceneExtras(), sceneTexts(), shareTables()));
        writeBundle("datafiles/scene/scene.cfg", "<Scene/>");
        writeBundle("datafiles/test/white.png", kestrel::test::solidPng(4, 4, 255, 255, 255));
        writeBundle("datafiles/home/bodies/plain.x",
                    "<n t='scene2d.sprite' id='body'><sprite v0='-0.5, -0.2' v1='-0.5, 1' v2='0.5, 1' v3='0.5, -0.2'/></n>");
        std::string banks;
        for (const char* side : {"r", "d", "l", "u"}) {
            banks += std::string("<node t='scene2d.sprite' id='") + side +
                     "'><sprite v0='-0.2, -0.2' v1='-0.2, 0.2' v2='0.2, 0.2' v3='0.2, -0.2'/></node>";
        }
        writeBundle("datafiles/home/bodies/Moat.x", "<n t='scene2d.node' id='house'>" + banks + "</n>");
        writeBundle("datafiles/camera.xml", cameraXml);
        writeButtonTable();
        writeBarLayout();
        skyfort::test::LanguageTexts texts = skyfort::test::identityTexts({{"TID_FIGHT"},
                                                                           {"TIP_SHOP_BUILDING_FULL"},
                                                                           {"TID_SHOP_BUILDING_TIPS", "%d"},
                                                                           {"TID_RESTED_ALL_TIPS"},
                                                                           {"TID_NOT_HAVA_GUILD_CASTLE"}});
        texts.insert(texts.end(), moreTexts.begin(), moreTexts.end());
        const skyfort::test::LanguageTexts more = screenTexts();
        texts.insert(texts.end(), more.begin(), more.end());
        writeLanguage(texts);
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        GameClient::instance().notifyAssetupdaterFinish(0);
        ASSERT_NE(GameWorld::instance().buildingCenter(), nullptr);
        runLua(kBodyScript);
        app_->initGame();
        // The home screen hosts the bar.
        ASSERT_NE(bar().layout(), nullptr);
        app_->getScene()->addChild(bar().layout(), BuildingOperateSet::kLayoutZOrder);
        controller().setGameMode(0);
        controller().touchEnabled = controller().moveEnabled = true;
        GameWorld::instance().sceneCreator()->setPlayArea(kestrel::RectF(-100.0f, -100.0f, 100.0f, 100.0f));
        camera()->setTouchEnable(true);
        placeCamera(0.0f, 0.0f, 12.0f);
        calls();
    }

    void TearDown() override {
        FirstGuide::instance()->reset();
        if (BattleCenter* battle = GameWorld::instance().battleCenter()) {
            battle->setWaitDefense(false);
            battle->setFighting(false);
        }
        GameController& c = GameController::instance();
        c.setListener(nullptr);
        c.setLongTouchListener(nullptr);
        c.towerControlSelected = false;
        c.disableDrawRoute();
        ScreenTest::TearDown();
    }

    // ---- fixture files (a derived fixture may set its own before SetUp) ----
    std::string buildingsCsv = kBuildings;
    std::string limitsCsv = kLimits;
    skyfort::test::LanguageTexts moreTexts;

    // More of the scene's set-up a derived fixture needs (see worldConfig).
    virtual std::string sceneExtras() const { return ""; }
    virtual std::string sceneTexts() const { return ""; }
    // The shared data centre's further tables (the level tables of units).
    virtual std::string shareTables() const { return ""; }
    // The texts of the screens a derived fixture shows over the base.
    virtual skyfort::test::LanguageTexts screenTexts() const { return {}; }

    virtual void writeButtonTable() {
        std::string xml = "<Buttons>";
        for (const BarButton& b : barButtons()) {
            xml += std::string("<b id='") + b.widget + "' code='" + b.code + "' name='" + b.code + "'/>";
        }
        xml += "<b id='missing' code='OP_BOOST' name='x'/><b id='info_window' code='OP_NOT_A_CODE' name='y'>"
               "<TriggerWinodw type='77' id='panel'/></b></Buttons>";
        writeBundle(GameController::kButtonFile, xml);
    }
    virtual void writeBarLayout() {
        skyfort::test::FixtureLayout rows;
        float x = 60.0f;
        for (const BarButton& b : barButtons()) {
            rows.push_back({b.widget, Kind::Button, "", x, 60.0f, kButtonWidth, kButtonHeight, {40, 120, 220}});
            rows.push_back({"TypeName", Kind::Label, b.widget, 50.0f, 60.0f, 90.0f, 20.0f, {255, 255, 255}, "-"});
            rows.push_back({"costResIcon", Kind::Image, b.widget, 20.0f, 20.0f, 16.0f, 16.0f, {250, 200, 0}});
            rows.push_back({"costResNum", Kind::Label, b.widget, 60.0f, 20.0f, 60.0f, 20.0f, {255, 255, 255}, "0"});
            x += 10.0f;
        }
        rows.push_back({"panel", Kind::Panel, "", 200.0f, 100.0f, 400.0f, 300.0f, {90, 90, 90}});
        rows.push_back({"back", Kind::Button, "panel", 30.0f, 30.0f, 40.0f, 40.0f, {200, 200, 200}});
        rows.push_back({"close", Kind::Button, "panel", 370.0f, 270.0f, 40.0f, 40.0f, {200, 50, 50}});
        rows.push_back({"MainCover", Kind::Panel, "", 0.0f, 0.0f, 10.0f, 10.0f, {0, 0, 0}, "", false});
        writeScreen(BuildingOperateSet::kLayoutFile, rows, {0, 0, 0}, false);
    }

    // ---- touches (y down, in the frame's pixels) ----
    static wren::Vec2 screenOf(const kestrel::Vector2F& scene) {
        kestrel::Vector2F screen;
        kestrel::Kestrel::sceneMgr()->toScreen(scene, screen);
        return wren::Vec2(screen.x, static_cast<float>(kFrameHeight) - screen.y);
    }
    static wren::Vec2 screenOf(const Coord& cell) { return screenOf(cell.toScene()); }
    void down(wren::Vec2 p, intptr_t finger = 1) { view()->handleTouchesBegin(1, &finger, &p.x, &p.y); }
    void move(wren::Vec2 p, intptr_t finger = 1) { view()->handleTouchesMove(1, &finger, &p.x, &p.y); }
    void up(wren::Vec2 p, intptr_t finger = 1) { view()->handleTouchesEnd(1, &finger, &p.x, &p.y); }
    void tapCell(const Coord& cell) {
        down(screenOf(cell));
        up(screenOf(cell));
    }
    // Down on one cell, moving through the cells, up on the last.
    void dragCells(const std::vector<Coord>& cells) {
        down(screenOf(cells.front()));
        for (size_t i = 1; i < cells.size(); ++i) move(screenOf(cells[i]));
        up(screenOf(cells.back()));
    }
    wren::GLView* view() const { return director_->getOpenGLView(); }

    std::string cameraXml = "";
    AppGame* app_ = nullptr;
};

// A screen following the placing of a new building: its calls as lines.
struct RecordingListener : GameController::Listener {
    void onTryBuildingMoved(float, float, float) override { notes.push_back("moved"); }
    void onTryBuildingBegin() override { notes.push_back("begin"); }
    void onTryBuildingEnd() override { notes.push_back("end"); }
    void onTryBuildingPlaceable(bool placeable) override {
        notes.push_back(placeable ? "placeable" : "not placeable");
    }
    void onSceneTouchBegan() override { notes.push_back("touch"); }
    std::vector<std::string> notes;
};

}  // namespace hometest
