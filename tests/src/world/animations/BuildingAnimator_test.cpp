// Named effects on game objects from datafiles/BuildingAnimator.xml: range circles,
// pulsing edges drawn by the scripts and sprite nodes hung on buildings, advanced on
// the animator's 60 ms ticks.
#include "src/world/animations/BuildingAnimator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "src/world/animations/BuildingAnimation.h"
#include "src/world/animations/CircleRangeAnimation.h"
#include "src/world/animations/ShaderChangeAnimation.h"
#include "src/world/animations/SpriteNodeAnimation.h"
#include "tests/src/world/VisualsFixture.h"

namespace worldtest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

BuildingAnimator& animator() { return *BuildingAnimator::instance(); }

class BuildingAnimatorTest : public VisualsTest {
protected:
    // Ticks of 60 ms until `until` ms have passed; the drawEdge calls of each tick, by
    // the time they came.
    std::vector<std::string> tickUntil(uint32_t from, uint32_t until) {
        std::vector<std::string> seen;
        for (uint32_t t = from + 60; t <= until; t += 60) {
            animator().onTimer(60);
            for (const std::string& call : calls()) seen.push_back(std::to_string(t) + " " + call);
        }
        return seen;
    }
};

// Unknown animator types are skipped, a repeated name keeps its first effect, and a
// file name leading out of the data files is dropped.
TEST_F(BuildingAnimatorTest, ReadsTheEffectsOfTheFile) {
    EXPECT_EQ(animator().prototypeCount(), 5u);
    EXPECT_EQ(animator().prototype("odd"), nullptr);
    const auto* range = dynamic_cast<const CircleRangeAnimationPrototype*>(animator().prototype("attackRange"));
    ASSERT_NE(range, nullptr) << "the first of the name";
    EXPECT_EQ(range->texture, "datafiles/test/white.png");
    EXPECT_EQ(range->layer, 7);
    EXPECT_EQ(range->colour, kestrel::ColorI(255, 0, 0, 128));
    const auto* outside = dynamic_cast<const CircleRangeAnimationPrototype*>(animator().prototype("outside"));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->texture, "");
    const auto* fire = dynamic_cast<const SpriteAnimationPrototype*>(animator().prototype("ctlfire"));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->placement, SpriteAnimationPrototype::kBox);
    EXPECT_EQ(fire->node.str(), "fire");
    EXPECT_NE(kestrel::Kestrel::timeSystem()->find(&animator()), nullptr) << "its 60 ms timer";

    // Without the file: nothing to play and no timer.
    GameWorld::instance().shutdown();
    EXPECT_EQ(kestrel::Kestrel::timeSystem()->find(&animator()), nullptr);
    animator().load("datafiles/missing.xml");
    EXPECT_EQ(animator().prototypeCount(), 0u);
    EXPECT_EQ(kestrel::Kestrel::timeSystem()->find(&animator()), nullptr);
}

// The range ellipse of "AttackRange" 8: half-axes of 4 map units seen from the camera,
// as a fan of 60 triangles of 6 degrees.
TEST_F(BuildingAnimatorTest, TheRangeCircle) {
    GameObject* tower = building("Tower", 10, 10);
    ASSERT_TRUE(animator().play(tower, "attackRange"));
    ASSERT_EQ(animator().running().size(), 1u);
    auto* running = dynamic_cast<CircleRangeAnimation*>(animator().running().front());
    ASSERT_NE(running, nullptr);
    const kestrel::ref_ptr<kestrel::ImageNode> circle = running->circle();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getParent(), tower->node());
    EXPECT_EQ(circle->getId().str(), "circlerange");
    EXPECT_EQ(circle->getLayer(), 7);
    EXPECT_EQ(circle->getColor(), kestrel::ColorI(255, 0, 0, 128));
    const std::vector<kestrel::Vector2F>& v = circle->vertices();
    ASSERT_EQ(v.size(), 180u);
    EXPECT_FLOAT_EQ(v[1].x, 3.3941452f) << "the rim starts on the long half-axis";
    EXPECT_FLOAT_EQ(v[1].y, 0.0f);
    EXPECT_NEAR(v[3 * 14 + 2].y, 2.4046128f, 1e-5f) << "90 degrees: the short half-axis";
    EXPECT_NEAR(v[3 * 14 + 2].x, 0.0f, 1e-5f);
    EXPECT_EQ(v[0], kestrel::Vector2F(0, 0));
    EXPECT_EQ(circle->texcoords()[0], kestrel::Vector2F(0.5f, 0.0f));
    EXPECT_EQ(circle->texcoords()[2], kestrel::Vector2F(1.0f, 1.0f));

    // A cannon without "AttackRange" uses its "TriggerRadius"; a wall has neither.
    EXPECT_TRUE(animator().play(building("Cannon", 20, 20), "attackRange"));
    EXPECT_FALSE(animator().play(building("Wall", 30, 30), "attackRange"));
    EXPECT_FALSE(animator().play(tower, "noSuchEffect"));
    EXPECT_EQ(animator().running().size(), 2u);

    // It ends on the tick after its building is destroyed.
    tower->setStatus(STATUS_DESTROYED);
    animator().onTimer(60);
    EXPECT_EQ(animator().running().size(), 1u);
    EXPECT_EQ(circle->getParent(), nullptr);
}

// frameDelta 500, life 2,000, ticks of 60 ms: the frame time keeps its remainder, so
// the frames switch at 540, 1,020 and 1,500 ms, and the effect ends at 2,040 ms with
// the first shader.
TEST_F(BuildingAnimatorTest, ThePulsingEdge) {
    GameObject* tower = building("Tower", 10, 10);
    calls();
    ASSERT_TRUE(animator().play(tower, "edge"));
    EXPECT_THAT(calls(), ElementsAre("drawEdge Tower shaderto"));
    EXPECT_THAT(tickUntil(0, 2100),
                ElementsAre("540 drawEdge Tower shader", "1020 drawEdge Tower shaderto", "1500 drawEdge Tower shader",
                            "2040 drawEdge Tower shader"));
    EXPECT_THAT(animator().running(), IsEmpty());

    // Without the scripts' function the effect still runs its course.
    run("GameEntity.drawEdge = nil");
    ASSERT_TRUE(animator().play(tower, "edge"));
    tickUntil(0, 2040);
    EXPECT_THAT(animator().running(), IsEmpty());
}

// The same effect runs as often as it is started; a stop ends the first of them.
TEST_F(BuildingAnimatorTest, EffectsRunSideBySide) {
    GameObject* tower = building("Tower", 10, 10);
    GameObject* other = building("Tower", 20, 20);
    ASSERT_TRUE(animator().play(tower, "edge"));
    ASSERT_TRUE(animator().play(tower, "edge"));
    ASSERT_TRUE(animator().play(other, "edge"));
    std::vector<BuildingAnimation*> before = animator().running();
    animator().stop(tower, "edge");
    EXPECT_THAT(animator().running(), ElementsAre(before[1], before[2]));
    animator().stop(tower, "attackRange");
    EXPECT_EQ(animator().running().size(), 2u) << "another effect's name stops nothing";
    animator().stopAll();
    EXPECT_THAT(animator().running(), IsEmpty());
}

// A sprite node floats above the building ("BOX") or fits its footprint, is used again
// when the building already has it, and is handed back for reuse when it ends.
TEST_F(BuildingAnimatorTest, SpriteNodesOnBuildings) {
    GameObject* tower = building("Tower", 10, 10);
    ASSERT_TRUE(animator().play(tower, "ctlfire"));
    kestrel::Node2D* fire = tower->node()->findChildById(kestrel::HashString("fire"), false);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getLayer(), 8);
    EXPECT_TRUE(dynamic_cast<kestrel::SpriteNode*>(fire)->isPlaying());
    const kestrel::ITransformUnit* lift = fire->getTransformUnit(kestrel::TU_TRANSLATE, 0);
    ASSERT_NE(lift, nullptr);
    EXPECT_NEAR(lift->getTranslate()->y, tower->tagOffset(), 1e-6f);

    // The same node, scaled to the footprint, without loading the file again.
    ASSERT_TRUE(animator().play(tower, "fit"));
    EXPECT_EQ(tower->node()->findChildById(kestrel::HashString("fire"), false), fire);
    ASSERT_NE(fire->getTransformUnit(kestrel::TU_SCALE, 0), nullptr);
    EXPECT_EQ(*fire->getTransformUnit(kestrel::TU_SCALE, 0)->getScale(), kestrel::Vector2F(3, 3));

    // "fit" lives 120 ms: it ends on the third tick and parks the node.
    animator().onTimer(60);
    animator().onTimer(60);
    EXPECT_EQ(animator().running().size(), 2u);
    animator().onTimer(60);
    EXPECT_EQ(animator().running().size(), 1u);
    EXPECT_EQ(fire->getParent(), nullptr);
    EXPECT_EQ(kestrel::Kestrel::sceneMgr()->getUnlinkNode(kestrel::HashString("fire").id()), fire);
    // The next start takes the parked node.
    ASSERT_TRUE(animator().play(building("Tower", 20, 20), "ctlfire"));
    EXPECT_EQ(kestrel::Kestrel::sceneMgr()->getUnlinkNode(kestrel::HashString("fire").id()), nullptr);

    tower->setStatus(STATUS_DESTROYED);
    EXPECT_FALSE(animator().play(tower, "ctlfire")) << "not on a destroyed building";
}

// Running effects hold their building by a plain pointer: when the building goes (the
// world destroys it, or the scene is cleared) its effects end with it, without a word
// to the scripts, and the next tick reads nothing of it.
TEST_F(BuildingAnimatorTest, EffectsEndWithTheirBuilding) {
    GameObject* tower = building("Tower", 10, 10);
    GameObject* keep = building("Tower", 20, 20);
    for (const char* name : {"attackRange", "edge", "ctlfire"}) ASSERT_TRUE(animator().play(tower, name)) << name;
    ASSERT_TRUE(animator().play(keep, "edge"));
    calls();
    GameWorld::instance().destroyObject(tower);
    EXPECT_EQ(animator().running().size(), 1u);
    EXPECT_THAT(calls(), IsEmpty());
    animator().onTimer(600);
    EXPECT_THAT(calls(), ElementsAre("drawEdge Tower shader"));
    GameWorld::instance().clearScene();
    EXPECT_THAT(animator().running(), IsEmpty());
    animator().onTimer(600);
    EXPECT_THAT(calls(), IsEmpty());
}

// The scripts' edge drawing may destroy the building or stop effects while the
// animator walks its effects or stops one.
TEST_F(BuildingAnimatorTest, ScriptsThatEndEffectsFromTheirCalls) {
    GameObject* tower = building("Tower", 10, 10);
    GameObject* other = building("Tower", 20, 20);
    const std::string towerId = std::to_string(tower->ID());
    const std::string otherId = std::to_string(other->ID());
    run(R"(
        function GameEntity.drawEdge(object, shader)
            calls[#calls + 1] = "drawEdge " .. object:ID() .. " " .. shader
            if shader == "shader" and object:ID() == )" + towerId + R"( then world:destroyObject(object) end
        end)");
    ASSERT_TRUE(animator().play(tower, "edge"));
    ASSERT_TRUE(animator().play(tower, "attackRange"));
    ASSERT_TRUE(animator().play(other, "edge"));
    calls();
    // The first switch draws "shader": the tower goes during the tick.
    animator().onTimer(540);
    EXPECT_EQ(animator().running().size(), 1u);
    EXPECT_THAT(calls(), ElementsAre("drawEdge " + towerId + " shader", "drawEdge " + otherId + " shader"));

    // Stopping an effect whose last drawing destroys its building.
    GameObject* third = building("Tower", 30, 30);
    run("function GameEntity.drawEdge(object, shader) if shader == 'shader' then world:destroyObject(object) end end");
    ASSERT_TRUE(animator().play(third, "edge"));
    animator().stop(third, "edge");
    EXPECT_EQ(animator().running().size(), 1u);
    animator().stopAll();
    EXPECT_THAT(animator().running(), IsEmpty());
}

}  // namespace
}  // namespace worldtest
