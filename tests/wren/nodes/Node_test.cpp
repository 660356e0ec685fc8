/*
 * Checks the base node of the scene graph by building small trees and looking at what comes out:
 * child order, names and paths, lifecycle calls, scheduled updates, colour cascades and matrices.
 * Helper subclasses turn inner steps into data that can be compared: a log shared by several
 * nodes, counters of scheduled calls, and a copy of the matrix handed to draw. Tests about
 * entering and pausing run a scene or call onEnter by hand. Several matrix tests compute the
 * expected result by a second route and compare entries.
 */
#include "wren/nodes/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/wren/nodes/SceneFixture.h"
#include "wren/nodes/ProtectedNode.h"
#include "wren/base/Scheduler.h"
#include "wren/renderer/Renderer.h"

namespace wren {
namespace {

using test::SceneFixture;

// Notes its draws and lifecycle calls in a shared log under its name.
class LoggingNode : public Node {
public:
    // The node goes to the autorelease pool, so a test need not delete it. The log is only
    // borrowed: it must outlive the node's last draw or lifecycle call, since each of them writes
    // to it.
    static LoggingNode* create(const std::string& label, std::vector<std::string>* log) {
        auto* node = new LoggingNode();
        node->label_ = label;
        node->log_ = log;
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override { log_->push_back(label_); }
    void onEnter() override {
        // The line is written before the base call, so whatever that call sets off among the
        // children is logged after the parent's own line. The other two lifecycle overrides keep
        // the same order.
        log_->push_back(label_ + ":enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(label_ + ":finish");
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        log_->push_back(label_ + ":exit");
        Node::onExit();
    }
    // Opens an inner flag of the base class to the tests: a change of position sets it, and a
    // visit that reaches the node clears it.
    bool transformUpdated() const { return transformUpdated_; }

private:
    std::string label_;
    std::vector<std::string>* log_ = nullptr;
};

// A node that counts its scheduled updates.
class TickingNode : public Node {
public:
    static TickingNode* create() {
        auto* node = new TickingNode();
        node->autorelease();
        return node;
    }
    // Counts what scheduleUpdate() brings, while tick counts a callback scheduled by selector.
    // Separate counters show that pausing and resuming apply to both kinds.
    void update(float) override { ++updates; }
    void tick(float) { ++ticks; }
    int updates = 0;
    int ticks = 0;
};

// Copies the children into a plain vector, so that an expected order can be written as a list and
// compared in one step.
std::vector<Node*> childrenOf(Node* parent) {
    return std::vector<Node*>(parent->getChildren().begin(), parent->getChildren().end());
}

using NodeTest = SceneFixture;

TEST_F(NodeTest, ChildrenSortByLocalZThenArrivalAndReorderMovesBehindEqualZ) {
    Node* parent = Node::create();
    Node* z1 = Node::create();
    Node* first0 = Node::create();
    Node* second0 = Node::create();
    // The child with the highest z is added first, so the order before the sort differs from the
    // order after it.
    parent->addChild(z1, 1);
    parent->addChild(first0, 0);
    parent->addChild(second0, 0);
    // Insertion order stays until the next sort.
    EXPECT_EQ(childrenOf(parent), (std::vector<Node*>{z1, first0, second0}));

    parent->sortAllChildren();
    EXPECT_EQ(childrenOf(parent), (std::vector<Node*>{first0, second0, z1}));

    // The z stays 0, yet the call gives the child a new place in the order of arrival. Children of
    // equal z sort by arrival, so first0 now comes behind second0.
    parent->reorderChild(first0, 0);
    parent->sortAllChildren();
    EXPECT_EQ(childrenOf(parent), (std::vector<Node*>{second0, first0, z1}));
}

TEST_F(NodeTest, SetLocalZOrderWithTheCurrentValueTouchesNothing) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    parent->sortAllChildren();
    const int32_t arrival = a->getOrderOfArrival();
    // Unlike reorderChild() with an equal z, this setter leaves the arrival number alone, so the
    // child keeps its place among its equals.
    a->setLocalZOrder(0);
    EXPECT_EQ(a->getOrderOfArrival(), arrival);
    // A real change reorders through the parent.
    a->setLocalZOrder(2);
    EXPECT_GT(a->getOrderOfArrival(), arrival);
    parent->sortAllChildren();
    EXPECT_EQ(childrenOf(parent), (std::vector<Node*>{b, a}));
}

TEST_F(NodeTest, AddChildFormsSetTagOrNameAsAsked) {
    Node* parent = Node::create();
    Node* child = Node::create();
    child->setTag(7);
    child->setName("keep");
    child->setLocalZOrder(3);
    // The form with the child alone takes the z order from the child itself: the 3 set beforehand
    // stays, and so do the name and the tag.
    parent->addChild(child);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    EXPECT_EQ(child->getName(), "keep");
    EXPECT_EQ(child->getTag(), 7);
    EXPECT_EQ(child->getParent(), parent);

    Node* tagged = Node::create();
    tagged->setName("name");
    // The form with a tag replaces the tag and keeps the name; the form with a name, further down,
    // does the reverse.
    parent->addChild(tagged, 1, 42);
    EXPECT_EQ(tagged->getTag(), 42);
    EXPECT_EQ(tagged->getName(), "name");

    Node* named = Node::create();
    named->setTag(9);
    parent->addChild(named, 1, std::string("other"));
    EXPECT_EQ(named->getTag(), 9);
    EXPECT_EQ(named->getName(), "other");

    EXPECT_EQ(parent->getChildByTag(42), tagged);
    EXPECT_EQ(parent->getChildByName("other"), named);
    EXPECT_EQ(parent->getChildByName("missing"), nullptr);
    EXPECT_EQ(parent->getChildByTag(1000), nullptr);

    // Two of the three children go, one by tag and one by name. Removing a name that no child has
    // then leaves the remaining one in place.
    parent->removeChildByTag(42);
    parent->removeChildByName("other");
    EXPECT_EQ(parent->getChildrenCount(), 1);
    parent->removeChildByName("nobody");
    EXPECT_EQ(parent->getChildrenCount(), 1);
}

// A node under itself or under one of its own descendants would make a loop that every
// visit follows until the stack ends: each way of adding a child refuses it, says so,
// and leaves the tree as it was.
TEST_F(NodeTest, ANodeIsNeverAddedUnderItselfOrUnderItsDescendants) {
    Node* root = Node::create();
    Node* a = Node::create();
    // The deepest node is a protected node, since it has a second list of children that could
    // close a loop just as well.
    ProtectedNode* b = ProtectedNode::create();
    root->addChild(a);
    a->addChild(b);
    struct Row {
        const char* what;
        std::function<void()> add;
    } rows[] = {
        {"a node under itself", [&] { a->addChild(a); }},
        {"a parent under its child, with a z order", [&] { b->addChild(a, 3); }},
        {"the root under its grandchild, with a tag", [&] { b->addChild(root, 0, 7); }},
        {"the root under its child, with a name", [&] { a->addChild(root, 0, std::string("loop")); }},
        {"a protected child that is the node itself", [&] { b->addProtectedChild(b); }},
        {"a protected child that is the root", [&] { b->addProtectedChild(root, 1, 2); }},
    };
    // The tree is checked after each attempt and not once at the end, so a loop that got through
    // is reported under the row that made it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The output is captured for each row separately, so every refusal has to print its own
        // message.
        testing::internal::CaptureStdout();
        row.add();
        EXPECT_NE(testing::internal::GetCapturedStdout().find(
                      "a node refused under itself or under one of its own descendants"),
                  std::string::npos);
        EXPECT_EQ(root->getParent(), nullptr);
        EXPECT_EQ(a->getParent(), root);
        EXPECT_EQ(b->getParent(), a);
        EXPECT_EQ(childrenOf(root), std::vector<Node*>{a});
        EXPECT_EQ(childrenOf(a), std::vector<Node*>{b});
        EXPECT_EQ(b->getChildrenCount(), 0);
        EXPECT_TRUE(b->getProtectedChildren().empty());
        // Two rows pass a tag along with the root. A refused call must not leave that tag behind,
        // so the refusal has to come before the tag is written.
        EXPECT_EQ(root->getTag(), int{Node::INVALID_TAG});
    }
    root->visit(director_->getRenderer(), Mat4::IDENTITY, 0);  // ends
    // The question is asked of the future parent: b is below the root, not above it, so putting b
    // under the root would close no loop.
    EXPECT_FALSE(root->closesLoop(b));
    // A permitted addition prints nothing, which shows that the message belongs to refusals and
    // not to every call.
    testing::internal::CaptureStdout();
    b->addChild(Node::create());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(b->getChildrenCount(), 1);
}

TEST_F(NodeTest, EmptyNameFindsTheChildWithTheDefaultName) {
    Node* parent = Node::create();
    Node* unnamed = Node::create();
    Node* named = Node::create();
    named->setName("x");
    parent->addChild(named);
    parent->addChild(unnamed);
    EXPECT_EQ(parent->getChildByName(""), unnamed);
}

TEST_F(NodeTest, EnumerateChildrenFollowsPathsDepthFirstAndStops) {
    // root: a(item, b(item)), item, c(a(b))
    Node* root = Node::create();
    auto named = [](const std::string& name) {
        Node* n = Node::create();
        n->setName(name);
        return n;
    };
    // The names a, b and item each occur at more than one depth, so a path that looked too deep or
    // not deep enough would return a different list.
    Node* a = named("a");
    Node* aItem = named("item");
    Node* b = named("b");
    Node* bItem = named("item");
    Node* item = named("item");
    Node* c = named("c");
    Node* ca = named("a");
    Node* cab = named("b");
    root->addChild(a);
    a->addChild(aItem);
    a->addChild(b);
    b->addChild(bItem);
    root->addChild(item);
    root->addChild(c);
    c->addChild(ca);
    ca->addChild(cab);

    struct Case {
        std::string path;
        int stopAfter;  // 0: never stop
        std::vector<Node*> expected;
    };
    // A plain name looks at direct children only, while a leading // searches the whole tree. With
    // it, a/b matches both places where a b lies directly under an a. The path b/.. finds the b
    // one level below the root's children. Names are patterns: [ac] matches either letter, and a
    // lone bracket, which is no valid pattern, matches nothing and must not throw.
    const std::vector<Case> cases = {
        // The root's own children first, then each child's subtree in turn.
        {"//item", 0, {item, aItem, bItem}},
        {"//item", 2, {item, aItem}},
        {"a/b", 0, {b}},
        {"//a/b", 0, {b, cab}},
        {"item", 0, {item}},
        {"b/..", 0, {b}},
        {"[ac]", 0, {a, c}},
        {"(", 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<Node*> seen;
        // Returning true ends the search. With stopAfter 2 the callback returns false for item and
        // true for aItem, so bItem is never reported; with 0 it returns false every time.
        root->enumerateChildren(c.path, [&](Node* n) {
            seen.push_back(n);
            return c.stopAfter != 0 && static_cast<int>(seen.size()) >= c.stopAfter;
        });
        EXPECT_EQ(seen, c.expected) << c.path;
    }

}

TEST_F(NodeTest, ChildAddedToRunningParentEntersAtOnce) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    // The scene is already running and its transition is over, so adding the child has to make up
    // for both calls at once, in their usual order.
    auto* child = LoggingNode::create("child", &log);
    scene->addChild(child);
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"child:enter", "child:finish"}));

    log.clear();
    auto* late = LoggingNode::create("late", &log);
    // A running parent whose transition has not finished: enter only.
    Node* fresh = Node::create();
    // Calling onEnter() alone gives a parent that runs but whose transition has not finished, a
    // state that a scene already on show no longer has.
    fresh->onEnter();
    fresh->addChild(late);
    EXPECT_EQ(log, (std::vector<std::string>{"late:enter"}));
    fresh->onExit();

    log.clear();
    // Passing false skips the cleanup, not the exit: the child still stops running and logs its
    // exit.
    scene->removeChild(child, false);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"child:exit"}));
}

TEST_F(NodeTest, RemovingWithoutCleanupKeepsScheduledCallbacksPaused) {
    Scene* scene = runScene();
    auto* node = TickingNode::create();
    // The test's own reference keeps the node alive through both removals, when the scene lets go
    // of it; the release at the end balances it.
    node->retain();
    scene->addChild(node);
    node->scheduleUpdate();
    node->schedule(scheduleSelector(&TickingNode::tick));
    Scheduler* scheduler = director_->getScheduler();
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 2);
    // The number of ticks after two steps is taken as found, with at least one required. From here
    // on only differences from it are checked, so the test does not depend on whether a timer's
    // first step already fires.
    const int ticks = node->ticks;
    EXPECT_GE(ticks, 1);

    // Without cleanup both callbacks stay registered but pause as the node leaves the running
    // scene, so the next step changes neither counter.
    scene->removeChild(node, false);
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 2);
    EXPECT_EQ(node->ticks, ticks);

    // Back in the running scene, both run again.
    scene->addChild(node);
    // Entering the scene resumes what was paused without scheduling it again: one step takes
    // updates from 2 to 3 and adds one tick.
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(node->ticks, ticks + 1);

    // Removed with cleanup, they are gone for good.
    scene->removeChild(node, true);
    scene->addChild(node);
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(node->ticks, ticks + 1);
    node->release();
}

TEST_F(NodeTest, ScheduledWhileNotRunningStartsPausedUntilEnter) {
    auto* node = TickingNode::create();
    // The node is in no running tree yet, so the update is registered but held back: a step of the
    // scheduler leaves the count at 0 until onEnter() is called.
    node->scheduleUpdate();
    director_->getScheduler()->update(0.1f);
    EXPECT_EQ(node->updates, 0);
    node->onEnter();
    director_->getScheduler()->update(0.1f);
    EXPECT_EQ(node->updates, 1);
    node->onExit();
    // The node has no parent whose removal would clean it up, so the test drops the scheduled
    // update itself.
    node->cleanup();
}

TEST_F(NodeTest, OpacityAndColourCascadeThroughParentsThatAllowIt) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    // The child's own opacity is kept apart from the displayed one. With both at 128 the cascade
    // shows 128 * 128 / 255 = 64.25, stored as 64.
    child->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    // Switching the cascade off must restore the child's own 128, while the parent goes on showing
    // its own opacity.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    // Colours cascade channel by channel: red 128 * 255 / 255 = 128, green 255 * 128 / 255 = 128,
    // blue 255 * 0 / 255 = 0.
    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));

    // Without a cascading parent the displayed colour is the node's own.
    Node* lone = Node::create();
    lone->setColor(Color3B(1, 2, 3));
    EXPECT_EQ(lone->getDisplayedColor(), lone->getColor());
}

// A child added takes the colour and opacity its parent shows; a parent that no longer
// shows what its own parent gives it is brought back first, with its children.
TEST_F(NodeTest, ChildrenAddedTakeTheColourTheirParentShows) {
    // Both upper levels cascade, so the tint has to pass through the white, opaque parent to reach
    // the grandchild unchanged.
    Node* grand = Node::create();
    grand->setCascadeColorEnabled(true);
    grand->setCascadeOpacityEnabled(true);
    grand->setColor(Color3B(255, 128, 0));
    grand->setOpacity(128);
    Node* parent = Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    grand->addChild(parent);
    Node* first = Node::create();
    parent->addChild(first);
    EXPECT_EQ(first->getDisplayedColor(), Color3B(255, 128, 0));
    EXPECT_EQ(first->getDisplayedOpacity(), 128);

    // Taken out, the parent still shows the tint it had until a child is added.
    parent->retain();
    grand->removeChild(parent);
    Node* second = Node::create();
    // Adding a child makes the parent work out its displayed colour afresh. It has no parent of
    // its own now, so it returns to white and 255, and the first child, which still carried the
    // old tint, is corrected along with it.
    parent->addChild(second);
    EXPECT_EQ(parent->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(parent->getDisplayedOpacity(), 255);
    EXPECT_EQ(first->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(second->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(second->getDisplayedOpacity(), 255);
    parent->release();
}

TEST_F(NodeTest, DescriptionHasNoClosingBracket) {
    Node* node = Node::create();
    node->setTag(5);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 5");
    Scene* scene = Scene::create();
    scene->setTag(3);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 3>");
    // A scene is its own scene, a node under it finds it through its parents, and a node outside
    // any scene gets null.
    EXPECT_EQ(scene->getScene(), scene);
    scene->addChild(node);
    EXPECT_EQ(node->getScene(), scene);
    EXPECT_EQ(Node::create()->getScene(), nullptr);
}

TEST_F(NodeTest, UserObjectIsRetainedAndReleased) {
    Node* node = Node::create();
    Node* object = Node::create();
    // Only the difference is checked, since a new object already has references from its creation.
    // Setting null later has to give back exactly the one that was taken.
    const uint32_t before = object->getReferenceCount();
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), before);
}

// ---- transforms ----------------------------------------------------------------

void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(NodeTest, NodeToParentFoldsTheScaledAnchorIntoTheTranslation) {
    Node* node = Node::create();
    node->setPosition(Vec2(100, 50));
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The anchor lies at 0.5 * 40 = 20 and 0.5 * 20 = 10 inside the node, so the translation is
    // 100 - 20 = 80 and 50 - 10 = 40.
    Mat4 m = node->getNodeToParentTransform();
    EXPECT_FLOAT_EQ(m.m[12], 80);
    EXPECT_FLOAT_EQ(m.m[13], 40);
    EXPECT_FLOAT_EQ(m.m[0], 1);
    EXPECT_FLOAT_EQ(m.m[5], 1);
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(20, 10));

    // The scale also doubles the anchor's offset: 100 - 2 * 20 = 60 and 50 - 2 * 10 = 30. Leaving
    // the offset unscaled would keep 80 and 40.
    node->setScale(2);
    m = node->getNodeToParentTransform();
    EXPECT_FLOAT_EQ(m.m[12], 60);
    EXPECT_FLOAT_EQ(m.m[13], 30);
    // The inverse follows the rebuilt matrix, not the one before the change.
    const Mat4& inverse = node->getParentToNodeTransform();
    EXPECT_FLOAT_EQ(inverse.m[0], 0.5f);
    EXPECT_FLOAT_EQ(inverse.m[5], 0.5f);

    node->setScale(1);
    // With the anchor ignored and the scale back at 1, the node's lower left corner sits at the
    // position itself, and the bounding box below starts there too.
    node->ignoreAnchorPointForPosition(true);
    m = node->getNodeToParentTransform();
    EXPECT_FLOAT_EQ(m.m[12], 100);
    EXPECT_FLOAT_EQ(m.m[13], 50);

    EXPECT_EQ(node->getBoundingBox().origin, Vec2(100, 50));
    EXPECT_EQ(node->getBoundingBox().size, Size(40, 20));
}

TEST_F(NodeTest, RotationAndSkewMatrices) {
    Node* rotated = Node::create();
    rotated->setRotation(30);
    const Mat4& r = rotated->getNodeToParentTransform();
    // The matrix is stored by columns, so m[0] and m[1] say where the x axis goes: for 30 degrees
    // to 0.866 and -0.5. The factor 0.017453292 turns degrees into radians.
    EXPECT_NEAR(r.m[0], std::cos(30 * 0.017453292f), 1e-6);
    EXPECT_NEAR(r.m[1], std::sin(-30 * 0.017453292f), 1e-6);
    // Clockwise on a y-up screen: the x axis tips downwards.
    expectNear(rotated->convertToWorldSpace(Vec2(1, 0)), Vec2(0.8660254f, -0.5f));

    Node* skewed = Node::create();
    skewed->setSkewX(45);
    const Mat4& s = skewed->getNodeToParentTransform();
    // The tangent of 45 degrees is 1 and lands in m[1], so the point (1, 0) moves to (1, 1); m[4]
    // stays 0 and the y axis keeps its direction.
    EXPECT_NEAR(s.m[1], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(s.m[4], 0.0f);

    // setRotation compares with the first angle only.
    Node* node = Node::create();
    node->setRotationSkewY(30);
    node->setRotation(0);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 30);
    EXPECT_FLOAT_EQ(node->getRotation(), 0);
}

TEST_F(NodeTest, PositionWithinEpsilonDoesNotInvalidate) {
    std::vector<std::string> log;
    auto* node = LoggingNode::create("n", &log);
    node->setPosition(Vec2(10, 10));
    // The visit clears the flag that the first position set. From here on, a set flag can only
    // come from a later setter.
    node->visit(director_->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_FALSE(node->transformUpdated());
    node->setPosition(Vec2(10 + 1e-8f, 10));
    EXPECT_FALSE(node->transformUpdated());
    node->setPosition(Vec2(11, 10));
    EXPECT_TRUE(node->transformUpdated());
}

TEST_F(NodeTest, WorldAndNodeSpaceRoundTripThroughChains) {
    // One node of a chain, with its angles in degrees. The last field decides whether the anchor
    // shifts the node against its position.
    struct Link {
        Vec2 position;
        Size size;
        Vec2 anchor;
        float scaleX, scaleY, rotation, skewX, skewY;
        bool ignoreAnchor;
    };
    const std::vector<std::vector<Link>> chains = {
        {{{100, 50}, {40, 20}, {0.5f, 0.5f}, 1, 1, 0, 0, 0, false}},
        {{{10, 20}, {100, 100}, {0, 0}, 2, 3, 0, 0, 0, false}, {{-5, 7}, {10, 10}, {1, 1}, 0.5f, 0.25f, 45, 0, 0, false}},
        {{{300, 200}, {64, 32}, {0.5f, 0.5f}, 1.5f, 1.5f, 30, 0, 0, true},
         {{12, -8}, {20, 20}, {0.2f, 0.8f}, 1, 2, -75, 10, 0, false},
         {{4, 4}, {8, 8}, {0.5f, 0.5f}, 0.75f, 0.75f, 0, 20, -15, false}},
    };
    const std::vector<Vec2> points = {{0, 0}, {100, 50}, {-33.5f, 71.25f}, {512, 384}};
    for (size_t c = 0; c < chains.size(); ++c) {
        Node* root = Node::create();
        Node* parent = root;
        for (const Link& link : chains[c]) {
            Node* node = Node::create();
            node->setPosition(link.position);
            node->setContentSize(link.size);
            node->setAnchorPoint(link.anchor);
            node->setScale(link.scaleX, link.scaleY);
            node->setRotation(link.rotation);
            node->setSkewX(link.skewX);
            node->setSkewY(link.skewY);
            node->ignoreAnchorPointForPosition(link.ignoreAnchor);
            // Each node hangs under the one before it, so at the end parent is the deepest node
            // and a conversion passes through every link.
            parent->addChild(node);
            parent = node;
        }
        for (const Vec2& p : points) {
            // Both directions are tried, since each one starts with a different matrix. The
            // tolerance leaves room for float rounding, which grows with the number of links and
            // with coordinates in the hundreds.
            expectNear(parent->convertToWorldSpace(parent->convertToNodeSpace(p)), p, 2e-3f);
            expectNear(parent->convertToNodeSpace(parent->convertToWorldSpace(p)), p, 2e-3f);
            // The affine forms agree with the matrices.
            expectNear(PointApplyAffineTransform(p, parent->getNodeToWorldAffineTransform()),
                       parent->convertToWorldSpace(p), 2e-3f);
        }
    }
}

TEST_F(NodeTest, VisitDrawsNegativeChildrenFirstAndSkipsHiddenSubtrees) {
    std::vector<std::string> log;
    auto* parent = LoggingNode::create("parent", &log);
    const int zs[] = {3, 0, -1, -2};
    // The children arrive with the highest z first and are never sorted by the test, so the visit
    // has to sort them itself. Those below zero are drawn before the parent, and those from zero
    // up after it.
    for (int z : zs) parent->addChild(LoggingNode::create(std::to_string(z), &log), z);
    parent->visit(director_->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"-2", "-1", "parent", "0", "3"}));

    log.clear();
    auto* hidden = LoggingNode::create("hidden", &log);
    auto* below = LoggingNode::create("below", &log);
    hidden->addChild(below);
    hidden->setVisible(false);
    hidden->visit(director_->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_TRUE(log.empty());
    // The visit turned back at the hidden node and never reached the child, so the child's change
    // is still pending. It must not be lost: the visit after showing the node again takes it up
    // and clears the flag.
    EXPECT_TRUE(below->transformUpdated());
    hidden->setVisible(true);
    hidden->visit(director_->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_FALSE(below->transformUpdated());
}

// Notes the model-view matrix its visit hands to draw.
class MatrixNode : public Node {
public:
    static MatrixNode* create() {
        auto* node = new MatrixNode();
        node->autorelease();
        return node;
    }
    // The matrix comes by reference and is read after the visit has returned, so it is copied.
    void draw(Renderer*, const Mat4& transform, uint32_t) override { drawn = transform; }
    Mat4 drawn;
};

// Entry by entry the same bits, or zeros of either sign.
testing::AssertionResult sameMatrix(const Mat4& actual, const Mat4& expected) {
    for (int i = 0; i < 16; ++i) {
        const bool bothZero = actual.m[i] == 0 && expected.m[i] == 0;
        // Bits are compared and not distances, so a shorter calculation has to round exactly like
        // the full product. Zeros are excepted because -0 and +0 are equal as numbers but differ
        // in their bits.
        if (!bothZero && std::memcmp(&actual.m[i], &expected.m[i], sizeof(float)) != 0) {
            return testing::AssertionFailure() << "entry " << i << ": " << actual.m[i] << " instead of "
                                               << expected.m[i];
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(NodeTest, ModelViewIsTheParentTimesTheNodeToParentMatrix) {
    // Parents: the identity, a turned and scaled plane, and a perspective view of a moved
    // and turned camera, whose every entry is in use.
    Mat4 plane;
    Mat4::createTranslation(300, -20, 0, &plane);
    // The first two columns become (0.8, -1.2) and (1.2, 0.8). They are at right angles and 1.44
    // long, so this is a clockwise turn of about 56 degrees with an even scale, and z is left
    // alone.
    plane.m[0] = 0.8f;
    plane.m[1] = -1.2f;
    plane.m[4] = 1.2f;
    plane.m[5] = 0.8f;
    Mat4 perspective;
    Mat4::createPerspective(60, 1.5f, 1, 1000, &perspective);
    Mat4 camera;
    Mat4::createLookAt(Vec3(30, -20, 400), Vec3(5, 7, 0), Vec3(0.1f, 1, 0), &camera);
    Mat4 view;
    // The camera is the right-hand factor, so points go through it first and through the
    // projection afterwards.
    Mat4::multiply(perspective, camera, &view);
    struct Parent {
        const char* name;
        Mat4 matrix;
    };
    const Parent parents[] = {{"identity", Mat4::IDENTITY}, {"plane", plane}, {"perspective", view}};

    Mat4 sheared;
    // With m[2] the x coordinate feeds into z, and with m[9] the z coordinate feeds into y. The
    // matrix therefore leads out of the plane, and the product cannot skip those entries.
    sheared.m[2] = 0.25f;
    sheared.m[9] = -0.5f;
    struct Local {
        const char* name;
        std::function<void(Node*)> set;
    };
    // Most rows stay in the plane or only shift and scale in depth; the last two mix the axes.
    // Together they cover locals with many zero entries, where work could be saved, and locals
    // where it could not.
    const Local locals[] = {
        {"moved", [](Node* n) { n->setPosition(Vec2(12.5f, -7)); }},
        {"anchored",
         [](Node* n) {
             n->setContentSize(Size(40, 30));
             n->setAnchorPoint(Vec2(0.25f, 0.75f));
             n->setPosition(Vec2(3, 4));
         }},
        {"turned, scaled and flipped",
         [](Node* n) {
             n->setRotation(33);
             n->setScale(-1.5f, 2);
             n->setPosition(Vec2(-9, 21));
         }},
        {"turned by two angles",
         [](Node* n) {
             n->setRotationSkewX(10);
             n->setRotationSkewY(-70);
         }},
        {"skewed",
         [](Node* n) {
             n->setContentSize(Size(10, 10));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setSkewX(20);
         }},
        {"in depth",
         [](Node* n) {
             n->setPosition(Vec2(12.3f, -45.6f));
             n->setPositionZ(7.7f);
             n->setScaleZ(0.5f);
         }},
        // Not in the plane: the full product.
        {"tilted", [](Node* n) { n->setRotation3D(Vec3(20, 30, 0)); }},
        {"with a sheared extra matrix", [&](Node* n) { n->setAdditionalTransform(&sheared); }},
    };
    for (const Parent& parent : parents) {
        for (const Local& local : locals) {
            SCOPED_TRACE(testing::Message() << local.name << " under " << parent.name);
            // A new node for every pair, so no matrix left from an earlier parent can make the
            // check pass.
            MatrixNode* node = MatrixNode::create();
            local.set(node);
            node->visit(director_->getRenderer(), parent.matrix, Node::FLAGS_TRANSFORM_DIRTY);
            Mat4 expected;
            // The expected value is always the full product of both matrices, whichever way the
            // visit took to its own.
            Mat4::multiply(parent.matrix, node->getNodeToParentTransform(), &expected);
            EXPECT_TRUE(sameMatrix(node->drawn, expected));
        }
    }
}

TEST_F(NodeTest, MovedAndScaledNodesGetTheGeneralMatrix) {
    // Nodes that are only moved, scaled and anchored take a shorter way to their matrix.
    // The same node with an identity extra matrix takes the general one; entries compare
    // as numbers, since the product by the identity turns a -0 into +0.
    struct Case {
        const char* name;
        std::function<void(Node*)> set;
    };
    const Case cases[] = {
        {"untouched", [](Node*) {}},
        {"moved", [](Node* n) { n->setPosition(Vec2(12.3f, -45.6f)); }},
        {"anchored and scaled",
         [](Node* n) {
             n->setContentSize(Size(37, 23));
             n->setAnchorPoint(Vec2(0.3f, 0.7f));
             n->setScale(1.7f, 0.45f);
             n->setPosition(Vec2(101.1f, 33.3f));
         }},
        {"flipped by negative scales",
         [](Node* n) {
             n->setContentSize(Size(16, 16));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setScale(-1, -2.5f);
             n->setPosition(Vec2(-7.25f, 9.5f));
         }},
        {"anchor on one axis only",
         [](Node* n) {
             // The offset is 0 across and 0.75 * 30 = 22.5 up, so a check of the x offset alone
             // would wrongly treat this node as having no anchor.
             n->setContentSize(Size(40, 30));
             n->setAnchorPoint(Vec2(0, 0.75f));
         }},
        {"anchor within the tolerance of none",
         [](Node* n) {
             n->setContentSize(Size(1, 1));
             // The offset of 0.00000001 is not zero but small enough to count as none. Both ways
             // have to decide this alike, or their translations could differ.
             n->setAnchorPoint(Vec2(1e-8f, 0));
             n->setPosition(Vec2(5, 5));
         }},
        {"anchor ignored for the position",
         [](Node* n) {
             n->setContentSize(Size(40, 30));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->ignoreAnchorPointForPosition(true);
             n->setScale(3);
             n->setPosition(Vec2(8, 9));
         }},
        {"in depth",
         [](Node* n) {
             n->setPositionZ(7.7f);
             n->setScaleZ(0.5f);
             n->setPosition(Vec2(1, 2));
         }},
        {"turned and skewed by minus zero",
         [](Node* n) {
             // Minus zero compares equal to zero although its sign bit is set, so the node counts
             // as not turned. The angles must not change any entry's value.
             n->setRotation(-0.0f);
             n->setSkewX(-0.0f);
             n->setScale(2);
         }},
    };
    const Mat4 identity = Mat4::IDENTITY;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* plain = Node::create();
        c.set(plain);
        Node* general = Node::create();
        c.set(general);
        // The extra matrix changes no value and only sends this node the general way. Everything
        // else was set by the same function on both nodes, so a difference in an entry comes from
        // the way taken.
        general->setAdditionalTransform(&identity);
        const Mat4& got = plain->getNodeToParentTransform();
        const Mat4& expected = general->getNodeToParentTransform();
        // The comparison is exact apart from the sign of zero: the short way has to give the same
        // floats, not merely close ones.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(got.m[i], expected.m[i]) << "entry " << i;
    }
}

TEST_F(NodeTest, NormalizedPositionFollowsTheParentsContentSize) {
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    Node* child = Node::create();
    parent->addChild(child);
    child->setNormalizedPosition(Vec2(0.5f, 0.25f));
    // The position is read after a visit of the parent, which turns the shares into points: 0.5 *
    // 200 = 100 and 0.25 * 100 = 25.
    parent->visit(director_->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(100, 25));
    // The matrix has to follow the new position as well. The child has no size, so no anchor
    // offset is taken from the 100.
    EXPECT_FLOAT_EQ(child->getNodeToParentTransform().m[12], 100);
}

}  // namespace
}  // namespace wren
