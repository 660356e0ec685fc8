// What decorates game objects: hit-point bars lent while they take damage, the bounce
// and labels of the selected building, the troops boarded by a drop-army display and
// the light ground of the attack scenes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/GameController.h"
#include "src/world/visuals/BloodbarController.h"
#include "src/world/visuals/BuildingClickEffector.h"
#include "src/world/visuals/DropArmyDisplay.h"
#include "src/world/visuals/LightGrounndController.h"
#include "src/world/SceneCreator.h"
#include "tests/src/world/VisualsFixture.h"
#include "wren/base/Ref.h"

namespace worldtest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

BloodbarController& bars() { return *BloodbarController::instance(); }

class BarsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The counts below start from an empty pool: a battle of an earlier test that
        // ended without its controller going may have left its blocks behind.
        bars().clear();
    }
    void TearDown() override {
        bars().clear();
        GameWorld::instance().battleCenter()->clearResources();
        WorldTest::TearDown();
    }
    GameObject* building(const char* record, int32_t x, int32_t y) {
        return MapSeralizer::instance().newBuilding(1, id(record), 0, 0, x, y, false);
    }
};

// With the 40 ms ticks of a battle: a bar unchanged for more than three seconds goes
// back on the tick that passes 3,000 ms, and its object forgets it.
TEST_F(BarsTest, ABarGoesBackOnTheTickAfterThreeSeconds) {
    GameObject* still = building("Tower", 10, 10);
    GameObject* hitAgain = building("Tower", 20, 20);
    still->showDamage(0.5f);
    hitAgain->showDamage(0.5f);
    ASSERT_NE(still->bloodbar(), nullptr);
    EXPECT_EQ(still->bloodbar()->listener, still);
    for (int tick = 1; tick <= 75; ++tick) {
        ASSERT_TRUE(bars().onTimer(40));
        if (tick == 25) hitAgain->showDamage(0.4f);
    }
    EXPECT_NE(still->bloodbar(), nullptr) << "3,000 ms is not more than three seconds";
    bars().onTimer(40);
    EXPECT_EQ(still->bloodbar(), nullptr) << "taken back at 3,040 ms";
    EXPECT_NE(hitAgain->bloodbar(), nullptr) << "a change starts the countdown again";
    EXPECT_EQ(bars().activeCount(), 1u);
    for (int tick = 0; tick < 25; ++tick) bars().onTimer(40);
    EXPECT_EQ(hitAgain->bloodbar(), nullptr);
    EXPECT_EQ(bars().activeCount(), 0u);
}

TEST_F(BarsTest, BarsComeInBlocksOf64) {
    EXPECT_EQ(bars().acquire(nullptr, 2, 0, {}), nullptr) << "kind 2 is neither own nor enemy";
    EXPECT_EQ(bars().barCount(), 0u) << "and takes nothing";
    std::vector<Bloodbar*> lent;
    for (int i = 0; i < 65; ++i) lent.push_back(bars().acquire(nullptr, i % 2, 0, {}));
    EXPECT_EQ(bars().barCount(), 128u);
    EXPECT_EQ(bars().activeCount(), 65u);
    // Giving one back twice, or one never lent, changes nothing the second time.
    bars().release(lent[3]);
    bars().release(lent[3]);
    EXPECT_EQ(bars().activeCount(), 64u);
    EXPECT_EQ(bars().freeCount(), 64u);
    bars().releaseAll();
    EXPECT_EQ(bars().freeCount(), 128u);
    // The freed bars are used again before any new block.
    for (int i = 0; i < 128; ++i) bars().acquire(nullptr, 0, 1, {});
    EXPECT_EQ(bars().barCount(), 128u);
}

// The objects showing bars forget them when the controller lets every bar go.
TEST_F(BarsTest, ClearingTellsTheObjects) {
    GameObject* tower = building("Tower", 10, 10);
    tower->showDamage(0.9f);
    bars().clear();
    EXPECT_EQ(tower->bloodbar(), nullptr);
    EXPECT_EQ(bars().barCount(), 0u);
    tower->showDamage(0.8f);
    EXPECT_NE(tower->bloodbar(), nullptr) << "a new bar from a new block";
}

// Damage books plunder: a store gives up the damaged part of what it held, in 64 bits,
// as the amount taken by each hit, summed in the building's one record; a defence
// without stores books its percentage.
TEST_F(BarsTest, DamageBooksPlunder) {
    BattleCenter& battle = *GameWorld::instance().battleCenter();
    // The world's battle centre keeps its books across tests: each check reads the
    // record of its building and what was added to it.
    const auto booked = [&battle](const GameObject* building) {
        for (const BattleCenter::DestroyedBuilding& d : battle.destroyed()) {
            if (d.gsd == building->ID()) return d;
        }
        return BattleCenter::DestroyedBuilding{};
    };
    GameObject* store = building("Store", 10, 10);
    const int32_t before = booked(store).nm;
    store->updateResouceStored(id("crystal"), 1000);
    store->showDamage(0.25f);
    EXPECT_EQ(store->resouceStored(id("crystal")), 250);
    EXPECT_EQ(booked(store).gsd, store->ID());
    EXPECT_EQ(booked(store).rt, id("crystal"));
    EXPECT_EQ(booked(store).per, 75);
    EXPECT_EQ(booked(store).nm - before, 750);
    store->showDamage(0.0f);
    EXPECT_EQ(store->resouceStored(id("crystal")), 0);
    EXPECT_EQ(booked(store).nm - before, 1000) << "only what is left is taken";
    EXPECT_EQ(booked(store).per, 100);

    // A store holding more than 2^31 / 100: the product does not overflow.
    GameObject* vault = building("Store", 20, 20);
    vault->updateResouceStored(id("crystal"), 2000000000);
    vault->showDamage(0.5f);
    EXPECT_EQ(vault->resouceStored(id("crystal")), 1000000000);

    GameObject* tower = building("Tower", 30, 30);
    tower->showDamage(0.5f);
    EXPECT_EQ(booked(tower).gsd, tower->ID());
    EXPECT_EQ(booked(tower).per, 50);
    const size_t records = battle.destroyed().size();
    GameObject* wall = building("Wall", 5, 5);
    wall->showDamage(0.5f);
    EXPECT_EQ(battle.destroyed().size(), records) << "a wall holds no plunder";
    // A fraction outside 0 to 1, or none at all, is held to the bar's range.
    tower->showDamage(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(booked(tower).per, 100);
    tower->showDamage(7.0f);
    EXPECT_EQ(booked(tower).per, 0);
}

// ---- with the scene -----------------------------------------------------------------

class MarkersTest : public VisualsTest {};

// A building's bar hangs 0.1 above its box's height with size 1; a unit's 0.1 above
// its box's top with size 0; a unit of the other race takes an enemy bar.
TEST_F(MarkersTest, ShowDamageHangsTheBarAboveTheObject) {
    GameObject* tower = building("Tower", 10, 10);
    GameObject* own = unit("Infantry", 20, 20);
    GameObject* enemy = unit("Infantry", 22, 22, 2);
    tower->showDamage(0.4f);
    own->showDamage(0.6f);
    enemy->showDamage(0.7f);
    struct Row {
        const char* what;
        GameObject* object;
        const char* pool;
        kestrel::Vector2F centre;
        kestrel::Vector2F size;
        float percent;
    } rows[] = {
        // Box 1.2 high.
        {"building", tower, "0", {0.0f, 1.3f}, {2.0f, 0.2f}, 0.4f},
        // Half the box (0.6) plus its middle above the node (0.4).
        {"unit", own, "0", {0.0f, 1.1f}, {1.0f, 0.1f}, 0.6f},
        {"enemy unit", enemy, "1", {0.0f, 1.1f}, {1.0f, 0.1f}, 0.7f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NE(r.object->bloodbar(), nullptr);
        kestrel::ProgressNode* node = r.object->bloodbar()->node;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getId().str(), r.pool);
        EXPECT_EQ(node->getParent(), r.object->node());
        EXPECT_EQ(text(node->getCenter()), text(r.centre));
        EXPECT_EQ(node->getSize(), r.size);
        EXPECT_FLOAT_EQ(node->getPercent(), r.percent);
        EXPECT_TRUE(node->getVisible());
    }
    // Taken back: out of the scene and into its pool again.
    SceneCreator& creator = *GameWorld::instance().sceneCreator();
    const size_t free = creator.freeHitPointBars();
    kestrel::ref_ptr<kestrel::ProgressNode> node = tower->bloodbar()->node;
    bars().release(tower->bloodbar());
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(creator.freeHitPointBars(), free + 1);
    EXPECT_EQ(tower->bloodbar(), nullptr);
    // An object that goes gives its bar back.
    GameWorld::instance().destroyObject(own);
    EXPECT_EQ(bars().activeCount(), 1u);
}

// The selected building grows by a fifth and back over 300 ms.
TEST_F(MarkersTest, TheSelectedBuildingBouncesOnce) {
    GameObject* tower = building("Tower", 10, 10, 1);
    kestrel::ref_ptr<kestrel::Node2D> head = new kestrel::Node2D();
    head->setId("head_st");
    tower->node()->addChild(head.get());
    BuildingClickEffector effector;
    effector.start(tower);
    EXPECT_EQ(effector.target(), tower);
    EXPECT_FALSE(head->getVisible()) << "the head mark hides while selected";
    for (float scale : {1.1f, 1.2f, 1.1f, 1.0f}) {
        ASSERT_TRUE(effector.onTimer(75));
        EXPECT_NEAR(effector.bounceScale().x, scale, 1e-5f);
        EXPECT_NEAR(tower->bounceScaleUnit()->getScale()->y, scale, 1e-5f);
    }
    EXPECT_FALSE(effector.onTimer(75)) << "the tick after the bounce ends the timer";

    // Selecting it again while it bounces does not start over.
    effector.start(tower);
    effector.onTimer(75);
    effector.start(tower);
    EXPECT_TRUE(effector.onTimer(75));
    EXPECT_NEAR(effector.bounceScale().x, 1.2f, 1e-5f);

    effector.disableEffector(true);
    EXPECT_EQ(effector.target(), nullptr);
    EXPECT_TRUE(head->getVisible());
    EXPECT_EQ(*tower->bounceScaleUnit()->getScale(), kestrel::Vector2F(1.0f, 1.0f));
    EXPECT_EQ(effector.nameLabel(), nullptr);

    tower->setStatus(STATUS_DESTROYED);
    effector.start(tower);
    EXPECT_EQ(effector.target(), nullptr) << "a destroyed building is not selected";
}

// The level shows for records of more than one level, walls and decorations show their
// name only; the labels come from the pools and go back to them.
TEST_F(MarkersTest, NameAndLevelLabels) {
    SceneCreator& creator = *GameWorld::instance().sceneCreator();
    struct Row {
        const char* record;
        int32_t level;
        std::string name;
        std::string levelText;  // "" for none
    } rows[] = {
        {"Tower", 0, "Arrow tower", "Lv.1"},
        {"Tower", 2, "Arrow tower", "Lv.3"},
        {"Mine", 0, "Mine", ""},  // MaxLevel 1
        {"Wall", 3, "Wall", ""},  // a wall, whatever its levels
    };
    int x = 4;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.record) + " " + std::to_string(r.level));
        GameObject* object = building(r.record, x += 5, 10, r.level);
        BuildingClickEffector effector;
        effector.start(object);
        ASSERT_NE(effector.nameLabel(), nullptr);
        EXPECT_EQ(effector.nameLabel()->getText(), r.name);
        EXPECT_EQ(effector.nameLabel()->getParent(), object->node());
        EXPECT_EQ(effector.nameLabel()->getZ(), 10001);
        if (r.levelText.empty()) {
            EXPECT_EQ(effector.levelLabel(), nullptr);
        } else {
            ASSERT_NE(effector.levelLabel(), nullptr);
            EXPECT_EQ(effector.levelLabel()->getText(), r.levelText);
            EXPECT_EQ(effector.levelLabel()->getZ(), 10000);
            EXPECT_GE(effector.nameLabel()->getPosition().y, effector.levelLabel()->getPosition().y);
        }
        effector.disableEffector(true);
        EXPECT_EQ(creator.textPoolSize(0), 4);
        EXPECT_EQ(creator.textPoolSize(1), 4);
    }
    // A busy building leaves room for its progress bar.
    GameObject* tower = building("Tower", 30, 30);
    BuildingClickEffector effector;
    effector.start(tower);
    const float idle = effector.levelLabel()->getPosition().y;
    tower->setStatus(STATUS_UPGRADE);
    effector.updateText();
    EXPECT_NEAR(effector.levelLabel()->getPosition().y - idle, 0.3f, 1e-5f);
}

// The effector holds its building by a plain pointer: the building's end lets it go,
// its labels back in their pools, and its next tick reads nothing.
TEST_F(MarkersTest, ABuildingThatGoesLetsTheEffectorGo) {
    SceneCreator& creator = *GameWorld::instance().sceneCreator();
    GameObject* tower = building("Tower", 10, 10);
    BuildingClickEffector effector;
    effector.start(tower);
    effector.onTimer(40);
    GameWorld::instance().destroyObject(tower);
    EXPECT_EQ(effector.target(), nullptr);
    EXPECT_FALSE(effector.onTimer(40));
    EXPECT_EQ(creator.textPoolSize(0), 4);
    EXPECT_EQ(creator.textPoolSize(1), 4);
}

class Boarding : public DropArmyDisplayListener {
public:
    void onDropArmyFinished() override { ++finished; }
    int finished = 0;
};

// One troop a tick, each recorded on the route being previewed, then the listener; a
// refused troop (no route takes troops) ends the boarding without the listener, and
// the display lets its own reference go either way.
TEST_F(MarkersTest, DropArmyDisplayBoardsOneTroopATick) {
    int table = 0;
    auto* owner = reinterpret_cast<TroopTableView*>(&table);
    EXPECT_EQ(DropArmyDisplay::create(7, 3, 1, 100, nullptr, nullptr), nullptr) << "no troop table";
    RouteController& route = GameController::instance().routeController();
    route.bindRoute(1, 0);
    route.selectRoute(0);
    struct Row {
        const char* what;
        bool troopInput;
        int boarded;
        int finished;
    } rows[] = {{"all board", true, 3, 1}, {"the route takes no troops", false, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        route.currentRoute()->clear();
        route.currentRoute()->setTroopInput(r.troopInput);
        Boarding listener;
        DropArmyDisplay* display = DropArmyDisplay::create(7, 3, 1, 100, owner, &listener);
        ASSERT_NE(display, nullptr);
        display->retain();
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(display->getReferenceCount(), 2u) << "the caller's and its own";
        int ticks = 0;
        while (display->onTimer(100)) ++ticks;
        EXPECT_EQ(ticks, r.boarded);
        const std::vector<army_t>& troops = route.currentRoute()->troops();
        EXPECT_EQ(troops.empty() ? 0u : troops[0].count(), uint32_t(r.boarded));
        if (!troops.empty()) {
            EXPECT_EQ(troops[0].type, 7u);
        }
        EXPECT_EQ(listener.finished, r.finished);
        EXPECT_TRUE(display->isDone());
        EXPECT_EQ(display->getReferenceCount(), 1u) << "its own reference went";
        EXPECT_FALSE(display->onTimer(100));
        EXPECT_EQ(listener.finished, r.finished) << "told once";
        display->release();
    }
    route.cleanUp();
    route.unBindRoute(-1);
}

// The attack scenes' base ends with the light ground around its buildings, in red.
TEST_F(MarkersTest, TheAttackScenesShowTheLightGround) {
    SceneCreator& creator = *GameWorld::instance().sceneCreator();
    ASSERT_NE(creator.lightGround(), nullptr);
    struct Row {
        int32_t mode;
        bool shown;
    } rows[] = {{0, false}, {3, true}, {13, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        LightGrounndController::instance()->show(false, false);
        GameController::instance().setGameMode(r.mode);
        MapSeralizer& map = MapSeralizer::instance();
        map.beginSeralize(1);
        map.newBuilding(1, id("Tower"), 0, 0, 12 + r.mode, 12, false);
        map.endSeralize();
        EXPECT_EQ(creator.lightGround()->getVisible(), r.shown);
        if (r.shown) {
            EXPECT_EQ(creator.lightGround()->getColor(), kestrel::ColorI(161, 15, 4, 120));
            EXPECT_GT(creator.lightGround()->vertices().size(), 0u) << "rebuilt around the buildings";
        }
    }
    LightGrounndController::instance()->show(false, false);
    EXPECT_FALSE(creator.lightGround()->getVisible());
    GameController::instance().setGameMode(0);
}

}  // namespace
}  // namespace worldtest
