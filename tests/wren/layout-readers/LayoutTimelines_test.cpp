#include <gtest/gtest.h>

#include <string>

#include "tests/wren/layout-readers/LayoutFixture.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/layout-readers/ActionManagerEx.h"

namespace wrenkit {
namespace {

using wren::Vec2;
using wren::test::layoutText;
using wren::ui::Widget;

class LayoutTimelinesTest : public wren::test::LayoutTest {
protected:
    // A panel holding one image view of action tag 5, with the given timelines.
    Widget* load(const std::string& file, const std::string& timelines, bool binary) {
        const std::string tree = R"({"classname":"Panel","options":{"width":960,"height":640},"children":[
            {"classname":"ImageView","options":{"name":"target","actiontag":5}}]})";
        const std::string text = layoutText(tree, "1.2.0.0", R"("animation":{"actionlist":[)" + timelines + "]},");
        return binary ? loadBinary(file, text) : loadJson(file, text);
    }
    const ActionObject* timeline(const std::string& file, size_t index = 0) {
        const wren::Vector<ActionObject*>* list = ActionManagerEx::getInstance()->getActionList(file);
        return list && ssize_t(index) < list->size() ? list->at(ssize_t(index)) : nullptr;
    }
};

// Moves at frames 0, 10 and 30 and one fade at 5.
const char* const kMoves = R"({"name":"moves","unittime":0.1,"actionnodelist":[{"ActionTag":5,"actionframelist":[
    {"frameid":0,"positionx":0,"positiony":0},
    {"frameid":5,"opacity":100},
    {"frameid":10,"positionx":100,"positiony":0},
    {"frameid":30,"positionx":100,"positiony":200}]}]})";

TEST_F(LayoutTimelinesTest, FramesBecomeOneSequencePerKindBoundToTheTaggedWidget) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "JSON");
        const std::string file = binary ? "ui/moves.lbin" : "ui/moves.ejson";
        Widget* root = load(file, kMoves, binary);
        ASSERT_NE(root, nullptr);
        const ActionObject* object = timeline(file);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getName(), "moves");
        EXPECT_FLOAT_EQ(object->getTotalTime(), 3.0f);
        ASSERT_EQ(object->getActionNodes().size(), 1);
        ActionNode* node = object->getActionNodes().at(0);
        EXPECT_EQ(node->getObject(), wren::ui::findWidgetByName(root, "target"));
        EXPECT_EQ(node->getFirstFrameIndex(), 0);
        EXPECT_EQ(node->getLastFrameIndex(), 30);
        EXPECT_EQ(node->getFrames(ActionFrame::kMove).size(), 3);
        EXPECT_EQ(node->getFrames(ActionFrame::kFade).size(), 1);

        // The fade list of one frame adds nothing: a spawn of one sequence of two moves.
        wren::Spawn* spawn = node->getSpawn();
        ASSERT_NE(spawn, nullptr);
        auto* moves = dynamic_cast<wren::Sequence*>(spawn->getOne());
        ASSERT_NE(moves, nullptr);
        // The lone sequence's partner is the spawn's filler, lengthened to match.
        auto* filler = dynamic_cast<wren::Sequence*>(spawn->getTwo());
        ASSERT_NE(filler, nullptr);
        EXPECT_NE(dynamic_cast<wren::ExtraAction*>(filler->getAction(0)), nullptr);
        ASSERT_NE(dynamic_cast<wren::MoveTo*>(moves->getAction(0)), nullptr);
        EXPECT_FLOAT_EQ(moves->getAction(0)->getDuration(), 1.0f);
        EXPECT_FLOAT_EQ(moves->getAction(1)->getDuration(), 2.0f);
        EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);

        // Half way from frame 10 to frame 30.
        EXPECT_TRUE(node->updateActionToTimeLine(2.0f));
        EXPECT_EQ(node->getActionNode()->getPosition(), Vec2(100, 100));
        EXPECT_FALSE(node->updateActionToTimeLine(-1.0f));
        EXPECT_EQ(node->getActionNode()->getPosition(), Vec2(0, 0));
    }
}

TEST_F(LayoutTimelinesTest, UnitTimeTintAndFileNames) {
    const char* noUnit = R"({"actionnodelist":[{"ActionTag":5,"actionframelist":[
        {"frameid":0,"colorr":128},{"frameid":4,"colorb":7,"colorr":300}]}]})";
    ASSERT_NE(load("ui/unit.ejson", noUnit, false), nullptr);
    ASSERT_NE(load("ui/unit.lbin", noUnit, true), nullptr);
    // Without "unittime" JSON reads 0; the binary form keeps the 0.1 an object starts with.
    EXPECT_FLOAT_EQ(timeline("ui/unit.ejson")->getUnitTime(), 0.0f);
    EXPECT_FLOAT_EQ(timeline("ui/unit.lbin")->getUnitTime(), 0.1f);
    EXPECT_EQ(timeline("ui/unit.ejson")->getName(), "");

    // Tints: JSON components missing read 0; binary ones 255 until given, per frame.
    const auto& jsonTints = timeline("ui/unit.ejson")->getActionNodes().at(0)->getFrames(ActionFrame::kTint);
    const auto& binaryTints = timeline("ui/unit.lbin")->getActionNodes().at(0)->getFrames(ActionFrame::kTint);
    ASSERT_EQ(jsonTints.size(), 2);
    ASSERT_EQ(binaryTints.size(), 2);
    EXPECT_EQ(static_cast<ActionTintFrame*>(jsonTints.at(0))->getColor(), wren::Color3B(128, 0, 0));
    EXPECT_EQ(static_cast<ActionTintFrame*>(binaryTints.at(0))->getColor(), wren::Color3B(128, 255, 255));
    EXPECT_EQ(static_cast<ActionTintFrame*>(binaryTints.at(1))->getColor(), wren::Color3B(44, 255, 7));
    EXPECT_EQ(binaryTints.at(1)->getFrameIndex(), 4);

    // One file name in two folders: the timelines read first stay.
    ASSERT_NE(load("ui/a/same.ejson", R"({"name":"first"})", false), nullptr);
    ASSERT_NE(load("ui/b/same.ejson", R"({"name":"second"})", false), nullptr);
    EXPECT_EQ(timeline("same.ejson")->getName(), "first");
    EXPECT_EQ(timeline("ui/b/same.ejson")->getName(), "first");
}

TEST_F(LayoutTimelinesTest, BinaryFramesCarryIndexAndEasingBetweenObjects) {
    const char* frames = R"({"unittime":0.5,"actionnodelist":[{"ActionTag":5,"actionframelist":[
        {"frameid":2,"tweenType":3,"tweenParameter":[1,2],"positionx":10,"positiony":20,"scalex":2,"scaley":3},
        {"rotation":45,"opacity":300},
        {"frameid":6,"positiony":40}]}]})";
    ASSERT_NE(load("ui/carry.lbin", frames, true), nullptr);
    ActionNode* node = timeline("ui/carry.lbin")->getActionNodes().at(0);
    const auto& moves = node->getFrames(ActionFrame::kMove);
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(static_cast<ActionMoveFrame*>(moves.at(0))->getPosition(), Vec2(10, 20));
    EXPECT_EQ(moves.at(0)->getEasingType(), 3);
    EXPECT_EQ(moves.at(0)->getEasingParameter(), (std::vector<float>{1, 2}));
    // The stored x carries over; the parameters start afresh with each frame object.
    EXPECT_EQ(static_cast<ActionMoveFrame*>(moves.at(1))->getPosition(), Vec2(10, 40));
    EXPECT_TRUE(moves.at(1)->getEasingParameter().empty());
    const auto& rotations = node->getFrames(ActionFrame::kRotation);
    ASSERT_EQ(rotations.size(), 1);
    EXPECT_EQ(rotations.at(0)->getFrameIndex(), 2);
    EXPECT_EQ(rotations.at(0)->getEasingType(), 3);
    const auto& scales = node->getFrames(ActionFrame::kScale);
    ASSERT_EQ(scales.size(), 1);
    EXPECT_FLOAT_EQ(static_cast<ActionScaleFrame*>(scales.at(0))->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(static_cast<ActionScaleFrame*>(scales.at(0))->getScaleY(), 3.0f);
}

TEST_F(LayoutTimelinesTest, EasingTypes) {
    ActionMoveFrame* frame = ActionMoveFrame::create();
    struct Case {
        int type;
        bool (*is)(wren::ActionInterval*);
    };
    const Case cases[] = {
        {0, [](wren::ActionInterval* a) { return dynamic_cast<wren::MoveTo*>(a) != nullptr; }},
        {99, [](wren::ActionInterval* a) { return dynamic_cast<wren::MoveTo*>(a) != nullptr; }},
        {5, [](wren::ActionInterval* a) { return dynamic_cast<wren::EaseQuadraticActionOut*>(a) != nullptr; }},
        {11, [](wren::ActionInterval* a) { return dynamic_cast<wren::EaseQuadraticActionOut*>(a) != nullptr; }},
        {22, [](wren::ActionInterval* a) {
             auto* e = dynamic_cast<wren::EaseElasticIn*>(a);
             return e && e->getPeriod() == 0.3f;
         }},
        {30, [](wren::ActionInterval* a) { return dynamic_cast<wren::EaseBounceInOut*>(a) != nullptr; }},
    };
    for (const auto& c : cases) {
        frame->setEasingType(c.type);
        EXPECT_TRUE(c.is(frame->getAction(1.0f))) << c.type;
    }
    // A curve with two of its four values: the others stay those of a straight line.
    frame->setEasingType(-1);
    frame->setEasingParameter({0.5f, 0.25f});
    auto* bezier = dynamic_cast<wren::EaseBezierAction*>(frame->getAction(1.0f));
    ASSERT_NE(bezier, nullptr);
    EXPECT_FLOAT_EQ(bezier->getP0(), 0.5f);
    EXPECT_FLOAT_EQ(bezier->getP1(), 0.25f);
    EXPECT_FLOAT_EQ(bezier->getP2(), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(bezier->getP3(), 1.0f);
    EXPECT_EQ(frame->getEasingAction(nullptr), nullptr);
}

// Rebuilding the spawn lets go of the one before, also after a play.
TEST_F(LayoutTimelinesTest, RebuildingReleasesThePreviousSpawnAndAction) {
    // Timelines do not keep their widgets: the screen keeps its tree.
    Widget* root = load("ui/rebuild.ejson", kMoves, false);
    ASSERT_NE(root, nullptr);
    scene_->addChild(root);
    ActionNode* node = timeline("ui/rebuild.ejson")->getActionNodes().at(0);
    wren::Spawn* first = node->getSpawn();
    ASSERT_NE(first, nullptr);
    pool_.clear();
    first->retain();
    node->setUnitTime(0.2f);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();

    node->playAction();
    EXPECT_FALSE(node->isActionDoneOnce());
    wren::Spawn* second = node->getSpawn();
    pool_.clear();
    second->retain();
    const uint32_t held = second->getReferenceCount();
    node->stopAction();
    node->setUnitTime(0.1f);
    EXPECT_LT(second->getReferenceCount(), held);
    EXPECT_TRUE(node->isActionDoneOnce()) << "the play's action went with it";
    second->release();

    // A node bound to no widget has no spawn and plays nothing.
    ActionNode* loose = ActionNode::create();
    loose->addFrame(ActionMoveFrame::create());
    loose->addFrame(ActionMoveFrame::create());
    loose->setUnitTime(0.1f);
    EXPECT_EQ(loose->getSpawn(), nullptr);
    loose->playAction();
    EXPECT_TRUE(loose->isActionDoneOnce());
}

// The timelines outlive the screen they were read with: once its widgets are gone,
// playing or placing a timeline does nothing, and nothing points at the freed widget.
TEST_F(LayoutTimelinesTest, TimelinesOfAClosedScreenDoNothing) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "JSON");
        const std::string file = binary ? "ui/closed.lbin" : "ui/closed.ejson";
        Widget* root = load(file, kMoves, binary);
        ASSERT_NE(root, nullptr);
        scene_->addChild(root);
        ActionNode* node = timeline(file)->getActionNodes().at(0);
        ASSERT_NE(node->getActionNode(), nullptr);
        root->removeFromParent();
        pool_.clear();  // the screen's widgets go
        EXPECT_EQ(node->getObject(), nullptr);
        EXPECT_EQ(node->getActionNode(), nullptr);
        node->playAction();
        node->stopAction();
        EXPECT_TRUE(node->isActionDoneOnce()) << "nothing played";
        node->updateActionToTimeLine(1.0f);  // places nothing
        node->setUnitTime(0.2f);
    }
}

// Frame numbers anywhere in the int range: spans and durations are taken in full.
TEST_F(LayoutTimelinesTest, FrameNumbersAtTheEndsOfTheIntRange) {
    const char* const extremes = R"({"name":"far","unittime":0.5,"actionnodelist":[{"ActionTag":5,"actionframelist":[
        {"frameid":-1,"positionx":0,"positiony":0},
        {"frameid":2147483647,"positionx":100,"positiony":0}]}]})";
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "JSON");
        const std::string file = binary ? "ui/far.lbin" : "ui/far.ejson";
        Widget* root = load(file, extremes, binary);
        ASSERT_NE(root, nullptr);
        const ActionObject* object = timeline(file);
        ASSERT_NE(object, nullptr);
        const float span = 2147483648.0f * 0.5f;  // from frame -1 to frame 2^31 - 1
        EXPECT_FLOAT_EQ(object->getTotalTime(), span);
        ActionNode* node = object->getActionNodes().at(0);
        ASSERT_NE(node->getSpawn(), nullptr);
        EXPECT_FLOAT_EQ(node->getSpawn()->getDuration(), span);
        // At its own time the last frame is reached.
        EXPECT_TRUE(node->updateActionToTimeLine(2147483647.0f * 0.5f));
        EXPECT_EQ(node->getActionNode()->getPosition(), Vec2(100, 0));
    }
}

}  // namespace
}  // namespace wrenkit
