/*
 * Builds a world whose objects have real nodes, and records the sounds it makes. VisualsFiles
 * writes the assets and supplies the scene settings, the Lua script turns an object's type name
 * into a body node, and RecordingSoundOutput stands behind the sound controller. VisualsTest ties
 * them together: files first, then the world, then the script and effects, with teardown releasing
 * borrowed visuals before the world goes. Names must agree across the pieces, since bodies,
 * bullets, tombstones and texts are all found by the strings in the world's tables.
 */
#pragma once

// What the tests of the objects' visuals share: the world over the engine layer's
// scene with the pools the visuals borrow (hit-point bars "0" and "1", labels of pools
// 0 and 1, building bars, the light ground), tombstone types, bodies that the fixture
// script builds from node files written here (actions of 8 directions, a building's
// "house" of 16 with "weapon" children), a frame set the direction sprites play, the
// bullet and destruction effects, language texts, and the sound table played into a
// recording output. Randomness is seeded.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "src/app/AppGame.h"
#include "src/fight/BattleCenter.h"
#include "src/world/animations/BuildingAnimator.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/BloodbarController.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "src/world/objects/TroopCenter.h"
#include "src/world/sound/SoundController.h"
#include "src/world/sound/SoundOutput.h"
#include "tests/support/GameFixture.h"
#include "tests/src/world/WorldFixture.h"

namespace worldtest {

// The sound table's output, noting each call as one line.
class RecordingSoundOutput : public SoundOutput {
public:
    // Besides noting the call, this sets the flag that isBackgroundMusicPlaying() answers from, so
    // code that asks before starting music sees a consistent state.
    void playBackgroundMusic(const char* file, bool loop) override {
        note(std::string("music ") + file + (loop ? " loop" : ""));
        musicPlaying = true;
    }
    void stopBackgroundMusic(bool) override {
        note("stop music");
        musicPlaying = false;
    }
    // Pausing leaves musicPlaying as it was, so paused music still counts as playing;
    // stopBackgroundMusic is what clears the flag.
    void pauseBackgroundMusic() override { note("pause music"); }
    void resumeBackgroundMusic() override { note("resume music"); }
    bool isBackgroundMusicPlaying() override { return musicPlaying; }
    float getBackgroundMusicVolume() override { return musicVolume; }
    // Volume changes are stored but not noted, so they don't show up in take(); a test reads the
    // fields instead.
    void setBackgroundMusicVolume(float volume) override { musicVolume = volume; }
    float getEffectsVolume() override { return effectsVolume; }
    void setEffectsVolume(float volume) override { effectsVolume = volume; }
    uint32_t playEffect(const char* file, bool loop) override {
        note(std::string("effect ") + file + (loop ? " loop" : ""));
        // Handles count up from 1, so the first effect played is later stopped as "stop effect 1".
        return ++handles;
    }
    void stopEffect(uint32_t handle) override { note("stop effect " + std::to_string(handle)); }
    void resumeAllEffects() override { note("resume effects"); }
    void stopAllEffects() override { note("stop effects"); }

    // The calls since the last take.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        // The swap hands the lines over and leaves calls empty for the next take. The total in
        // count is not reset.
        out.swap(calls);
        return out;
    }

    // The bench plays many sounds: it counts instead of noting.
    bool counting = false;
    // Grows with each noted call in both modes, so it can be larger than the number of lines in
    // calls.
    uint64_t count = 0;
    std::vector<std::string> calls;
    bool musicPlaying = false;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    uint32_t handles = 0;

private:
    void note(std::string line) {
        ++count;
        if (!counting) calls.push_back(std::move(line));
    }
};

// The pieces of the visuals' world, as files.
struct VisualsFiles {
    // kBodyScript spells out this same folder in its Lua text, so the two must change together.
    static constexpr const char* kBodies = "datafiles/test/bodies/";

    // A sprite over the unit square's width, from 0.2 below the node to 1 above it,
    // playing the test's frame set; `inner` goes inside its element.
    static std::string sprite(const std::string& id, const std::string& inner = "", const std::string& attributes = "") {
        // `attributes` lands inside the opening tag, and `inner` after the quad, which makes inner
        // nodes children of the sprite. The animation refers to the set "dirs", so dirs.xml has to
        // be among the libraries the scene loads.
        return "<node t='scene2d.sprite' id='" + id + "' " + attributes +
               "><sprite v0='-0.5, -0.2' v1='-0.5, 1' v2='0.5, 1' v3='0.5, -0.2'><animation ref='dirs'/></sprite>" +
               inner + "</node>";
    }
    // A node with `count` direction sprites "1" to count; each holds a "weapon" at
    // (direction, direction / 10) when `weapons`.
    static std::string directions(const std::string& id, int count, bool weapons = false) {
        std::string out = "<node t='scene2d.node' id='" + id + "'>";
        // Ids start at 1, not 0: a count of 8 gives children "1" to "8".
        for (int d = 1; d <= count; ++d) {
            char at[48];
            // %g drops trailing zeros, so direction 3 gives p='3, 0.3' and direction 10 gives
            // p='10, 1'. Every direction thus has its own position, and a muzzle taken from the
            // wrong one shows in the numbers.
            std::snprintf(at, sizeof at, "p='%d, %g'", d, d / 10.0);
            const std::string weapon = weapons ? "<node t='scene2d.node' id='weapon' " + std::string(at) + "/>" : "";
            out += sprite(std::to_string(d), weapon);
        }
        return out + "</node>";
    }

    static void write(const kestrel::test::TestFolders& folders) {
        const auto put = [&](const std::string& name, const std::string& bytes) {
            // A failed ASSERT here returns from the lambda alone: the test is marked as failed,
            // but the remaining files are still written.
            ASSERT_TRUE(folders.writeBundle(name, bytes)) << name;
        };
        // The 4x4 size matches the texSize='4, 4' that bar() declares for this image.
        put("datafiles/test/white.png", kestrel::test::solidPng(4, 4, 255, 255, 255));
        // The frame paths start from datafiles/scene, so ../test/white.png is the image written
        // above. Four frames of 100 make a cycle of 400.
        put("datafiles/scene/dirs.xml",
            "<AnimationLib><set id='dirs'>"
            "<frame file='../test/white.png' time='100' v0='0, 0' v1='0, 1' v2='1, 1' v3='1, 0' p0='0, 0' p1='0, 1' p2='1, 1' p3='1, 0'/>"
            "<frame file='../test/white.png' time='100' v0='0, 0' v1='0, 1' v2='1, 1' v3='1, 0' p0='0, 0' p1='0, 1' p2='1, 1' p3='1, 0'/>"
            "<frame file='../test/white.png' time='100' v0='0, 0' v1='0, 1' v2='1, 1' v3='1, 0' p0='0, 0' p1='0, 1' p2='1, 1' p3='1, 0'/>"
            "<frame file='../test/white.png' time='100' v0='0, 0' v1='0, 1' v2='1, 1' v3='1, 0' p0='0, 0' p1='0, 1' p2='1, 1' p3='1, 0'/>"
            "</set></AnimationLib>");
        // Weapons exist under "attack" alone, so a muzzle looked up in another action of a unit
        // finds no node.
        const std::string unit = directions("idle", 8) + directions("walk", 8) + directions("attack", 8, true) +
                                 directions("work", 8) + "<node t='scene2d.node' id='shadow' v='0'/>";
        put(std::string(kBodies) + "Infantry.x", "<n t='scene2d.node' id='body'>" + unit + "</n>");
        put(std::string(kBodies) + "Archers.x", "<n t='scene2d.node' id='body'>" + unit + "</n>");
        put(std::string(kBodies) + "Worker.x", "<n t='scene2d.node' id='body'>" + unit + "</n>");
        // The tower has 16 directions and the cannon below has 8, so code that picks a direction
        // must use the body's own count. The tower's last weapon sits at (16, 1.6).
        put(std::string(kBodies) + "Tower.x", "<n t='scene2d.node' id='body'>" + directions("house", 16, true) + "</n>");
        put(std::string(kBodies) + "Cannon.x", "<n t='scene2d.node' id='body'>" + directions("house", 8, true) + "</n>");
        // These bodies hold a single sprite "1" directly under the root, with no "house" group to
        // turn.
        for (const char* plain : {"TownHall", "Camp", "Mine", "Wall", "WorkerHut", "Store", "Vault"}) {
            put(std::string(kBodies) + plain + ".x", "<n t='scene2d.node' id='body'>" + sprite("1") + "</n>");
        }
        // Fits the grave_%s.x pattern in scene() with "mankind" filled in. Both tombstone types
        // there use that pattern, so they share this one node.
        put("datafiles/test/grave_mankind.x",
            "<n t='scene2d.sprite' id='grave'><sprite v0='-0.3, -0.3' v1='-0.3, 0.3' v2='0.3, 0.3' v3='0.3, -0.3'/></n>");
        put("datafiles/scene/nodes/mankind/dead3.x", "<n t='scene2d.node' id='ruin'/>");
        // "arrow" and "ball" are the names in the Bullet column of the unit and building tables,
        // and a renamed effect would no longer match them. Those two enable a listener, while
        // "ghost" and "building_destroy" don't. All four draw from the one billboard source
        // "dots".
        put("datafiles/test/effects.eft",
            "<EffectFile><SourceList>"
            "<b type='billboard' name='dots' file='datafiles/test/white.png' num='16' layer='3' size='0.2, 0.2'>"
            "<texcoord value='0, 0, 1, 1'/></b></SourceList><EffectList>"
            "<arrow name='arrow' num='8' enableListener='1'><source type='Billboard' name='dots'/>"
            "<affector type='Null' time='1000'/></arrow>"
            "<ball name='ball' num='4' enableListener='1'><source type='Billboard' name='dots'/>"
            "<affector type='Null' time='1000'/></ball>"
            "<ghost name='ghost' num='2'><source type='Billboard' name='dots'/><affector type='Null' time='500'/></ghost>"
            "<destroy name='building_destroy' num='2'><source type='Billboard' name='dots'/>"
            "<affector type='Null' time='500'/></destroy>"
            "</EffectList></EffectFile>");
        put("datafiles/test/fire.x", "<n t='scene2d.sprite' id='flame'><sprite v0='-0.2, 0' v1='-0.2, 0.4' "
                                     "v2='0.2, 0.4' v3='0.2, 0'><animation ref='dirs'/></sprite></n>");
        // The first four entries are ordinary: "edge" lives 2000 with a frameDelta of 500, so four
        // steps, and "ctlfire" has no life where "fit" has 120. The last three are edge cases: an
        // animator type used nowhere else here, a second "attackRange" of another type, and a
        // texture path that climbs out of the bundle.
        put("datafiles/BuildingAnimator.xml",
            "<Animators>"
            "<a name='attackRange' animator='CircleRangeAnimation' texture='datafiles/test/white.png' layer='7' "
            "color='255,0,0,128'/>"
            "<a name='edge' animator='ShaderChangeAnimation' shader='shader' shaderto='shaderto' frameDelta='500' "
            "life='2000'/>"
            "<a name='ctlfire' animator='SpriteNodeAnimation' node='fire' file='datafiles/test/fire.x' pos='BOX' layer='8'/>"
            "<a name='fit' animator='SpriteNodeAnimation' node='fire' file='datafiles/test/fire.x' pos='FIT_BUILDING' "
            "life='120'/>"
            "<a name='odd' animator='FlashAnimation'/>"
            "<a name='attackRange' animator='ShaderChangeAnimation'/>"
            "<a name='outside' animator='CircleRangeAnimation' texture='../../../etc/passwd'/>"
            "</Animators>");
        // Groups side by side, as the table is written.
        put("datafiles/sound.xml",
            "<g type='fight'><s id='Archers' file='datafiles/test/archers_any.wav'/>"
            "<s id='Archers' race='2' file='datafiles/test/archers_orc.wav'/>"
            "<s id='Tower' file='datafiles/test/tower.wav'/></g>"
            "<g type='bgm'><s id='home' file='datafiles/test/home.ogg' music='true'/>"
            "<s id='fight' file='datafiles/test/fight.ogg' music='true'/></g>"
            "<g type='freshman' lan='3'><s id='hello' file='datafiles/test/hello3.wav'/></g>"
            "<g type='dead'><s id='Camp' file='datafiles/test/camp_dead.wav'/>"
            "<s id='Infantry' file='datafiles/test/infantry_dead.wav'/></g>"
            "<g type='rumble'><s id='Archers' file='datafiles/test/untyped.wav'/></g>"
            "<g type='scene'><s id='crystal_collect' file='../outside.wav'/></g>");
        // The keys are those of the NameTID column. TID_TOWNHALL and TID_CANNON are used in the
        // tables but have no text here, so a test that reads those names must add them.
        put("datafiles/language/ENG.mlt", skyfort::test::languageFile({{"TID_CHAR_LEVEL", "Lv."},
                                                                       {"TID_TOWER", "Arrow tower"},
                                                                       {"TID_WALL", "Wall"},
                                                                       {"TID_MINE", "Mine"}}));
    }

    static std::string bar(const char* tag, const char* id) {
        // The image is split by rows: 0 to 2 are the background and 2 to 4 the progress part. The
        // tag is a parameter because the same element serves as building bar, own bar and enemy
        // bar.
        return std::string("<") + tag + " id='" + id +
               "' num='4' size='1, 0.2' image='datafiles/test/white.png' texSize='4, 4'>"
               "<BackTexCoord value='0, 0, 4, 2'/><ProgressTexCoord value='0, 2, 4, 4'/></" + tag + ">";
    }

    // The "Scene" element of world.cfg.
    static std::string scene() {
        // Each pool is given num='4'. Bar "0" is the "own" element and bar "1" the "enemy" one.
        // The tombstone types repeat the BuildingResouce values of the unit table, which is how a
        // fallen unit is matched to its grave.
        return "<Scene root='world'><Camera position='0,0,16' target='0,0,0' fov='60'/>"
               "<ToolNode><LightGround image='datafiles/test/white.png'/></ToolNode>" +
               bar("BuildingProBar", "buildbar") + "<BloodBar>" + bar("own", "0") + bar("enemy", "1") +
               "</BloodBar><TextList><t type='0' num='4' size='20'/><t type='1' num='4' size='20'/></TextList>"
               "<BloorbarConfig building='1, 0.1' solider='2, 0.2'/>"
               "<TombstoneArrary><t type='InfantryGrave' node='datafiles/test/grave_%s.x'/>"
               "<t type='ArcherGrave' node='datafiles/test/grave_%s.x'/></TombstoneArrary></Scene>";
    }
};

// The script builds each body from its node file.
inline const char* const kBodyScript = R"(
function GameEntity.buildBody(object, first)
    calls[#calls + 1] = "buildBody " .. object:getTypeName() .. " " .. tostring(first)
    local body = kestrel.Kestrel:sceneMgr():createNode2D("datafiles/test/bodies/" .. object:getTypeName() .. ".x"):get()
    if body ~= nil then object:addBody(body) end
end
function GameEntity.drawEdge(object, shader)
    calls[#calls + 1] = "drawEdge " .. object:getTypeName() .. " " .. shader
end
)";

// Each test starts with a loaded world, mankind bodies on disk and an empty sound record. The base
// class may skip the test when it can't bring up the scene layer, and then nothing here is set up.
class VisualsTest : public WorldSceneTest {
protected:
    void SetUp() override {
        WorldSceneTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the scene is used.
        if (IsSkipped()) return;
        VisualsFiles::write(folders_);
        // Set before the world loads, so that a sound played during loading already goes to the
        // recorder.
        SoundController::instance()->setOutput(&sound_);
        // Reads the files written above, so it must follow write(). It also adds the tables and
        // world.cfg and starts the scripts.
        startWorld(VisualsFiles::scene(), {"dirs.xml"});
        ASSERT_TRUE(kestrel::Kestrel::setLanguage("ENG"));
        // Runs after startWorld() because that loads the recording script, whose buildBody merely
        // notes the call. This version replaces it and also attaches a node; loaded earlier, it
        // would be overwritten.
        kestrel::test::runLua(L, kBodyScript);
        ASSERT_TRUE(kestrel::EffectMan::instance()->load("datafiles/test/effects.eft"));
        std::srand(7);
        // Drops what loading played, so a test's first take() holds its own sounds.
        sound_.take();
    }
    void TearDown() override {
        // L is still null after a skipped SetUp, and then there is nothing to clear.
        if (L) {
            BloodbarController::instance()->clear();
            kestrel::EffectMan::instance()->clear();
            // The base TearDown shuts the world down, so the battle centre is reached while the
            // world is still loaded.
            GameWorld::instance().battleCenter()->clearResources();
        }
        WorldSceneTest::TearDown();
        // The controller keeps a pointer to sound_, which dies with the fixture. It is cleared
        // after the base TearDown, so sounds made during shutdown still have an output.
        SoundController::instance()->setOutput(nullptr);
        // The language sits in a singleton, so a test that changes it would otherwise affect the
        // next one.
        AppGame::instance()->setLanguage(1);
    }

    void run(const std::string& source) { kestrel::test::runLua(L, source); }
    std::string eval(const std::string& expression) { return kestrel::test::evalLua(L, expression); }
    static std::string logOf(const std::function<void()>& action) { return kestrel::test::capturedStderr(action); }

    // A building of the record on the cell, filed and given its agent.
    GameObject* building(const char* record, int32_t x, int32_t y, int32_t level = 0, uint32_t objectId = 0) {
        // Note the order: this helper takes level before objectId, newBuilding the other way
        // round. With objectId 0 the first tower is named "Tower" and the second "Tower1". The
        // result is null for an unknown record or an id already in use.
        return MapSeralizer::instance().newBuilding(1, id(record), objectId, level, x, y, false);
    }
    // A unit of the record and race on the cell.
    GameObject* unit(const char* record, int32_t x, int32_t y, int32_t race = 1) {
        kestrel::ref_ptr<GameObject> made = GameWorld::instance().troopCenter()->createTroopById(race, id(record), 0);
        if (made) made->setCoord({x, y, true}, true);
        // The local reference ends here, so the raw pointer is good only as long as the unit has
        // another owner. It is null if the unit could not be created.
        return made.get();
    }
    static kestrel::SpriteNode* spriteAt(GameObject* object, const char* path) {
        // The object must already have a body. The result is null both when the path leads nowhere
        // and when the node found is not a sprite, such as a group like "idle".
        return dynamic_cast<kestrel::SpriteNode*>(object->bodyNode()->findChildByFullId(path));
    }

    RecordingSoundOutput sound_;
};

}  // namespace worldtest
