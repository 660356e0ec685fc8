/*
 * Checks, mostly through Lua, how a saved layout becomes live buildings and soldiers. The scripts
 * call the published global, while the assertions look at the C++ singletons behind it: the
 * scene's race, the building cells, the troop lists and the log. A pass runs from beginSeralize to
 * endSeralize, yet buildings and soldiers can also be added with no pass open. That state outlives
 * a test, so the base fixture's TearDown shuts the world down and closes a pass still open.
 */
#include "src/world/MapSeralizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "src/app/GameClient.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"
#include "tests/src/world/WorldFixture.h"

namespace worldtest {
namespace {

using testing::HasSubstr;

// The scripts rebuild a layout through the global "cppmapSeralizer".
class MapSeralizerTest : public WorldTest {
protected:
    void TearDown() override {
        // The installed lookup captures a local of the test body by reference, and that local is
        // gone by now. It is dropped before the base TearDown runs world code.
        GameClient::instance().setStateLookup(nullptr);
        WorldTest::TearDown();
    }
    // Gives the record's hash as decimal digits, ready to be spliced into Lua source.
    std::string ids(const char* name) { return std::to_string(id(name)); }
    size_t airShips() {
        const auto& troops = world_.troopCenter()->troops();
        // Uses find, so asking about a type with no troops yields 0 and adds no entry.
        const auto found = troops.find(id("AirShip"));
        return found == troops.end() ? 0 : found->second.size();
    }
};

TEST_F(MapSeralizerTest, APassShowsTheRaceSceneOnce) {
    // The second begin arrives while the pass is open, so its race is ignored and the scene stays
    // "mankind".
    run("cppmapSeralizer:beginSeralize(MANKIND) cppmapSeralizer:beginSeralize(ORC)");
    EXPECT_EQ(world_.sceneCreator()->raceName(), "mankind");
    // The extra end meets a closed pass and changes nothing; the next begin then takes ORC.
    run("cppmapSeralizer:endSeralize() cppmapSeralizer:endSeralize() cppmapSeralizer:beginSeralize(ORC)");
    EXPECT_EQ(world_.sceneCreator()->raceName(), "orc");
    // Race 7 has no name, yet the pass still opens.
    run("cppmapSeralizer:endSeralize() cppmapSeralizer:beginSeralize(7)");
    EXPECT_EQ(world_.sceneCreator()->raceName(), "");
    EXPECT_TRUE(MapSeralizer::instance().isOpen());
}

TEST_F(MapSeralizerTest, NewBuildingsAreFiledPlacedAndGivenAgents) {
    // Object id 0 asks for a name taken from the record; 2 is the level and (10, 12) the cell.
    run("tower = cppmapSeralizer:newBuilding(MANKIND, " + ids("Tower") + ", 0, 2, 10, 12, true)");
    EXPECT_EQ(eval("tower:getTypeName() .. ' ' .. tower:level() .. ' ' .. tostring(tower:getCreatedByDefenseFacility())"),
              "Tower 2 true");
    EXPECT_EQ(eval("tower:ID() == " + ids("Tower")), "true") << "named after its record";
    EXPECT_EQ(eval("world:buildingById(tower:ID()) == tower"), "true");
    // The tower is 3x3, so (11, 13) belongs to it although it was placed at (10, 12).
    EXPECT_EQ(world_.buildingCenter()->cellObjectId(11, 13), id("Tower"));
    // "Tower" is taken by now, so the next object with id 0 is named "Tower1".
    EXPECT_EQ(eval("cppmapSeralizer:newBuilding(MANKIND, " + ids("Tower") + ", 0, 0, 20, 20, false):ID() == " +
                   ids("Tower1")),
              "true");

    const std::string unknown = std::to_string(id("Nothing"));
    // Two lines are expected: the data lookup fails first, then the creation reports the record
    // and the object id 77.
    EXPECT_EQ(logOf([&] {
                  EXPECT_EQ(eval("cppmapSeralizer:newBuilding(MANKIND, " + unknown + ", 77, 0, 1, 1, false)"), "nil");
              }),
              "kestrel    warn  DataCenter no data: " + unknown +
                  "\nkestrel    error  map seralizer new building world create object fail : < gd: " + unknown +
                  ", gsd: 77 >\n");
    // A layout naming one object id twice keeps the first.
    run("wall = cppmapSeralizer:newBuilding(MANKIND, " + ids("Wall") + ", 5, 0, 1, 1, false)");
    EXPECT_THAT(logOf([&] {
                    EXPECT_EQ(eval("cppmapSeralizer:newBuilding(MANKIND, " + ids("Tower") + ", 5, 0, 30, 30, false)"),
                              "nil");
                }),
                HasSubstr("map seralizer repeated building : < gd: " + ids("Tower") + ", gsd: 5 >"));
    EXPECT_EQ(eval("world:buildingById(5) == wall"), "true");
    // The refused tower must leave no trace: its cell stays empty, and the count below is 2, for
    // "Tower" and "Tower1".
    EXPECT_EQ(world_.buildingCenter()->cellObjectId(30, 30), 0u);
    EXPECT_EQ(world_.builtNum(id("Tower")), 2);
}

// Home scenes give each ship yard its air ship when the pass closes; battle views get
// none.
TEST_F(MapSeralizerTest, HomeScenesGiveShipYardsTheirAirShips) {
    bool warActive = false;
    GameClient::instance().setStateLookup([&](const std::string& name) { return name == "WarState" && warActive; });
    struct Row {
        int32_t mode;
        bool war;
        size_t ships;
    } rows[] = {{0, false, 2}, {3, false, 0}, {15, false, 2}, {4, true, 0}, {4, false, 0}, {1, false, 2}, {13, false, 0}};
    for (const Row& r : rows) {
        // The rows reuse object ids 1 and 2, which would be refused as repeated if the last row's
        // yards were still filed.
        world_.clearScene();
        GameController::instance().setGameMode(r.mode);
        warActive = r.war;
        run("cppmapSeralizer:beginSeralize(MANKIND)"
            "cppmapSeralizer:newBuilding(MANKIND, " + ids("ShipYard") + ", 1, 0, 10, 10, false)"
            "cppmapSeralizer:newBuilding(MANKIND, " + ids("ShipYard") + ", 2, 0, 20, 20, false)"
            "cppmapSeralizer:endSeralize()");
        EXPECT_EQ(airShips(), r.ships) << "mode " << r.mode;
        // Two ships over two yards means one stored in each, so 2 / 2 = 1, or 0 where none are
        // given.
        EXPECT_EQ(world_.buildingById(1)->storedObjectCount(), r.ships / 2) << "mode " << r.mode;
    }
}

TEST_F(MapSeralizerTest, SoldiersAroundABuilding) {
    EXPECT_THAT(logOf([&] { EXPECT_EQ(eval("cppmapSeralizer:seralizeBuildingSolider(99, 0, 1, " + ids("Infantry") +
                                           ", 0, 3)"),
                                      "false"); }),
                HasSubstr("MapSeralizer    error  seralizeBuildingSolider failed buildingId:99"));
    run("cppmapSeralizer:newBuilding(MANKIND, " + ids("Tower") + ", 9, 0, 10, 10, false)");
    // The last argument is the number of soldiers: zero is a success that creates nothing.
    EXPECT_EQ(eval("cppmapSeralizer:seralizeBuildingSolider(9, 0, 1, " + ids("Infantry") + ", 2, 0)"), "true");
    EXPECT_TRUE(world_.troopCenter()->troops().empty());

    // "Griffin" has no record, so no soldier appears, but the call still returns true and leaves
    // just a log line.
    EXPECT_THAT(logOf([&] {
                    EXPECT_EQ(eval("cppmapSeralizer:seralizeBuildingSolider(9, 0, 1, " + ids("Griffin") + ", 2, 3)"),
                              "true");
                }),
                HasSubstr("seralizeBuildingSolider no soldier " + ids("Griffin")));
    EXPECT_TRUE(world_.troopCenter()->troops().empty());

    std::srand(3);
    // Level 2 and count 3 come back below as three soldiers of level 2, each with an agent.
    EXPECT_EQ(eval("cppmapSeralizer:seralizeBuildingSolider(9, 0, 10, " + ids("Infantry") + ", 2, 3)"), "true");
    const auto& soldiers = world_.troopCenter()->troops().at(id("Infantry"));
    ASSERT_EQ(soldiers.size(), 3u);
    for (const auto& soldier : soldiers) {
        EXPECT_EQ(soldier->getRace(), 2) << "the other race defends";
        EXPECT_EQ(soldier->level(), 2);
        EXPECT_NE(soldier->agent(), nullptr);
    }
}

}  // namespace
}  // namespace worldtest
