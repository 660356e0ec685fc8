// The world with the engine layer's scene under it: game objects on their cells, the
// scene creator's pieces and pools, and the grid kept right as buildings and units go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/os/NotificationCenter.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "src/data/DataCenter.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"
#include "src/world/objects/Worker.h"
#include "src/world/visuals/BloodbarController.h"
#include "src/world/visuals/TombstoneController.h"
#include "tests/src/world/WorldFixture.h"

namespace worldtest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Takes map units, where a cell is half a unit wide, and runs them through the map's own matrix.
// Expected positions are built this way so that they do not rest on the Coord and cellToScene code
// under test: cell (5, 7) is map point (2.5, 3.5).
kestrel::Vector2F mapPoint(float x, float y) {
    kestrel::Vector2F p(x, y);
    mapToSceneMatrix().transformVector2D(p);
    return p;
}

// A scene point whose map position lies exactly on the line x = 0.
kestrel::Vector2F pointOnMapEdge() {
    // The start is already on the edge except for rounding in the matrix, which can leave
    // sceneToCell a hair away from 0. The loop then moves p.x by one representable float at a
    // time, down while the result is positive and up while it is negative. The step limit ends the
    // search even if no float maps to exactly 0.
    kestrel::Vector2F p = cellToScene(-0.5f, 7.5f);
    for (int i = 0; i < 100000 && sceneToCell(p.x, p.y).x != 0.0f; ++i) {
        p.x = std::nextafter(p.x, sceneToCell(p.x, p.y).x > 0.0f ? -100.0f : 100.0f);
    }
    return p;
}

// Starts a world for each test and makes buildings from record names. The objects made here are
// loose: a test that needs one on the grid goes through addBuilding and placeBuilding, or through
// MapSeralizer's newBuilding, which does the filing itself.
class GameObjectSceneTest : public WorldSceneTest {
protected:
    void SetUp() override {
        WorldSceneTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be asked
        // for here before a world is started.
        if (IsSkipped()) return;
        startWorld("");
    }
    // The caller owns the result through the ref_ptr; the object lasts as long as the test holds
    // it or something else refers to it.
    kestrel::ref_ptr<GameObject> make(const char* record, int32_t level = 0) {
        return GameWorld::instance().buildingCenter()->createBuilding(1, id(record), level, 0, false);
    }
    BuildingCenter& buildings() { return *GameWorld::instance().buildingCenter(); }
};

// Each row holds a function, so its object is not made until the loop at the end calls it, and the
// rows run in the order written. Results are compared as text, which lets one table check
// positions, draw orders and flags alike.
TEST_F(GameObjectSceneTest, ObjectsOnTheirCells) {
    struct Row {
        const char* what;
        std::function<std::string()> got;
        std::string want;
    };
    const Row rows[] = {
        {"an odd footprint centres on its cell",
         [&] {
             auto tower = make("Tower");
             // The coordinate is passed with odd as false, yet reads back as 1: the object's
             // footprint decides the flag, not the caller. The Cannon row shows the reverse, true
             // going in and 0 coming out.
             tower->setCoord({5, 7, false}, false);
             return std::to_string(tower->position().odd) + " " + text(tower->scenePosition());
         },
         "1 " + text(mapPoint(2.5f, 3.5f))},
        {"an even footprint sits on the cell's corner",
         [&] {
             auto cannon = make("Cannon");
             // An even footprint has no middle cell, so the object moves back by half a cell, a
             // quarter of a map unit: 5 * 0.5 - 0.25 = 2.25 and 7 * 0.5 - 0.25 = 3.25. The
             // position unit's translation has to agree with scenePosition.
             cannon->setCoord({5, 7, true}, false);
             return std::to_string(cannon->position().odd) + " " + text(cannon->scenePosition()) + " " +
                    text(*cannon->positionUnit()->getTranslate());
         },
         "0 " + text(mapPoint(2.25f, 3.25f)) + " " + text(mapPoint(2.25f, 3.25f))},
        {"draw order of an odd cell",
         [&] {
             auto tower = make("Tower");
             // A cell's draw order is (39 - x) * 1000 + (39 - y) * 40000. For (10, 10) that is
             // 29000 + 1160000 = 1189000. Each cell thus has a band of 1000 values, and a row of
             // 40 cells fills 40000.
             tower->setCoord({10, 10, true}, true);
             return std::to_string(tower->node()->getZ());
         },
         "1189000"},
        {"draw order of an even cell",
         [&] {
             auto cannon = make("Cannon");
             // Same cell as the Tower above but one higher, so an even footprint and an odd one on
             // the same cell do not tie.
             cannon->setCoord({10, 10, true}, true);
             return std::to_string(cannon->node()->getZ());
         },
         "1189001"},
        {"a soldier keeps the exact point, drawn by where it stands in its cell",
         [&] {
             auto soldier = GameWorld::instance().troopCenter()->createTroopById(1, id("Infantry"), 0);
             // The point is off the middle of its cell on purpose. It belongs to cell (10, 12),
             // but the soldier's scene position must stay the point itself and not move to the
             // cell's centre.
             const kestrel::Vector2F p = cellToScene(9.8f, 11.9f);
             soldier->setPositon(p, true);
             const kestrel::Vector2F s = cellToScene(10, 12);
             // The part of the draw order that comes from standing off the cell's centre, with the
             // y distance weighing 25 times the x distance. Taking it away leaves the cell's own
             // value: 29 * 1000 + 27 * 40000 = 1109000, the same as 1599000 - 10000 - 480000. It
             // is worked out in double and cut to an integer at the end.
             const int32_t within = int32_t(((double(s.x) - p.x) + 25.0 * (double(s.y) - p.y)) * 50.0);
             return std::to_string(soldier->position().x) + "," + std::to_string(soldier->position().y) + " " +
                    std::to_string(soldier->scenePosition() == p) + " " +
                    std::to_string(soldier->node()->getZ() - within);
         },
         "10,12 1 " + std::to_string(1599000 - 10000 - 480000)},
        {"a building snaps to the cell under the point",
         [&] {
             auto tower = make("Tower");
             // The same point as in the soldier's row, but a building gives up the exact position
             // and takes the centre of cell (10, 12).
             tower->setPositon(cellToScene(9.8f, 11.9f), false);
             return text(tower->scenePosition());
         },
         text(Coord{10, 12, true}.toScene())},
        {"a map coordinate of exactly 0 is cell -1",
         [&] {
             const Coord c = GameObject::cellUnder(pointOnMapEdge());
             return std::to_string(c.x);
         },
         "-1"},
        {"an upgrade by -1 is one level up, with the new capacity",
         [&] {
             auto store = make("Store", 2);
             // The return value is the id of the resource whose capacity went up, here the single
             // one that the Store keeps. An object with several stores returns 0 instead, as the
             // TownHall test shows.
             const uint32_t resource = store->notfyUpgradeOk(-1);
             return std::to_string(store->level()) + " " + std::to_string(resource == id("crystal")) + " " +
                    std::to_string(store->resouceStoredCaps(id("crystal")));
         },
         "3 1 5000"},
        {"side 3 leaves no agent",
         [&] {
             auto tower = make("Tower");
             // An agent has to exist first, otherwise the null check after side 3 would pass
             // without anything having been dropped.
             tower->attachAI(2);
             tower->attachAI(3);
             return std::to_string(tower->agent() == nullptr);
         },
         "1"},
        {"without a body the box is the footprint square",
         [&] {
             // Removed before make, since the body is built while the object is created. The
             // change stays in the Lua state, so this row comes last: rows after it would get
             // objects without bodies.
             kestrel::test::runLua(L, "GameEntity.buildBody = nil");
             auto tower = make("Tower");
             // The Tower covers three cells of half a unit, 1.5 across, so the box reaches 0.75
             // from the centre on each side.
             tower->setCoord({10, 10, true}, true);
             const kestrel::RectF& b = tower->box();
             const kestrel::Vector2F c = Coord{10, 10, true}.toScene();
             return text(b.lt - c) + " " + text(b.rb - c);
         },
         text({-0.75f, -0.75f}) + " " + text({0.75f, 0.75f})},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got(), r.want) << r.what;
}

// Bodies the scripts build, and the nodes the scripts and the battle hang on an object.
TEST_F(GameObjectSceneTest, NodesHungOnAnObject) {
    // The sprite's corners are not symmetric in y (-0.2 below, 1 above), so the box checks further
    // down can tell the body's outline from the footprint square.
    ASSERT_TRUE(write("datafiles/scene/nodes/body.x",
                      "<n t='scene2d.sprite' id='body'><sprite v0='-0.5, -0.2' v1='-0.5, 1' v2='0.5, 1' v3='0.5, -0.2'/></n>"));
    // Replaces the script hook before the Tower is made. The hook notes the type and whether this
    // is the first build, then hangs a fresh copy of the body file on the object through addBody,
    // the way game scripts do.
    kestrel::test::runLua(L, R"(
        function GameEntity.buildBody(object, first)
            calls[#calls + 1] = "buildBody " .. object:getTypeName() .. " " .. tostring(first)
            object:addBody(kestrel.Kestrel:sceneMgr():createNode2D("datafiles/scene/nodes/body.x"):get())
        end)");
    auto tower = make("Tower");
    // calls() hands over the recorded script calls and empties the list, so each later check sees
    // just what happened since the one before.
    EXPECT_THAT(calls(), ElementsAre("buildBody Tower true"));
    ASSERT_NE(tower->bodyNode(), nullptr);
    EXPECT_EQ(tower->bodyNode()->getParent(), tower->node());
    tower->setCoord({10, 10, true}, true);
    const kestrel::Vector2F c = tower->scenePosition();
    // The box is kept in scene coordinates and moves with the object. Taking away the object's
    // position gives back the sprite's own corners.
    const kestrel::RectF& b = tower->box();
    EXPECT_EQ(text(b.lt - c), text({-0.5f, -0.2f}));
    EXPECT_EQ(text(b.rb - c), text({0.5f, 1.0f}));
    EXPECT_NEAR(tower->tagOffset(), 1.0f, 1e-5f) << "to the top of the body";
    // An upgrade builds the body again, as a rebuild.
    kestrel::Node2D* old = tower->bodyNode();
    // An upgrade runs the hook again with first as false. The single child left under the node
    // shows that the new body replaced the old one and was not added beside it.
    tower->notfyUpgradeOk(1);
    EXPECT_THAT(calls(), ElementsAre("buildBody Tower false"));
    EXPECT_NE(tower->bodyNode(), old);
    EXPECT_EQ(tower->node()->childCount(), 1u);

    // Effect nodes by key: key 0 and nil keep nothing; a new node takes the key.
    kestrel::ref_ptr<kestrel::Node2D> spark = new kestrel::Node2D();
    // The test holds its own reference to both nodes, so they outlive being detached and can still
    // be asked for their parent.
    kestrel::ref_ptr<kestrel::Node2D> smoke = new kestrel::Node2D();
    tower->attachEffectNode(spark.get(), 0);
    tower->attachEffectNode(nullptr, 5);
    EXPECT_EQ(tower->effectNode(0), nullptr);
    EXPECT_EQ(tower->effectNode(5), nullptr);
    tower->attachEffectNode(spark.get(), 5);
    // attachEffectNode files the node under its key and leaves the tree alone, so hanging it under
    // the object is a separate step.
    tower->node()->addChild(spark.get());
    tower->attachEffectNode(smoke.get(), 5);
    EXPECT_EQ(tower->effectNode(5), smoke.get());
    EXPECT_EQ(spark->getParent(), tower->node()) << "the old node stays where it is";
    tower->node()->addChild(smoke.get());
    // Detaching does more than replacing: it forgets the key and also takes the node off its
    // parent. Replacing spark by smoke above left spark hanging.
    tower->detachEffectNode(5);
    EXPECT_EQ(tower->effectNode(5), nullptr);
    EXPECT_EQ(smoke->getParent(), nullptr);
    // So many keys and no more: a new key past them is refused, a key held takes a node.
    for (uint32_t key = 100; key < 100 + GameObject::kMaxEffectNodes; ++key) tower->attachEffectNode(spark.get(), key);
    // The loop above filled kMaxEffectNodes keys from 100 upward, so 99 would need one more place
    // and is dropped without an error. Key 100 is already held, so it can change its node even
    // when the table is full.
    tower->attachEffectNode(spark.get(), 99);
    EXPECT_EQ(tower->effectNode(99), nullptr);
    tower->attachEffectNode(smoke.get(), 100);
    EXPECT_EQ(tower->effectNode(100), smoke.get());
    // Empties the table again so that the checks below start without effect nodes.
    for (uint32_t key = 100; key < 100 + GameObject::kMaxEffectNodes; ++key) tower->detachEffectNode(key);
    // This one takes a record id, not a node, and goes to the scripts, which are told the object's
    // type and the id.
    tower->attachEffect(id("HealingSpell"));
    EXPECT_THAT(calls(), ElementsAre("attach Tower " + std::to_string(id("HealingSpell"))));

    // The agent nodes: kept, shown and hidden together, let go.
    EXPECT_TRUE(tower->emptyAtAgentNode());
    tower->addAgentNode(nullptr);
    EXPECT_TRUE(tower->emptyAtAgentNode());
    tower->addAgentNode(spark.get());
    tower->addAgentNode(smoke.get());
    // Works on the whole list at once; no single node can be chosen. Hiding keeps the nodes in the
    // list, which is why it is still not empty afterwards.
    tower->showAttachSolider(false);
    EXPECT_FALSE(smoke->getVisible());
    EXPECT_FALSE(tower->emptyAtAgentNode());
    tower->removeAllAgentNode();
    EXPECT_TRUE(tower->emptyAtAgentNode());
    EXPECT_EQ(spark->getParent(), nullptr);
    tower->addAgentNode(spark.get());
    // Also leaves the list empty. It is tried on a fresh entry because removeAllAgentNode has
    // already cleared the earlier ones.
    tower->destroyAgentNodes();
    EXPECT_EQ(tower->agentNodeCount(), 0u);

    // The bounce leaves a destroyed object alone.
    tower->setBounce({0, 0.1f}, {1.1f, 0.9f});
    EXPECT_EQ(*tower->bounceScaleUnit()->getScale(), kestrel::Vector2F(1.1f, 0.9f));
    // Once the status is STATUS_DESTROYED, setBounce changes nothing, so the scale stays at 1.1 by
    // 0.9 although 1 by 1 is asked for next.
    tower->setStatus(STATUS_DESTROYED);
    tower->setBounce({0, 0}, {1, 1});
    EXPECT_EQ(*tower->bounceScaleUnit()->getScale(), kestrel::Vector2F(1.1f, 0.9f));

    // One scratch object for records alone.
    const DataCenter* data = GameWorld::instance().dateCenter();
    // Each call fills the same object again and returns the same pointer. After the second call
    // proxy describes the Wall at level 0 and nothing of the Tower at level 2 is left, so a caller
    // has to finish with it before the next proxyFor. It has no scene node.
    GameObject* proxy = GameObject::proxyFor(1, 2, OBJC_DEFENSES, data->data(id("Tower")));
    EXPECT_EQ(GameObject::proxyFor(1, 0, OBJC_BARRIER, data->data(id("Wall"))), proxy);
    EXPECT_EQ(proxy->getTypeName(), "Wall");
    EXPECT_EQ(proxy->level(), 0);
    EXPECT_EQ(proxy->node(), nullptr);
}

// A body that is the object's own node, or a node above it, would hang the object under
// itself and the next tick would follow the loop until the stack ends: refused, from the
// scripts as an error naming the method, and the body stays as it was.
TEST_F(GameObjectSceneTest, ABodyIsNeverTheObjectsOwnNodeOrAboveIt) {
    auto tower = make("Tower");
    kestrel::ref_ptr<kestrel::Node2D> body = new kestrel::Node2D();
    // A valid body goes on first, so that the refusals below can be seen to leave it in place.
    tower->addBody(body.get());
    kestrel::Node2D* own = tower->node();
    kestrel::Node2D* root = kestrel::Kestrel::sceneMgr()->rootNode();
    ASSERT_NE(own, nullptr);
    // The cases rest on this: the object's node hangs directly under the root, which makes the
    // root one of its ancestors.
    ASSERT_EQ(own->getParent(), root);
    // Gives the scripts a global named tower, which the error cases use in their Lua lines.
    kestrel::ScriptSystem::instance().registerGlobalObject("GameObject", "tower", tower.get());
    const kestrel::test::ErrorCase cases[] = {
        {"tower:addBody(tower:node())", "GameObject:addBody: the node is the object's node or one of its ancestors"},
        {"tower:addBody(kestrel.Kestrel:sceneMgr():rootNode())",
         "GameObject:addBody: the node is the object's node or one of its ancestors"},
    };
    kestrel::test::expectErrors(L, cases);
    // From C++ the same refusal raises nothing: addBody returns and writes a line to stderr that
    // names the node. From a script it is an error.
    testing::internal::CaptureStderr();
    tower->addBody(own);
    tower->addBody(root);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("refused under '" + own->getName() + "': it is that node or one of its ancestors"));
    EXPECT_EQ(tower->bodyNode(), body.get());
    EXPECT_EQ(own->getParent(), root);
    EXPECT_EQ(root->getParent(), nullptr);
    // One child means that the valid body is still there and neither refused node was added.
    EXPECT_EQ(own->childCount(), 1u);
    manager_->onTimer(16);  // ends
}

// A unit moved every frame changes its node's z each time, and its body's with it.
TEST_F(GameObjectSceneTest, AUnitMovedForLongKeepsItsDrawOrder) {
    auto soldier = GameWorld::instance().troopCenter()->createTroopById(1, id("Infantry"), 0);
    kestrel::ref_ptr<kestrel::Node2D> body = new kestrel::Node2D();
    soldier->addBody(body.get());
    // 40 and 7 have no common factor, so the unit goes through all 280 pairs of column and row and
    // the draw order jumps up and down many times. The last frame, 3999, ends on column 39 and row
    // 2.
    for (int frame = 0; frame < 4000; ++frame) {
        soldier->setPositon(cellToScene(float(frame % 40), float(frame % 7)), true);
    }
    const kestrel::Vector2F last = cellToScene(3999 % 40, 3999 % 7);
    EXPECT_EQ(soldier->position().x, 39);
    // The node's z may differ from the cell's value by what the unit's place inside the cell adds,
    // hence the tolerance. For an odd cell at (39, 2) the cell's value is 37 * 40000 = 1480000.
    EXPECT_NEAR(soldier->node()->getZ(), GameObject::drawOrder(soldier->position()), 50);
    EXPECT_EQ(soldier->scenePosition(), last);
}

// Producers show their filling through their tasks; other stores tell the scripts how
// full they are, and an empty capacity counts as full as soon as anything is in it.
TEST_F(GameObjectSceneTest, StoresTellTheScriptsHowFullTheyAre) {
    const uint32_t crystal = id("crystal");
    auto mine = make("Mine");
    auto vault = make("Vault");
    // Drops whatever the scripts recorded while the two objects were made, so the first row starts
    // from an empty list.
    calls();
    // The Mine holds 500, so 250 is reported as 0.5 and 1000 is held at 1. With flag true the
    // Mine, a producer, reports nothing, while the Vault reports either way. The Vault's capacity
    // is empty: 10 counts as full, and 0 or -5 as nothing.
    struct Row {
        GameObject* object;
        int32_t amount;
        bool flag;
        std::vector<std::string> calls;
    } rows[] = {
        {mine.get(), 300, true, {}},
        {mine.get(), 250, false, {"updateStorage Mine 0.5000"}},
        {mine.get(), 1000, false, {"updateStorage Mine 1.0000"}},
        {vault.get(), 10, true, {"updateStorage Vault 1.0000"}},
        {vault.get(), 0, true, {"updateStorage Vault 0.0000"}},
        {vault.get(), -5, false, {"updateStorage Vault 0.0000"}},
    };
    for (const Row& r : rows) {
        r.object->updateResouceStored(crystal, r.amount, r.flag);
        EXPECT_EQ(calls(), r.calls) << r.object->getTypeName() << " " << r.amount;
        // Only the reported share is limited. The stored amount is kept as given, above the
        // capacity or below 0.
        EXPECT_EQ(r.object->resouceStored(crystal), r.amount);
    }
    // The Mine has no store for obsidian, so the update is ignored: the scripts hear nothing and
    // the amount still reads 0 below.
    mine->updateResouceStored(id("obsidian"), 5, false);
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_EQ(mine->resouceStoredCaps(crystal), 500);
    mine->setStatus(STATUS_BUILDING);
    // With the second argument true the status counts: under STATUS_BUILDING the capacity reads 0,
    // though without it the Mine has just reported 500.
    EXPECT_EQ(mine->resouceStoredCaps(crystal, true), 0);
    EXPECT_EQ(mine->resouceStored(id("obsidian")), 0);

    auto hall = make("TownHall");
    EXPECT_EQ(hall->stores().size(), 2u);
    // With two stores there is no single resource to name, so the upgrade returns 0 and the
    // crystal capacity stays at 1000.
    EXPECT_EQ(hall->notfyUpgradeOk(1), 0u) << "several stores keep their capacities";
    EXPECT_EQ(hall->resouceStoredCaps(crystal), 1000);
}

TEST_F(GameObjectSceneTest, AgentsStandOnTheGrid) {
    auto tower = make("Tower");
    // Filing comes before placing, and both come before attachAI, because the agent is put on the
    // cells that the building stands on.
    ASSERT_TRUE(buildings().addBuilding(tower.get()));
    ASSERT_TRUE(buildings().placeBuilding(tower.get(), {10, 10, true}, true));
    tower->attachAI(2);
    AgentObject* agent = tower->agent();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->kind, 2);
    EXPECT_EQ(agent->side, 2);
    EXPECT_EQ(agent->hold, 1);
    EXPECT_EQ(agent->gameObject, tower.get());
    int held = 0;
    for (int x = 0; x < 40; ++x) {
        // Counts over the whole 40 by 40 grid, so an agent left on a wrong cell would show as
        // well. A three by three footprint round (10, 10) gives nine cells, from (9, 9) to (11,
        // 11).
        for (int y = 0; y < 40; ++y) held += MapGrid::instance().cellAt(x, y)->agent.get() == agent ? 1 : 0;
    }
    EXPECT_EQ(held, 9);
    EXPECT_EQ(MapGrid::instance().cellAt(9, 9)->agent.get(), agent);

    // Turning the object off gives up the agent's hold but leaves it visible; the two are separate
    // values.
    tower->setAble(false);
    EXPECT_EQ(agent->hold, 0);
    EXPECT_EQ(agent->visible, 1);

    // Dropping the agent lets it forget the object.
    const kestrel::ref_ptr<AgentObject> kept = agent;
    // The test's own reference keeps the agent alive after the tower lets go of it, so its back
    // pointer can still be read. That pointer has to be null, or the agent would go on naming an
    // object that may be gone.
    tower->attachAI(3);
    EXPECT_EQ(kept->gameObject, nullptr);
}

// A building that never held its cells gives back none of its neighbours' cells.
TEST_F(GameObjectSceneTest, DestroyingABuildingFreesOnlyItsOwnCells) {
    MapSeralizer& builder = MapSeralizer::instance();
    // The wall on cell (0, 0) is the neighbour whose cell must survive when the building that was
    // never placed is destroyed.
    GameObject* wall = builder.newBuilding(1, id("Wall"), 1, 0, 0, 0, false);
    // Column 45 lies outside the 40 cells of the grid, so the tower gets an entry in the building
    // list but no cells.
    GameObject* refused = builder.newBuilding(1, id("Tower"), 2, 0, 45, 3, false);
    ASSERT_NE(refused, nullptr) << "filed though not placed";
    EXPECT_EQ(buildings().cellObjectId(0, 0), 1u);
    GameWorld::instance().destroyObject(refused);
    EXPECT_EQ(buildings().cellObjectId(0, 0), 1u);
    EXPECT_EQ(GameWorld::instance().buildingById(2), nullptr);

    GameObject* tower = builder.newBuilding(1, id("Tower"), 3, 0, 10, 10, false);
    // Tower 3 covers columns 9 to 11 and tower 4 columns 11 to 13. Placing does not refuse the
    // overlap: the later building takes column 11. Destroying tower 3 may then clear just the
    // cells that still carry its own id.
    GameObject* overlap = builder.newBuilding(1, id("Tower"), 4, 0, 12, 10, false);
    EXPECT_EQ(buildings().cellObjectId(11, 10), 4u);
    GameWorld::instance().destroyObject(tower);
    EXPECT_EQ(buildings().cellObjectId(9, 10), 0u);
    EXPECT_EQ(buildings().cellObjectId(11, 10), 4u) << "the cells the other building took stay its own";
    EXPECT_EQ(buildings().cellObjectId(13, 10), 4u);
    EXPECT_EQ(wall->position().x, 0);
    EXPECT_NE(overlap, nullptr);
}

// A unit stored in a building leaves its list when it goes, however it goes.
TEST_F(GameObjectSceneTest, UnitsLeaveTheListsThatStoreThem) {
    GameWorld& world = GameWorld::instance();
    GameObject* yard = MapSeralizer::instance().newBuilding(1, id("ShipYard"), 9, 0, 20, 20, false);
    ASSERT_NE(yard, nullptr);
    // Finishing the yard is what makes its ship. The ship is stored in the yard, carries
    // kStoredTroopMark in its user data and stands on the yard's cell. The returned 0 means that
    // no resource capacity changed.
    EXPECT_EQ(yard->notifyBuiltOk(), 0u);
    ASSERT_EQ(yard->storedObjectCount(), 1u);
    GameObject* ship = yard->storedObject(0);
    EXPECT_EQ(ship->getTypeName(), "AirShip");
    EXPECT_EQ(ship->userData(), kStoredTroopMark);
    EXPECT_EQ(ship->position().x, 20);

    // Clears the units from the world while the yard still lists one. The yard must drop its
    // entry, since the upgrade on the next line works with that list.
    world.cleanTroop(true);
    EXPECT_EQ(yard->storedObjectCount(), 0u);
    EXPECT_EQ(yard->notfyUpgradeOk(2), 0u);

    yard->notifyBuiltOk();
    ASSERT_EQ(yard->storedObjectCount(), 1u);
    // Here the yard goes first, with a ship still inside, and the call comes through the scripts'
    // world object.
    kestrel::test::runLua(L, "world:destroyObject(world:buildingById(9))");
    EXPECT_EQ(world.buildingById(9), nullptr);

    yard = MapSeralizer::instance().newBuilding(1, id("ShipYard"), 10, 0, 20, 20, false);
    yard->notifyBuiltOk();
    ship = yard->storedObject(0);
    // The count is compared with itself later, so it does not matter whether other ships from the
    // steps above are still filed.
    const size_t ships = world.troopCenter()->troops().at(id("AirShip")).size();
    // A unit is no building: destroying it leaves the yard's cells alone.
    world.destroyObject(ship);
    EXPECT_EQ(yard->storedObjectCount(), 0u);
    EXPECT_EQ(world.troopCenter()->troops().at(id("AirShip")).size(), ships - 1);
    EXPECT_EQ(world.buildingCenter()->cellObjectId(20, 20), 10u);
    // Two cells from the yard's centre, to show that the footprint is untouched well away from the
    // cell the ship stood on.
    EXPECT_EQ(world.buildingCenter()->cellObjectId(18, 18), 10u);

    // A store, then its stored unit, and the other way round.
    yard->notifyBuiltOk();
    GameObject* camp = MapSeralizer::instance().newBuilding(1, id("Store"), 11, 0, 5, 5, false);
    ship = yard->storedObject(0);
    // The ship came from the yard and is now put into the camp as well. The camp is destroyed
    // before the ship, so destroying the ship must not reach back into a camp that is gone, and
    // the yard must not be left with an entry for it.
    camp->addStoredObject(ship);
    world.destroyObject(camp);
    world.destroyObject(ship);
    EXPECT_EQ(yard->storedObjectCount(), 0u);
}

TEST_F(GameObjectSceneTest, WorkersWalkFromTheirHutToTheSite) {
    GameWorld& world = GameWorld::instance();
    GameObject* hut = MapSeralizer::instance().newBuilding(1, id("WorkerHut"), 5, 0, 4, 6, false);
    GameObject* site = MapSeralizer::instance().newBuilding(1, id("Tower"), 6, 0, 20, 21, false);
    // With true the worker starts at the hut; with false, further down, the same worker is put
    // straight beside the site. Beside means one column up and one row down from the building's
    // cell: (4, 6) gives (5, 5) and (20, 21) gives (21, 20).
    GameObject* worker = world.workerBuilding(hut, site, true);
    ASSERT_NE(worker, nullptr);
    auto* agent = dynamic_cast<Worker*>(worker->agent());
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->position.x, 5.0f) << "beside the hut";
    EXPECT_FLOAT_EQ(agent->position.y, 5.0f);
    // It sets off at once: drawn where its agent stands (half a cell back).
    EXPECT_EQ(text(worker->scenePosition()), text(cellToScene(4.5f, 4.5f)));
    EXPECT_EQ(agent->targetAgent(), site->agent()) << "the agent on the site's cell";
    EXPECT_EQ(world.workerBuilding(hut, site, false), worker);
    EXPECT_FLOAT_EQ(agent->position.x, 21.0f) << "beside the site";
    EXPECT_FLOAT_EQ(agent->position.y, 20.0f);
    EXPECT_EQ(text(worker->scenePosition()), text(cellToScene(20.5f, 19.5f)));
    // Ending the task turns the worker round: its target becomes the hut's agent.
    world.workerTaskEnd(hut, worker, false);
    EXPECT_EQ(agent->targetAgent(), hut->agent());
}

// ---- the scene creator ------------------------------------------------------------------

std::string barElement(const char* tag, const char* id, const char* num, const char* image = "datafiles/texture/bar.png") {
    // One bar element with a 64 by 32 texture: the upper half is the background, the lower half
    // the filled part. The image can be changed so that a test can pass a path that is to be
    // refused.
    return std::string("<") + tag + " id='" + id + "' num='" + num + "' size='1, 0.2' image='" + image +
           "' texSize='64, 32'><BackTexCoord value='0, 0, 64, 16'/><ProgressTexCoord value='0, 16, 64, 32'/></" +
           tag + ">";
}

// The fixed part sets up three progress bars, two hp bars and two labels of type 1; the arguments
// vary the tower step and add more bars and text pools. Infantry appears twice among the
// tombstones, to check that a repeated type counts once.
std::string sceneXml(const char* towerStep, const std::string& bloodBars, const std::string& textPools) {
    return std::string("<Scene root='world'><Camera position='1,2,20' target='1,2,0' fov='60'/><ToolNode>"
                       "<LightGround image='datafiles/texture/light.png'/>"
                       "<TowerCircle image='datafiles/texture/circle.png' detla_angle='") +
           towerStep +
           "'/><QuadArrow image='datafiles/texture/arrow.png'/>"
           "<BuildingFloor image='datafiles/texture/floor.png' z='5'/>"
           "<tools><t file='datafiles/scene/nodes/flag.x'/></tools></ToolNode>"
           "<Background file='datafiles/scene/nodes/ground.x'/>" +
           barElement("BuildingProBar", "probar", "3") + "<BloodBar>" + barElement("a", "hp", "2") + bloodBars +
           "</BloodBar><TextList><t type='1' size='20' num='2' color='255,0,0,255' shadow='true'/>" + textPools +
           "</TextList><BloorbarConfig building='1, 0.1' solider='2, 0.2'/><TombstoneArrary count='3'><t type='Infantry' node='ts_%s.x'/><t type='Archers' node='ts_%s.x'/><t type='Infantry' node='again.x'/></TombstoneArrary></Scene>";
}

// start() writes the files the configuration names and then loads it. It can be called several
// times in one test.
class SceneCreatorTest : public WorldSceneTest {
protected:
    void start(const char* towerStep = "5", const std::string& bloodBars = "", const std::string& textPools = "") {
        // These files have to exist before the world loads, because the configuration refers to
        // them. The ground is 20 by 16 and carries one child for each race, which the race scene
        // test shows and hides.
        ASSERT_TRUE(write("datafiles/scene/nodes/ground.x",
                          "<n t='scene2d.sprite' id='ground'><sprite v0='-10, -8' v1='-10, 8' v2='10, 8' v3='10, -8'/>"
                          "<node t='scene2d.node' id='mankind'/><node t='scene2d.node' id='orc'/></n>"));
        ASSERT_TRUE(write("datafiles/scene/nodes/flag.x", "<n t='scene2d.node' id='flag'/>"));
        const std::string scene = sceneXml(towerStep, bloodBars, textPools);
        // The first call has no Lua state yet and starts the world. Later calls in the same test
        // find one and load the new configuration into the running world.
        if (L) {
            reloadWorld(scene);
        } else {
            startWorld(scene);
        }
    }
    SceneCreator& creator() { return *GameWorld::instance().sceneCreator(); }
};

// A fan of one triangle per step up to a full turn, in a mesh of 1080 / step vertices.
TEST_F(SceneCreatorTest, TowerCircleSteps) {
    // slots is 1080 / step and filled is 3 * (360 / step), both in whole numbers. Step 7 has 154
    // slots, but 51 triangles use 153 of them; step 400 has 2 slots and no whole triangle. Steps
    // of 0 or less are taken as 5, with a log line.
    struct Row {
        const char* step;
        int32_t slots;
        int32_t filled;
        const char* log;
    } rows[] = {
        {"5", 216, 216, ""},
        {"7", 154, 153, ""},
        {"0", 216, 216, "tower circle step 0 taken as 5"},
        {"-3", 216, 216, "tower circle step -3 taken as 5"},
        {"400", 2, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.step);
        ::testing::internal::CaptureStderr();
        // Standard error is captured round the load, since the step is checked while the
        // configuration is read and not when the circle is built.
        start(r.step);
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (*r.log) {
            EXPECT_THAT(log, HasSubstr(r.log));
        }
        kestrel::ImageNode* circle = creator().buildTowerCircle(10.0f);
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(int32_t(circle->vertices().size()), r.slots);
        int32_t filled = 0;
        // Slots that no triangle uses keep the texture coordinate (0, 0), so counting the others
        // gives the number of filled vertices.
        for (const kestrel::Vector2F& uv : circle->texcoords()) filled += uv == kestrel::Vector2F(0, 0) ? 0 : 1;
        EXPECT_EQ(filled, r.filled);
        if (r.filled > 0) {
            // The last rim point is at the last whole step: 360 for 5, 357 for 7.
            const int32_t last = (360 / creator().towerCircleStep()) * creator().towerCircleStep();
            const float a = 0.5f * 10.0f * 0.8485363f;
            const float radians = float(last) * kestrel::kRadiansPerDegree;
            // filled counts from 1, so the last rim point sits at filled - 1. Row 400 has no such
            // vertex and is left out by the condition above.
            EXPECT_NEAR(circle->vertices()[size_t(r.filled - 1)].x, a * std::cos(radians), 1e-4f);
        }
    }
}

TEST_F(SceneCreatorTest, BuildsItsPiecesFromTheConfiguration) {
    start();
    SceneCreator& c = creator();
    kestrel::ISceneCamera* camera = manager_->getCamera();
    EXPECT_FLOAT_EQ(camera->getEyeZ(), 20.0f);
    EXPECT_FLOAT_EQ(camera->getTargetY(), 2.0f);
    EXPECT_FLOAT_EQ(camera->getFov(), 60.0f);
    EXPECT_EQ(c.rootName(), "world");
    ASSERT_NE(c.lightGround(), nullptr);
    EXPECT_FALSE(c.lightGround()->getVisible());
    EXPECT_EQ(c.lightGround()->getLayer(), RL_SCENE_FLOOR);
    EXPECT_EQ(c.lightGround()->getZ(), 101);
    ASSERT_NE(c.tileGrid(), nullptr);
    // Twenty-five tiles of six vertices each. A tile is 4 map units or 8 cells wide, so five by
    // five of them cover the 40 by 40 grid.
    EXPECT_EQ(c.tileGrid()->vertices().size(), 150u);
    EXPECT_EQ(c.tileGrid()->getParent(), nullptr) << "shown with a race scene only";
    ASSERT_NE(c.quadArrow(), nullptr);
    EXPECT_EQ(c.quadArrow()->texcoords()[6], kestrel::Vector2F(0.25f, 1.0f));
    ASSERT_NE(c.buildingFloor(), nullptr);
    EXPECT_EQ(c.buildingFloor()->getZ(), 5);
    EXPECT_EQ(c.barSize(0), kestrel::Vector2F(1.0f, 0.1f));
    EXPECT_EQ(c.barSize(1), kestrel::Vector2F(2.0f, 0.2f));
    // The creator passes the bar sizes on to the controller, so both have to give the same values.
    EXPECT_EQ(BloodbarController::instance()->barSize(0), kestrel::Vector2F(1.0f, 0.1f));
    EXPECT_EQ(BloodbarController::instance()->barSize(1), kestrel::Vector2F(2.0f, 0.2f));
    EXPECT_EQ(TombstoneController::instance()->types().size(), 2u) << "the tombstone types handed over";
    EXPECT_EQ(c.hitPointBars(), 2u);
    EXPECT_EQ(c.textPoolSize(1), 2);
    // Type 0 has no pool in this configuration and reads 0, while type 5 reads -1, so the two
    // cases can be told apart.
    EXPECT_EQ(c.textPoolSize(0), 0);
    EXPECT_EQ(c.textPoolSize(5), -1);
    // The tile grid's first tile: cells -0.25 to 3.75 map units on both axes.
    EXPECT_EQ(text(c.tileGrid()->vertices()[0]), text(mapPoint(-0.25f, -0.25f)));
    // The second tile along the first axis, its third corner.
    EXPECT_EQ(text(c.tileGrid()->vertices()[32]), text(mapPoint(7.75f, 3.75f)));

    ASSERT_NE(c.toolNode("flag"), nullptr);
    EXPECT_EQ(c.toolNode("nothing"), nullptr);
    // toolNode returns two values to the scripts, the node and its name; select(2, ...) picks the
    // name.
    EXPECT_EQ(kestrel::test::evalLua(L, "select(2, world:toolNode('flag'))"), "flag");
    EXPECT_EQ(kestrel::test::evalLua(L, "world:toolNode('flag') ~= nil"), "true");
    // The background is not there until a race scene is set; the next test sees it after
    // setRaceScene.
    EXPECT_EQ(kestrel::test::evalLua(L, "world:sceneCreator():getBackGround()"), "nil");
}

TEST_F(SceneCreatorTest, RaceScenesAndThePlayArea) {
    start();
    SceneCreator& c = creator();
    struct Row {
        const char* race;
        const char* texture;
        kestrel::ColorI colour;
    } rows[] = {
        {"orc", "datafiles/texture/orct.png", kestrel::ColorI(220, 220, 220, 140)},
        {"mankind", "datafiles/texture/mankindt.png", kestrel::ColorI(255, 255, 255, 190)},
    };
    // orc comes first and mankind second, so after the loop the orc child must be hidden again:
    // choosing a race also hides the one before.
    for (const Row& r : rows) {
        c.setRaceScene(r.race);
        ASSERT_NE(c.tileGrid()->getTexture(), nullptr);
        EXPECT_EQ(c.tileGrid()->getTexture()->getName().str(), r.texture);
        EXPECT_EQ(c.tileGrid()->getColor(), r.colour) << r.race;
        EXPECT_EQ(c.tileGrid()->getParent(), manager_->rootNode());
        kestrel::Node2D* background = c.getBackGround();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getLayer(), RL_BACKGROUND);
        EXPECT_TRUE(background->findChildByName(r.race)->getVisible());
        EXPECT_EQ(background->getParent(), manager_->rootNode());
    }
    EXPECT_FALSE(c.getBackGround()->findChildByName("orc")->getVisible());
    // The background spans 20 x 16: less half a unit and 0.4 on each side.
    const kestrel::RectF& area = c.playArea();
    EXPECT_FLOAT_EQ(area.lt.x, -9.5f);
    EXPECT_FLOAT_EQ(area.lt.y, -7.6f);
    EXPECT_FLOAT_EQ(area.rb.x, 9.5f);
    EXPECT_FLOAT_EQ(area.rb.y, 7.6f);
    EXPECT_EQ(kestrel::test::evalLua(L, "world:sceneCreator():getBackGround() ~= nil"), "true");

    // Hiding takes the tile grid and the background out of the tree but does not destroy them, so
    // both can still be reached.
    c.hideRaceScene();
    EXPECT_EQ(c.tileGrid()->getParent(), nullptr);
    EXPECT_EQ(c.getBackGround()->getParent(), nullptr);
}

TEST_F(SceneCreatorTest, ProgressBarsAreLentAndGivenBack) {
    start();
    SceneCreator& c = creator();
    ASSERT_EQ(c.freeProgressBars(), 3u);
    // Five nodes for three bars: enough to run the pool dry and then to see in which order
    // returned bars are lent again.
    kestrel::ref_ptr<kestrel::Node2D> nodes[5];
    for (auto& n : nodes) n = new kestrel::Node2D();
    kestrel::ProgressNode* first = c.attachProgressBar(nodes[0].get(), {0, 1});
    kestrel::ProgressNode* second = c.attachProgressBar(nodes[1].get(), {0, 1});
    ASSERT_NE(first, nullptr);
    // Asking again for the same node uses up no second bar, so the third bar is still free for
    // nodes[2].
    EXPECT_EQ(c.attachProgressBar(nodes[0].get(), {0, 2}), first) << "a node keeps its bar";
    EXPECT_EQ(first->getParent(), nodes[0].get());
    EXPECT_TRUE(first->getVisible());
    EXPECT_EQ(first->getLayer(), RL_SKY1);
    EXPECT_EQ(first->getId().str(), "probar");
    EXPECT_EQ(first->getSize(), kestrel::Vector2F(1.0f, 0.2f));
    kestrel::ProgressNode* third = c.attachProgressBar(nodes[2].get(), {0, 1});
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(c.attachProgressBar(nodes[3].get(), {0, 1}), nullptr) << "three bars only";

    // A detached bar goes to the end of the free list.
    EXPECT_TRUE(c.detachProgressBar(nodes[1].get()));
    EXPECT_TRUE(c.detachProgressBar(nodes[0].get()));
    EXPECT_FALSE(first->getVisible());
    EXPECT_EQ(first->getParent(), nullptr);
    // second was given back before first, so it is lent out first: the free list is a queue, not a
    // stack.
    EXPECT_EQ(c.attachProgressBar(nodes[3].get(), {0, 1}), second);
    EXPECT_EQ(c.attachProgressBar(nodes[4].get(), {0, 1}), first);
    EXPECT_NE(third, first);

    // Hit-point bars: the free ones first, then new copies, whatever is lent out.
    kestrel::ProgressNode* hp1 = c.takeHitPointBar(kestrel::HashString("hp"));
    kestrel::ProgressNode* hp2 = c.takeHitPointBar(kestrel::HashString("hp"));
    // The configuration makes two hp bars and both are lent out, so this call makes a copy. The
    // total grows to three, unlike the progress bars above, which run out. An id without a
    // prototype gives null.
    kestrel::ProgressNode* hp3 = c.takeHitPointBar(kestrel::HashString("hp"));
    ASSERT_NE(hp3, nullptr);
    EXPECT_NE(hp3, hp1);
    EXPECT_NE(hp3, hp2);
    EXPECT_EQ(c.hitPointBars(), 3u);
    EXPECT_EQ(c.takeHitPointBar(kestrel::HashString("none")), nullptr);
    c.returnHitPointBar(hp1);
    // hp1 is the one free bar at this point, so it comes back and no fourth is made.
    EXPECT_EQ(c.takeHitPointBar(kestrel::HashString("hp")), hp1);
}

TEST_F(SceneCreatorTest, TextLabelsAreLentAndGivenBack) {
    start();
    SceneCreator& c = creator();
    kestrel::ref_ptr<kestrel::Node2D> parent = new kestrel::Node2D();
    // A type without a pool gives null and leaves the parent untouched, as the child count shows.
    EXPECT_EQ(c.takeTextNode(0, parent.get()), nullptr);
    EXPECT_EQ(c.takeTextNode(9, parent.get()), nullptr);
    EXPECT_EQ(parent->childCount(), 0u);
    kestrel::StaticTextNode* label = c.takeTextNode(1, parent.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), parent.get());
    EXPECT_EQ(label->getLayer(), RL_SKY2);
    EXPECT_TRUE(label->getVisible());
    EXPECT_EQ(label->getColor(), kestrel::ColorI(255, 0, 0, 255));
    // rfind with position 0 looks at the start of the name alone, so this checks the prefix
    // whatever follows it.
    EXPECT_EQ(label->getName().rfind("textnode_", 0), 0u);
    EXPECT_NE(c.takeTextNode(1, parent.get()), nullptr);
    // The pool of two is empty now and does not grow, so the caller has to expect null.
    EXPECT_EQ(c.takeTextNode(1, parent.get()), nullptr);
    c.returnTextNode(1, label);
    // textPoolSize counts the free labels: 2 at the start, 0 with both lent out, 1 after this
    // return. The second label is still under the parent.
    EXPECT_EQ(c.textPoolSize(1), 1);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_FALSE(label->getVisible());
    EXPECT_EQ(parent->childCount(), 1u);
}

// The light ground lies on every free cell touching an occupied one.
TEST_F(SceneCreatorTest, LightGroundAndBuildingFloor) {
    start();
    SceneCreator& c = creator();
    // On an empty map the node is still returned, with an empty mesh; null means that the piece
    // was never set up, as in the missing camera test.
    EXPECT_EQ(c.buildLightGround()->vertices().size(), 0u) << "an empty map";
    MapSeralizer::instance().newBuilding(1, id("Tower"), 1, 0, 10, 10, false);
    kestrel::ImageNode* light = c.buildLightGround();
    // The Tower fills cells 9 to 11 on both axes. The ring round it is 5 * 5 - 9 = 16 cells,
    // diagonal neighbours included, with six vertices for each.
    ASSERT_EQ(light->vertices().size(), 16u * 6u);
    // The first quad is cell (8, 8)'s: half a map unit round (4, 4).
    EXPECT_EQ(text(light->vertices()[0]), text(mapPoint(3.75f, 3.75f)));
    EXPECT_EQ(text(light->vertices()[2]), text(mapPoint(4.25f, 4.25f)));

    // Three by two cells give six quads of six vertices, 36 in all. Cell (9, 9) has its centre at
    // (4.5, 4.5) and its first corner a quarter unit before it, at (4.25, 4.25). Vertex 12 opens
    // quad 2, cell (10, 9).
    kestrel::ImageNode* floor = c.showBuildingFloor({10, 10, true}, 3, 2, kestrel::ColorI(0, 255, 0, 128));
    ASSERT_EQ(floor->vertices().size(), 36u);
    EXPECT_EQ(floor->getColor(), kestrel::ColorI(0, 255, 0, 128));
    // Cell (9, 9) first, then (9, 10); the second column starts at quad 2.
    EXPECT_EQ(text(floor->vertices()[0]), text(mapPoint(4.25f, 4.25f)));
    EXPECT_EQ(text(floor->vertices()[12]), text(mapPoint(4.75f, 4.25f)));

    kestrel::ref_ptr<kestrel::Node2D> parent = new kestrel::Node2D();
    // Without a parent there is nothing to hang the arrow on, so the call reports false and leaves
    // the arrow out of the tree.
    EXPECT_FALSE(c.showQuadArrow(nullptr, 3, 3, {1, 1}));
    EXPECT_EQ(c.quadArrow()->getParent(), nullptr);
    EXPECT_TRUE(c.showQuadArrow(parent.get(), 3, 3, {1, 1}));
    EXPECT_EQ(c.quadArrow()->getParent(), parent.get());
    EXPECT_EQ(*c.quadArrow()->getTransformUnit(kestrel::TU_TRANSLATE)->getTranslate(), kestrel::Vector2F(1, 1));
    c.hideQuadArrow();
    EXPECT_EQ(c.quadArrow()->getParent(), nullptr);

    kestrel::Node2D* spline = c.createSplineNode(kestrel::ColorI(1, 2, 3, 4), 12);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->getZ(), 1000);
    // The spline starts hidden; whoever asks for it has to show it.
    EXPECT_FALSE(spline->getVisible());
    EXPECT_EQ(spline->getName().rfind("splinenode_", 0), 0u);
}

// world.cfg may arrive by download: pools are held to 1,024 nodes, counts below 0 make
// none (a bar element still its prototype), and file names stay among the data files.
TEST_F(SceneCreatorTest, DownloadedConfigurationsAreBounded) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Loads while both streams are captured: the cut counts are reported on stderr, the refused
    // paths on stdout by the engine.
    start("5", barElement("b", "big", "5000") + barElement("c", "none", "-4", "../../../../etc/passwd"),
          "<t type='2' num='-4'/><t type='3' num='99999' font='/etc/passwd'/>");
    const std::string engineLog = ::testing::internal::GetCapturedStdout();
    const std::string log = ::testing::internal::GetCapturedStderr();
    SceneCreator& c = creator();
    EXPECT_THAT(log, HasSubstr("num 5000 cut to 1024"));
    EXPECT_THAT(log, HasSubstr("num 99999 cut to 1024"));
    EXPECT_THAT(engineLog, HasSubstr("world bar: \"../../../../etc/passwd\" lies outside the program's files"));
    EXPECT_THAT(engineLog, HasSubstr("world text font: \"/etc/passwd\" lies outside"));
    // hp 2, big 1024, none its prototype alone.
    EXPECT_EQ(c.hitPointBars(), 2u + 1024u + 1u);
    kestrel::ProgressNode* none = c.takeHitPointBar(kestrel::HashString("none"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->backTexture(), nullptr) << "the refused image is not read";
    // A bar with an accepted image does have a texture, which shows that the null above comes from
    // the refused path.
    EXPECT_NE(c.takeHitPointBar(kestrel::HashString("hp"))->backTexture(), nullptr);
    EXPECT_EQ(c.textPoolSize(2), 0);
    // The refused font does not stop the pool from being made; only the count is cut.
    EXPECT_EQ(c.textPoolSize(3), 1024);
}

TEST_F(SceneCreatorTest, MissingCameraIsReported) {
    ::testing::internal::CaptureStderr();
    // Without a camera the set-up stops before the pieces are made. The creator itself still
    // exists, so each call has to answer with null and not reach for a missing piece.
    startWorld("<Scene/>");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("kestrel    error  world set up fail: not find camera config data."));
    EXPECT_EQ(creator().lightGround(), nullptr);
    EXPECT_EQ(creator().tileGrid(), nullptr);
    EXPECT_EQ(creator().buildLightGround(), nullptr);
    EXPECT_EQ(creator().buildTowerCircle(3), nullptr);
    EXPECT_EQ(creator().attachProgressBar(manager_->rootNode(), {0, 0}), nullptr);
}

}  // namespace
}  // namespace worldtest

namespace worldtest {
namespace {

// Records the local notifications it is asked for.
class RecordingNotifications : public kestrel::NotificationCenter {
public:
    // Keeps the text and the delay as one string, so a test can compare a whole list of reminders
    // at once.
    void addNotification(const char* text, uint32_t seconds) override {
        scheduled.push_back(std::string(text) + " after " + std::to_string(seconds));
    }
    std::vector<std::string> scheduled;
};

// Going down while the shield counts down leaves the player a reminder, in the
// language of the day.
class WorldShutdownTest : public kestrel::test::FacadeTest {};

// Runs the same load, countdown and shutdown twice, with no time left and with 90, and compares
// the reminders asked for.
TEST_F(WorldShutdownTest, ARunningCountdownLeavesAReminder) {
    writeConfig("<Kestrel><MutiLanuage value=\"datafiles/language\"/></Kestrel>");
    const std::string key = "TID_TUISONG_10";
    const std::string words = "Your shield is down";
    // Key and text each follow their length, written as two bytes with the low one first: 14 for
    // the key and 19 for the words. The second byte is fixed at 0, so both have to stay short. The
    // size 4 is given because the literal contains zero bytes, at which it would otherwise be cut.
    const std::string record = std::string("\x01\x00\x00\x00", 4) + char(key.size()) + '\0' + key +
                               char(words.size()) + '\0' + words;
    ASSERT_TRUE(folders_.writeBundle("datafiles/language/ENG.mlt", record));
    ASSERT_TRUE(kestrel::Kestrel::create("datafiles/xapp.cfg"));
    // The reminder's words come from the language file, so the language must be chosen before the
    // shutdown that looks them up.
    ASSERT_TRUE(kestrel::Kestrel::setLanguage("ENG"));
    WorldFiles::write();
    ASSERT_NE(WorldFiles::startScripts(), nullptr);
    // Nothing hands this object to the world: constructing it is enough for the reminders to
    // arrive here, so it has to exist before shutdown.
    RecordingNotifications notifications;
    GameWorld& world = GameWorld::instance();
    struct Row {
        uint32_t countdown;
        std::vector<std::string> scheduled;
    } rows[] = {{0, {}}, {90, {words + " after 90"}}};
    for (const Row& r : rows) {
        notifications.scheduled.clear();
        // Shutdown takes the centres down, so each round has to load the world again.
        world.loadWorld();
        // Set so that the check after shutdown shows the method being cleared, not merely absent
        // from the start.
        world.battleCenter()->setDeployMethod("BattleDeployedUpdater.deployedState");
        world.battleCenter()->onReceivedShiledTime(r.countdown);
        ::testing::internal::CaptureStderr();
        world.shutdown();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(notifications.scheduled, r.scheduled) << r.countdown;
        EXPECT_EQ(log.find("addNotification words: " + words + ", delay: 90") != std::string::npos, r.countdown > 0);
        // The battle centre can still be used after shutdown, while the building and data centres
        // are gone and read as null.
        EXPECT_FALSE(world.battleCenter()->hasDeployMethod());
        EXPECT_EQ(world.buildingCenter(), nullptr);
        EXPECT_EQ(world.dateCenter(), nullptr);
    }
    // The world is a single shared instance, so the countdown is stopped here to keep it from
    // running on into other tests.
    world.battleCenter()->stopShiled();
    WorldFiles::stop();
}

}  // namespace
}  // namespace worldtest
