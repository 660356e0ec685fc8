// The building and troop centres: names, filing, the troop list the scripts read.
#include <gtest/gtest.h>

#include <string>

#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"
#include "tests/src/world/WorldFixture.h"

namespace worldtest {
namespace {

// Both centres belong to the fixture's world_, so every test files into the same world it
// inspects. The tests hold what they create in ref_ptr, which keeps an object readable after its
// centre has dropped it.
class CentresTest : public WorldTest {
protected:
    BuildingCenter& buildings() { return *world_.buildingCenter(); }
    TroopCenter& troops() { return *world_.troopCenter(); }
};

// Each new building is named after its record, with a number once the name is taken;
// city editing names its buildings apart.
TEST_F(CentresTest, NewBuildingsTakeTheFirstFreeName) {
    struct Row {
        int32_t mode;
        std::vector<std::string> names;
    } rows[] = {
        {0, {"Tower", "Tower1", "Tower2"}},
        {14, {"bigmapTower", "Tower1", "Tower2"}},
    };
    for (const Row& r : rows) {
        // Clearing gives the names back: the second row expects "Tower1" again although the first
        // row filed one.
        buildings().clearAll();
        GameController::instance().setGameMode(r.mode);
        for (const std::string& name : r.names) {
            // With 0 as the fourth argument the id comes from the chosen name; the next test
            // passes 7 there and finds the building under 7.
            const kestrel::ref_ptr<GameObject> tower = buildings().createBuilding(1, id("Tower"), 0, 0, false);
            ASSERT_NE(tower, nullptr);
            EXPECT_EQ(tower->ID(), id(name.c_str())) << "mode " << r.mode << ": " << name;
            // Filed before the next is made.
            EXPECT_TRUE(buildings().addBuilding(tower.get()));
        }
    }
    EXPECT_EQ(buildings().createBuilding(1, id("Nothing"), 0, 0, false), nullptr);
    EXPECT_EQ(buildings().createBuilding(5, id("Tower"), 0, 0, false), nullptr) << "a race without tables";
}

TEST_F(CentresTest, FilingAndClearing) {
    const kestrel::ref_ptr<GameObject> tower = buildings().createBuilding(1, id("Tower"), 0, 7, false);
    // Creating does not check the id against other buildings: both get 7, and the clash only shows
    // when the second is filed.
    const kestrel::ref_ptr<GameObject> twin = buildings().createBuilding(1, id("Tower"), 0, 7, false);
    EXPECT_TRUE(buildings().addBuilding(tower.get()));
    EXPECT_TRUE(buildings().addBuilding(tower.get())) << "filed once";
    EXPECT_FALSE(buildings().addBuilding(twin.get())) << "the id is taken";
    ASSERT_EQ(buildings().buildingsOfType(id("Tower"))->size(), 1u);
    EXPECT_EQ(buildings().buildingById(7), tower.get());
    // A lookup at -1 or 40 gives 0, the same answer as a cell nobody holds.
    EXPECT_EQ(buildings().cellObjectId(-1, 0), 0u);
    EXPECT_EQ(buildings().cellObjectId(40, 0), 0u);

    // A building never built leaves the grid alone.
    ASSERT_TRUE(buildings().map().occupy({0, 0, true}, 99, 0, 3, 3));
    // The status has to be set before the destroy, which depends on it. Cell (0, 0) is held by 99,
    // so a destroy that emptied it would turn the 99 expected below into 0.
    tower->setStatus(STATUS_NOT_BUILT);
    buildings().destroyBuilding(tower.get());
    EXPECT_TRUE(tower->isDiscarded());
    EXPECT_EQ(buildings().cellObjectId(0, 0), 99u);
    EXPECT_EQ(buildings().buildingById(7), nullptr);

    // Destroying the tower freed id 7, so the twin refused earlier is now accepted.
    EXPECT_TRUE(buildings().addBuilding(twin.get()));
    buildings().clearAll();
    EXPECT_TRUE(twin->isDiscarded());
    ASSERT_NE(buildings().buildingsOfType(id("Tower")), nullptr);
    EXPECT_TRUE(buildings().buildingsOfType(id("Tower"))->empty()) << "a known type stays known";
    EXPECT_EQ(buildings().buildingsOfType(id("Wall")), nullptr);
    // Clearing also wipes cells whose holder was never filed, such as those of 99.
    EXPECT_EQ(buildings().cellObjectId(0, 0), 0u);
}

TEST_F(CentresTest, TroopsCountFromOneAndListByType) {
    const kestrel::ref_ptr<GameObject> first = troops().createTroopById(1, id("Infantry"), 1);
    const kestrel::ref_ptr<GameObject> second = troops().createTroopById(1, id("Infantry"), 3);
    const kestrel::ref_ptr<GameObject> third = troops().createTroopById(1, id("Infantry"), 3);
    const kestrel::ref_ptr<GameObject> archer = troops().createTroopById(1, id("Archers"), 0);
    EXPECT_NE(first->ID(), 0u);
    EXPECT_EQ(second->ID(), first->ID() + 1);
    EXPECT_EQ(troops().createTroopById(1, id("Nothing"), 0), nullptr);
    // No troop carries user data 4 yet, and no match gives an empty string, not "[]".
    EXPECT_EQ(troops().troopJson(4, STATUS_IDLE), "");
    // The first infantry is left out on purpose: "nm" counts the two marked units, while "lv"
    // shows the first one's 1 and not their 3.
    second->setUserData(4);
    third->setUserData(4);
    archer->setUserData(4);
    archer->setStatus(STATUS_WORKING);
    // The level is the type's first unit's, whether it counts or not.
    const std::string expected = "{\"gd\":" + std::to_string(id("Infantry")) + ",\"lv\":1,\"nm\":2}";
    const std::string archers = "{\"gd\":" + std::to_string(id("Archers")) + ",\"lv\":0,\"nm\":1}";
    EXPECT_EQ(troops().troopJson(4, STATUS_IDLE), "[" + expected + "]");
    archer->setStatus(STATUS_IDLE);
    // Types are listed by ascending id, so the expected order is worked out from the ids and not
    // from the order of creation.
    EXPECT_EQ(troops().troopJson(4, STATUS_IDLE),
              id("Archers") < id("Infantry") ? "[" + archers + "," + expected + "]" : "[" + expected + "," + archers + "]");

    // The 5 is the new level, not an increase: the third unit goes from 3 to 5, and other types
    // keep theirs.
    troops().upgradeTroops(id("Infantry"), 5);
    EXPECT_EQ(third->level(), 5);
    EXPECT_EQ(archer->level(), 0);
    EXPECT_EQ(troops().troopByObjectId(id("Infantry"), third->ID()), third.get());
    troops().removeTroop(third.get());
    EXPECT_TRUE(third->isDiscarded());
    EXPECT_EQ(troops().troopByObjectId(id("Infantry"), third->ID()), nullptr);
    // Removing a troop that is already gone, or null, changes nothing: the two other infantry stay
    // listed.
    troops().removeTroop(third.get());
    troops().removeTroop(nullptr);
    EXPECT_EQ(troops().troops().at(id("Infantry")).size(), 2u);
}

}  // namespace
}  // namespace worldtest
