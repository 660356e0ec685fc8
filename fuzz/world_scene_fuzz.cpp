// The "Scene" element of the world configuration arrives with the asset update: the
// camera, the scene pieces and their pictures, and the pools of bars and labels.
#include <pugixml.hpp>

#include <cstdint>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "fuzz/FuzzScene.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/PathChecks.h"
#include "src/game/controller/BuildingMap.h"
#include "src/world/SceneCreator.h"

// Parses each input in memory and loads its root element into a fresh SceneCreator, then makes a
// fixed series of requests whatever the load produced. The scene manager and the building map are
// made once and shared by all runs, so a run ends by clearing the creator and the manager's scene.
// The one explicit check is on the tile grid's texture name, which traps if climbsOut accepts it;
// other faults show only if they stop the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static skyfort::fuzz::FuzzSceneManager* manager = [] {
        auto* m = new skyfort::fuzz::FuzzSceneManager();
        // The ids "mankind" and "orc" are the names passed to setRaceScene below, and the first
        // seed names ground.x and flag.x, so these must change together.
        m->setFile("ground.x", R"(<n t="scene2d.sprite" id="ground"><sprite v0="-9, -6" v1="-9, 6" v2="9, 6" v3="9, -6"/>
            <node t="scene2d.node" id="mankind"/><node t="scene2d.node" id="orc"/></n>)");
        m->setFile("flag.x", R"(<n t="scene2d.node" id="flag"/>)");
        return m;
    }();
    static BuildingMap* map = [] {
        auto* m = new BuildingMap();
        m->resize(40, 40);
        m->occupy({10, 10, true}, 1, 1, 3, 3);
        return m;
    }();
    pugi::xml_document doc;
    // pugixml can leave a partial tree after a failed parse, so the result is tested before the
    // root is used.
    if (!doc.load_buffer(data, size)) return 0;
    kestrel::ref_ptr<SceneCreator> creator = new SceneCreator();
    creator->load(doc.document_element(), manager);
    // What the world and the controllers then ask of it.
    creator->setRaceScene("mankind");
    creator->setRaceScene("orc");
    creator->buildTowerCircle(7.0f);
    creator->buildLightGround(*map);
    creator->showBuildingFloor({5, 5, true}, 3, 3, kestrel::ColorI::White);
    kestrel::ref_ptr<kestrel::Node2D> holder = new kestrel::Node2D();
    creator->showQuadArrow(holder.get(), 2, 2, {1, 1});
    creator->attachProgressBar(holder.get(), {0, 0});
    creator->detachProgressBar(holder.get());
    // Types 0 to 3 include ones the first seed's TextList lacks (it has 1 and -7), so a request
    // may yield no label; only a label that was handed out is returned.
    for (int32_t type = 0; type < 4; ++type) {
        if (kestrel::StaticTextNode* label = creator->takeTextNode(type, holder.get())) creator->returnTextNode(type, label);
    }
    // This bar is not handed back, so clear() below may run with one still in use.
    creator->takeHitPointBar(kestrel::HashString("hp"));
    creator->toolNode("flag");
    if (const kestrel::ImageNode* grid = creator->tileGrid()) {
        if (grid->getTexture() && skyfort::fuzz::climbsOut(grid->getTexture()->getName().str())) __builtin_trap();
    }
    creator->clear();
    manager->clearScene();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    // Beside well-formed entries this holds a tool without a file, a texSize of 0, a
    // ProgressTexCoord with one number instead of four, and a label pool with a negative type and
    // count.
    seeds.add("scene", std::string(R"(<Scene root="world">
  <Camera position="0,0,16" target="0,0,0" fov="60"/>
  <ToolNode>
    <LightGround image="datafiles/texture/lightground.png"/>
    <TowerCircle image="datafiles/texture/towercircle.png" detla_angle="7"/>
    <QuadArrow image="datafiles/texture/quadarrow.png"/>
    <BuildingFloor image="datafiles/texture/floor.png" z="3"/>
    <tools><t file="flag.x"/><t/></tools>
  </ToolNode>
  <Background file="ground.x"/>
  <BuildingProBar id="bar" num="3" size="1.2, 0.15" image="datafiles/texture/bars.png" texSize="16, 16">
    <BackTexCoord value="0, 0, 16, 8"/><ProgressTexCoord value="0, 8, 16, 16"/>
  </BuildingProBar>
  <BloodBar><b id="hp" num="2" size="1, 0.1" image="x.png" texSize="0, 0"><BackTexCoord value="0, 0, 1, 1"/>
    <ProgressTexCoord value="1"/></b><c id="bad"/></BloodBar>
  <TextList><t type="1" num="2" font="f.ttf" size="20" color="255,0,0,255" shadow="true"/><t type="-7" num="-3"/></TextList>
  <BloorbarConfig building="1, 0.1"/>
  <TombstoneArrary><x/></TombstoneArrary>
  <RouteLine/>
</Scene>
)"));
    seeds.add("no camera", std::string("<Scene><ToolNode><TowerCircle image='c.png' detla_angle='0'/></ToolNode></Scene>"));
    // One path climbs with "..", the other is absolute, and the bar pool asks for 99999 bars with
    // no coordinates.
    seeds.add("outside", std::string("<Scene><Background file='../../x.x'/><ToolNode><LightGround image='/etc/x'/>"
                                     "</ToolNode><BuildingProBar num='99999'><BackTexCoord/><ProgressTexCoord/>"
                                     "</BuildingProBar></Scene>"));
}
