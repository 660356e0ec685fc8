// What a game object shows it does: actions in their directions, the frames of a
// building's turning part, attacks with their bullets and sounds, and the end of a
// battle's objects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Kestrel/src/scene/Effect.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/world/visuals/TombstoneController.h"
#include "tests/src/world/VisualsFixture.h"

namespace worldtest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The ids of the visible children of a node, in order.
std::string shown(kestrel::Node2D* node) {
    std::string out;
    for (const auto& child : node->children()) {
        if (child->getVisible()) out += (out.empty() ? "" : " ") + child->getId().str();
    }
    return out;
}

// Where each bullet started and what it aimed at, told when it lands.
class BulletLanding : public kestrel::Effect::Listener {
public:
    void onEffectFinished(kestrel::Effect* effect) override {
        landed.push_back(text(effect->getPosition()) + " to " + text(effect->getTarget()));
    }
    std::vector<std::string> landed;
};

class ActionsTest : public VisualsTest {
protected:
    // Lets every playing effect finish: an effect ends on the tick after its last
    // affector is done.
    static void landAll() {
        for (int i = 0; i < 3; ++i) kestrel::EffectMan::instance()->onTimer(1000);
    }
};

TEST_F(ActionsTest, AttackDirections) {
    struct Row {
        const char* what;
        double a;
        int32_t direction;
    } rows[] = {
        {"a target straight right: 360 falls in no sector", 360.0, 3},
        {"straight above (90 degrees)", 270.0, 1},
        {"the start of sector 2", 292.5, 2},
        {"just below 22.5", 22.4, 3},
        {"22.5 opens sector 4", 22.5, 4},
        {"straight left", 180.0, 7},
        {"straight below", 90.0, 5},
        {"337.5 and up", 340.0, 3},
    };
    for (const Row& r : rows) EXPECT_EQ(GameObject::attackDirection(r.a), r.direction) << r.what;
}

// An action plays its direction child, once per change: the same action, loop and
// direction again restart nothing until the action is stopped.
TEST_F(ActionsTest, ActionsPlayTheirDirection) {
    GameObject* soldier = unit("Infantry", 10, 10);
    soldier->playAction(&GameObject::PeopleAction::walk(), 3, true, 1.5f);
    EXPECT_EQ(shown(soldier->bodyNode()), "walk shadow");
    EXPECT_EQ(shown(soldier->bodyNode()->findChildByName("walk")), "3");
    kestrel::SpriteNode* sprite = spriteAt(soldier, "walk.3");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(soldier->currentSprite(), sprite);
    EXPECT_TRUE(sprite->isPlaying());
    EXPECT_EQ(sprite->getPlayCount(), -1);
    EXPECT_FLOAT_EQ(sprite->getAniSpeed(), 1.5f);

    sprite->stop();
    soldier->playAction(&GameObject::PeopleAction::walk(), 3, true, 1.5f);
    EXPECT_FALSE(sprite->isPlaying()) << "playing already: not started again";
    soldier->stopAction();
    soldier->playAction(&GameObject::PeopleAction::walk(), 3, true, 1.5f);
    EXPECT_TRUE(sprite->isPlaying()) << "after stopAction it starts again";

    soldier->playAction(&GameObject::PeopleAction::attack(), 5, false, 1.0f);
    EXPECT_EQ(shown(soldier->bodyNode()->findChildByName("attack")), "5");
    EXPECT_EQ(spriteAt(soldier, "attack.5")->getPlayCount(), 1);
    EXPECT_EQ(soldier->currentDirection(), 5);
}

// A missing action or direction is logged and leaves no sprite playing.
TEST_F(ActionsTest, AMissingActionIsLogged) {
    GameObject* tower = building("Tower", 10, 10);
    GameObject* soldier = unit("Infantry", 20, 20);
    const std::string log = logOf([&] {
        tower->playAction(&GameObject::PeopleAction::walk(), 2, true, 1.0f);
        soldier->playAction(&GameObject::PeopleAction::idle(), 9, true, 1.0f);
    });
    EXPECT_THAT(log, HasSubstr("obj(Tower) find action(walk) int dir(2) failed."));
    EXPECT_THAT(log, HasSubstr("obj(Infantry) find action(idle) int dir(9) failed."));
    EXPECT_EQ(tower->currentSprite(), nullptr);
    EXPECT_EQ(soldier->currentSprite(), nullptr);
    EXPECT_TRUE(soldier->bodyNode()->findChildByName("shadow")->getVisible()) << "the body and shadow still show";
}

// An action given as a list of variants shows one of them, chosen each time it starts.
TEST_F(ActionsTest, ListedVariants) {
    folders_.writeBundle(std::string(VisualsFiles::kBodies) + "Archers.x",
                         "<n t='scene2d.node' id='body'><node t='scene2d.node' id='idlelist'>" +
                             VisualsFiles::directions("a", 8) + VisualsFiles::directions("b", 8) +
                             VisualsFiles::directions("c", 8) + "</node></n>");
    GameObject* archer = unit("Archers", 10, 10);
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        archer->stopAction();
        archer->playAction(&GameObject::PeopleAction::idle(), 2, true, 1.0f);
        const std::string variant = shown(archer->bodyNode()->findChildByName("idlelist"));
        ASSERT_EQ(variant.size(), 1u) << "exactly one variant: " << variant;
        if (seen.find(variant) == std::string::npos) seen += variant;
        ASSERT_NE(archer->currentSprite(), nullptr);
        EXPECT_EQ(archer->currentSprite()->getId().str(), "2");
    }
    EXPECT_EQ(seen.size(), 3u) << "each variant comes up: " << seen;
}

// A building's turning part: "playBodyFrame" counts from 101.25 degrees round the
// directions the body gives; "showBodyFrame" divides by 361 so that 360 is the last.
TEST_F(ActionsTest, BodyFramesForAnAngle) {
    GameObject* tower = building("Tower", 10, 10);    // 16 directions
    GameObject* cannon = building("Cannon", 20, 20);  // 8
    kestrel::Node2D* house = tower->bodyNode()->findChildByName("house");
    struct Row {
        float angle;
        int32_t index;
    } rows[] = {{0.0f, 4}, {258.75f, 0}, {-101.25f, 0}, {720.0f, 4}, {1e9f, 0}, {-1e9f, 8}};
    for (const Row& r : rows) {
        EXPECT_EQ(tower->playBodyFrame("house", r.angle, 2), r.index) << r.angle;
        EXPECT_EQ(shown(house), std::to_string(r.index + 1)) << r.angle;
        kestrel::SpriteNode* sprite = spriteAt(tower, ("house." + std::to_string(r.index + 1)).c_str());
        EXPECT_TRUE(sprite->isPlaying());
        EXPECT_EQ(sprite->getPlayCount(), 2);
    }
    kestrel::Node2D* turret = cannon->bodyNode()->findChildByName("house");
    cannon->showBodyFrame("house", 360.0f, 3);
    EXPECT_EQ(shown(turret), "8");
    EXPECT_EQ(spriteAt(cannon, "house.8")->getCurFrame(), 3);
    EXPECT_FALSE(spriteAt(cannon, "house.8")->isPlaying());
    cannon->showBodyFrame("house", 0.0f, 1);
    EXPECT_EQ(shown(turret), "1");
    cannon->showBodyFrame("house", -45.0f, 0);
    EXPECT_EQ(shown(turret), "1") << "below 0 is the first";

    // From the scripts: an angle that is no number changes nothing, and the result
    // stays native.
    kestrel::ScriptSystem::instance().registerGlobalObject("GameObject", "tower", tower);
    run("tower:playBodyFrame('house', 0)");
    EXPECT_EQ(shown(house), "5");
    EXPECT_EQ(eval("select('#', tower:playBodyFrame('house', 0, 3))"), "0");
    run("tower:playBodyFrame('house', 0/0)");
    run("tower:showBodyFrame('house', 1/0, 1)");
    run("tower:showBodyFrame('house', -1/0, 1)");
    EXPECT_EQ(shown(house), "5");
    EXPECT_EQ(tower->playBodyFrame("house", std::numeric_limits<float>::quiet_NaN()), -1);
    EXPECT_EQ(tower->playBodyFrame("turret", 0.0f), -1) << "no such child";
    EXPECT_EQ(building("Mine", 30, 30)->playBodyFrame("house", 0.0f), -1);
}

// A body that names more directions than there are names uses the first sixteen.
TEST_F(ActionsTest, DirectionsAreHeldToSixteen) {
    folders_.writeBundle(std::string(VisualsFiles::kBodies) + "Tower.x",
                         "<n t='scene2d.node' id='body'>" + VisualsFiles::directions("house", 20, true) + "</n>");
    GameObject* tower = building("Tower", 10, 10);
    kestrel::Node2D* house = tower->bodyNode()->findChildByName("house");
    EXPECT_EQ(tower->playBodyFrame("house", 258.0f), 15);
    EXPECT_EQ(shown(house), "16");
    tower->showBodyFrame("house", 360.0f, 0);
    EXPECT_EQ(shown(house), "16");
    // Its attack table reads the weapons of those sixteen only.
    tower->playAttack(nullptr, building("Wall", 2, 2));
    ASSERT_NE(tower->attackTable(), nullptr);
    EXPECT_EQ(tower->attackTable()->offsets.size(), 16u);
}

// A cell level with a scene height, `steps` cells along the line of equal height from
// the cell (x, y) toward the requested side.
Coord levelCell(int32_t x, int32_t y, int32_t steps, bool left) {
    const Coord a{x - steps, y + steps, true};
    const Coord b{x + steps, y - steps, true};
    return (a.toScene().x < b.toScene().x) == left ? a : b;
}

// Attacks turn toward the target, fire the record's bullet from the muzzle for that
// direction and sound the record's "fight" sound.
TEST_F(ActionsTest, AttacksFireFromTheMuzzle) {
    // A unit: the target straight right is attack direction 3. Its muzzles are read
    // per direction child from "1", and a unit passes its direction as it counts them
    // (from 1): the weapon of child "4", at (4, 0.4).
    kestrel::ref_ptr<BulletLanding> arrowsHeld = new BulletLanding();
    BulletLanding& arrows = *arrowsHeld;
    GameObject* archer = unit("Archers", 10, 10);
    GameObject* right = unit("Infantry", 0, 0);
    right->setCoord(levelCell(10, 10, 10, false), true);
    const kestrel::Vector2F from = archer->node()->getWorldTransform().origin();
    ASSERT_NEAR(right->position().toScene().y, from.y, 1e-4f);
    archer->playAttack(&arrows, right);
    EXPECT_EQ(archer->currentAction(), &GameObject::PeopleAction::attack());
    EXPECT_EQ(archer->currentDirection(), 3);
    EXPECT_TRUE(spriteAt(archer, "attack.3")->isPlaying());
    EXPECT_THAT(sound_.take(), ElementsAre("effect datafiles/test/archers_any.wav"));
    landAll();
    ASSERT_EQ(arrows.landed.size(), 1u);
    EXPECT_THAT(arrows.landed.front(), testing::StartsWith(text(from + kestrel::Vector2F(4.0f, 0.4f))));

    // A building with a single muzzle offset (5, 2) and a target straight left: the
    // muzzle is 5 to the left along the aim, and 2 up.
    kestrel::ref_ptr<BulletLanding> ballsHeld = new BulletLanding();
    BulletLanding& balls = *ballsHeld;
    GameObject* cannon = building("Cannon", 20, 20);
    const kestrel::Vector2F c = cannon->node()->getWorldTransform().origin();
    GameObject* far = unit("Infantry", 0, 0);
    far->setCoord(levelCell(20, 19, 13, true), true);
    const kestrel::Vector2F t = far->position().toScene();
    ASSERT_NEAR(t.y, c.y, 1e-4f);
    ASSERT_LT(t.x, c.x - 7.0f);
    cannon->playAttack(&balls, far);
    EXPECT_EQ(cannon->attackTable()->bullet, id("ball"));
    EXPECT_THAT(cannon->attackTable()->offsets, ElementsAre(kestrel::Vector2F(5.0f, 2.0f)));
    EXPECT_EQ(shown(cannon->bodyNode()->findChildByName("house")), "7") << "turned to 180 degrees";
    landAll();
    ASSERT_EQ(balls.landed.size(), 1u);
    EXPECT_THAT(balls.landed.front(), testing::StartsWith(text(c + kestrel::Vector2F(-5.0f, 2.0f))));
    EXPECT_THAT(balls.landed.front(), testing::EndsWith(text(t - (c + kestrel::Vector2F(-5.0f, 2.0f)))));

    // A target nearer than the muzzle: the shot would start beyond it, and none is fired.
    GameObject* near = unit("Infantry", 0, 0);
    near->setCoord(levelCell(20, 19, 5, true), true);
    cannon->playAttack(&balls, near);
    landAll();
    EXPECT_EQ(balls.landed.size(), 1u);

    // A record without a bullet fires nothing, but turns and sounds.
    GameObject* tower = building("Tower", 30, 30);
    tower->playAttack(&balls, far);
    EXPECT_EQ(tower->attackTable()->bullet, id("arrow"));
    sound_.take();
    building("Mine", 5, 30)->playAttack(&balls, far);
    EXPECT_THAT(sound_.take(), IsEmpty()) << "the mine has no fight sound";
}

// A defence manned by soldiers (its agent nodes) turns each of them to the attack's
// direction and fires from each.
TEST_F(ActionsTest, SoldiersOnADefenceFireEach) {
    GameObject* tower = building("Tower", 20, 20);
    std::vector<kestrel::ref_ptr<kestrel::Node2D>> crew;
    for (const char* name : {"Infantry", "Archers"}) {
        kestrel::ref_ptr<kestrel::Node2D> node = kestrel::Kestrel::sceneMgr()->createNode2D(
            std::string(VisualsFiles::kBodies) + name + ".x");
        ASSERT_NE(node, nullptr);
        tower->addAgentNode(node.get());
        crew.push_back(node);
    }
    GameObject* target = unit("Infantry", 0, 0);
    target->setCoord(levelCell(20, 20, 12, false), true);
    kestrel::ref_ptr<BulletLanding> landing = new BulletLanding();
    tower->playAttack(landing.get(), target);
    for (const auto& node : crew) {
        EXPECT_EQ(shown(node.get()), "attack shadow");
        EXPECT_EQ(shown(node->findChildByName("attack")), "3") << "the target straight right";
    }
    ASSERT_EQ(tower->attackTable()->offsets.size(), 2u) << "one per soldier";
    landAll();
    EXPECT_EQ(landing->landed.size(), 2u);
}

// Destruction in a battle: a damaged building leaves a ruin of its size and takes its
// stored troops with it; a damaged unit leaves a ghost and a tombstone; an object that
// was never damaged vanishes without a trace.
TEST_F(ActionsTest, WhatTheDestroyedLeave) {
    GameObject* camp = building("Camp", 10, 10);
    GameObject* stored = unit("Infantry", 10, 10);
    camp->addStoredObject(stored);
    camp->showDamage(0.3f);
    kestrel::EffectMan& effects = *kestrel::EffectMan::instance();
    const size_t playing = effects.activeCount();
    camp->setDestroyed();
    EXPECT_EQ(camp->getStatus(), uint32_t(STATUS_DESTROYED));
    EXPECT_EQ(camp->bloodbar(), nullptr);
    EXPECT_EQ(camp->agent(), nullptr);
    EXPECT_FALSE(camp->bodyNode()->getVisible());
    kestrel::Node2D* ruin = camp->node()->findChildById(kestrel::HashString("ruin"), false);
    ASSERT_NE(ruin, nullptr) << "datafiles/scene/nodes/mankind/dead3.x";
    EXPECT_TRUE(ruin->getVisible());
    EXPECT_EQ(effects.activeCount(), playing + 1) << "building_destroy";
    EXPECT_THAT(sound_.take(), ElementsAre("effect datafiles/test/camp_dead.wav"));
    EXPECT_EQ(stored->getStatus(), uint32_t(STATUS_DESTROYED)) << "the troops' visuals go too";
    EXPECT_FALSE(stored->bodyNode()->getVisible());
    EXPECT_EQ(stored->agent(), nullptr);

    GameObject* soldier = unit("Infantry", 20, 20);
    soldier->showDamage(0.0f);
    const kestrel::Vector2F where = soldier->node()->getWorldTransform().origin();
    soldier->setDestroyed();
    EXPECT_FALSE(soldier->node()->getVisible());
    const auto& graves = TombstoneController::instance()->types().at(id("InfantryGrave"));
    ASSERT_EQ(graves->placed.size(), 1u);
    EXPECT_EQ(graves->placed[0]->getWorldTransform().origin(), where);
    EXPECT_EQ(effects.activeCount(), playing + 2) << "the ghost";
    EXPECT_THAT(sound_.take(), ElementsAre("effect datafiles/test/infantry_dead.wav"));

    GameObject* quiet = building("Camp", 30, 30);
    GameObject* quietUnit = unit("Infantry", 30, 10);
    quiet->setDestroyed();
    quietUnit->setDestroyed();
    EXPECT_EQ(quiet->getStatus(), uint32_t(STATUS_DESTROYED));
    EXPECT_EQ(quiet->node()->findChildById(kestrel::HashString("ruin"), false), nullptr);
    EXPECT_TRUE(quietUnit->node()->getVisible()) << "only the body hides";
    EXPECT_FALSE(quietUnit->bodyNode()->getVisible());
    EXPECT_EQ(graves->placed.size(), 1u);
    EXPECT_THAT(sound_.take(), IsEmpty());
    EXPECT_EQ(effects.activeCount(), playing + 2);
}

// Objects the scripts store in each other round a loop, or twice over, are destroyed
// once each, one after the other.
TEST_F(ActionsTest, StoredObjectsRoundALoop) {
    GameObject* a = building("Camp", 10, 10);
    GameObject* b = unit("Infantry", 10, 10);
    GameObject* c = unit("Infantry", 11, 11);
    a->addStoredObject(b);
    b->addStoredObject(c);
    c->addStoredObject(a);
    b->addStoredObject(c);
    for (GameObject* object : {a, b, c}) object->showDamage(0.5f);
    sound_.take();
    a->setDestroyed();
    for (GameObject* object : {a, b, c}) EXPECT_EQ(object->getStatus(), uint32_t(STATUS_DESTROYED));
    EXPECT_EQ(sound_.take().size(), 3u) << "one death sound each";
    EXPECT_EQ(TombstoneController::instance()->types().at(id("InfantryGrave"))->counts.size(), 1u);
    EXPECT_THAT(TombstoneController::instance()->types().at(id("InfantryGrave"))->counts, ElementsAre(2));
}

// Handed again, an object or node is kept once: the lists never outgrow what there is.
TEST_F(ActionsTest, WhatIsHandedAgainIsKeptOnce) {
    GameObject* camp = building("Camp", 10, 10);
    GameObject* stored = unit("Infantry", 10, 10);
    for (int i = 0; i < 3; ++i) camp->addStoredObject(stored);
    EXPECT_EQ(camp->storedObjectCount(), 1u);
    kestrel::ref_ptr<kestrel::Node2D> node = kestrel::Kestrel::sceneMgr()->createNode2D("agent", kestrel::Node2D::KIND_NODE);
    for (int i = 0; i < 3; ++i) camp->addAgentNode(node.get());
    EXPECT_EQ(camp->agentNodeCount(), 1u);
}

}  // namespace
}  // namespace worldtest
