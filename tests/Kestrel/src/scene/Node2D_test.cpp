/*
 * Checks the scene tree's base node: adding and moving children, refusing loops, reading
 * transforms and flags from XML, finding nodes by path or id, and how visibility, z, animation and
 * cloning behave in a subtree. Trees are built either through the helper functions node and chain
 * or from XML text through fromXml, both using the same scene manager. A parent owns its children,
 * whereas a child and an animator refer back without owning, and several tests rely on this when
 * they keep raw pointers.
 */
#include "Kestrel/src/scene/Node2D.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "Kestrel/src/scene/Animator.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"

namespace kestrel {
namespace {

using test::capturedStderr;

// Nodes built by a scene manager that is never initialised: the factory and the node
// files need nothing else.
class NodeTest : public ::testing::Test {
protected:
    ref_ptr<Node2D> node(const std::string& name) { return manager_.createNode2D(name, Node2D::KIND_NODE); }
    // Malformed text is reported with its source but does not stop the test. Callers check the
    // result themselves, since an element that cannot be loaded gives no node.
    ref_ptr<Node2D> fromXml(const std::string& xml) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
        return manager_.loadNode2D(doc.document_element());
    }
    // root -> a -> b -> c -> d, each the only child of the one before.
    ref_ptr<Node2D> chain() {
        // Returning the root alone is enough to keep the chain alive. The local reference to a new
        // node ends with its loop pass, and from then on its parent holds it, which is also why
        // the raw pointer "at" stays valid.
        ref_ptr<Node2D> root = node("root");
        Node2D* at = root.get();
        for (const char* name : {"a", "b", "c", "d"}) {
            ref_ptr<Node2D> next = node(name);
            at->addChild(next.get());
            at = next.get();
        }
        return root;
    }

    SceneManager manager_;
};

TEST_F(NodeTest, AddingAChildTwiceKeepsOneEntryAndAddingElsewhereMovesIt) {
    ref_ptr<Node2D> a = node("a");
    ref_ptr<Node2D> b = node("b");
    ref_ptr<Node2D> child = node("child");
    a->addChild(child.get());
    a->addChild(child.get());
    EXPECT_EQ(a->childCount(), 1u);
    // Adding to another parent first takes the child out of the old one, so a node is listed under
    // one parent at a time.
    b->addChild(child.get());
    EXPECT_EQ(a->childCount(), 0u);
    EXPECT_EQ(b->childCount(), 1u);
    EXPECT_EQ(child->getParent(), b.get());

    // The others keep their order when one leaves.
    ref_ptr<Node2D> second = node("second");
    ref_ptr<Node2D> third = node("third");
    b->addChild(second.get());
    b->addChild(third.get());
    b->removeChild(second.get());
    EXPECT_EQ(b->child(0), child.get());
    EXPECT_EQ(b->child(1), third.get());
    // An index outside 0 to childCount() - 1 gives null and is not read from the array.
    EXPECT_EQ(b->child(-1), nullptr);
    EXPECT_EQ(b->child(2), nullptr);
    EXPECT_EQ(second->getParent(), nullptr);

    // Removing a node without a parent changes nothing and leaves a warning. The node stays alive
    // through the reference held in the test.
    const std::string log = capturedStderr([&] { second->remove(); });
    EXPECT_NE(log.find("kestrel    warn  try remove from parent, but parent is null."), std::string::npos) << log;
}

// A node under itself or under one of its own descendants would make a loop that the
// next tick's update (and every other walk of the tree) follows until the stack ends.
TEST_F(NodeTest, ANodeIsNeverAddedUnderItselfOrUnderItsDescendants) {
    ref_ptr<Node2D> root = chain();
    Node2D* a = root->child(0);
    Node2D* b = a->child(0);
    Node2D* c = b->child(0);
    Node2D* d = c->child(0);
    // The pairs cover distance zero, one, two and the full depth of the chain, so a check that
    // looks just at the direct parent would not pass.
    struct Row {
        const char* what;
        Node2D* parent;
        Node2D* node;
    } rows[] = {
        {"the root under itself", root.get(), root.get()},
        {"a leaf under itself", d, d},
        {"the root under its child", a, root.get()},
        {"the root under its deepest node", d, root.get()},
        {"a node under its grandchild", c, a},
        {"a parent under its child", d, c},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(row.parent->canAdopt(row.node));
        // Starts as true so that the false expected below can only come from addChild.
        bool added = true;
        const std::string log = capturedStderr([&] { added = row.parent->addChild(row.node); });
        EXPECT_FALSE(added);
        EXPECT_NE(log.find("kestrel    warn  node '" + row.node->getName() + "' refused under '" +
                           row.parent->getName() + "': it is that node or one of its ancestors"),
                  std::string::npos)
            << log;
        // Nothing moved.
        EXPECT_EQ(root->getParent(), nullptr);
        // The refusal has to come before the node is taken from its old parent; otherwise a
        // refused move would leave it detached.
        EXPECT_EQ(a->getParent(), root.get());
        EXPECT_EQ(b->getParent(), a);
        EXPECT_EQ(c->getParent(), b);
        EXPECT_EQ(d->getParent(), c);
        for (Node2D* n : {root.get(), a, b, c}) EXPECT_EQ(n->childCount(), 1u) << n->getName();
        EXPECT_EQ(d->childCount(), 0u);
    }
    root->update(16);  // ends

    // Moving a node up or across the tree is no loop.
    EXPECT_TRUE(root->canAdopt(d));
    EXPECT_TRUE(root->addChild(d));
    EXPECT_EQ(d->getParent(), root.get());
    // This works because d was moved up to the root just before. While d still hung below b, the
    // same call would have closed a loop. b takes c along, and a is left without children.
    EXPECT_TRUE(d->addChild(b));
    EXPECT_EQ(b->getParent(), d);
    EXPECT_EQ(a->childCount(), 0u);
    EXPECT_FALSE(root->addChild(nullptr));
    EXPECT_TRUE(root->addChild(d)) << "already a child";
    // The two are a, now empty, and d. Adding d again succeeded without making a second entry.
    EXPECT_EQ(root->childCount(), 2u);
}

TEST_F(NodeTest, NodeElementTransformsEndInOneMatrixUnit) {
    // The rows fix the order as turn, move, scale. In the first, (0 + 10) * 2 = 20; in the third,
    // (1, 0) turns to (0, 1) and moves to (10, 1). A missing second number counts as zero, so
    // s="2" turns (3, 4) into (6, 0). Attributes that amount to the identity add no unit, so the
    // count stays 0.
    struct Case {
        const char* name;
        const char* attributes;
        int units;
        Vector2F in;
        Vector2F out;
    } cases[] = {
        {"translated, then scaled", R"(p="10, 0" s="2, 2")", 1, {0, 0}, {20, 0}},
        {"a quarter turn in radians", R"(r="1.5708")", 1, {1, 0}, {0, 1}},
        {"rotation before translation", R"(r="1.5708" p="10, 0")", 1, {1, 0}, {10, 1}},
        {"nothing", "", 0, {3, 4}, {3, 4}},
        {"identity values", R"(p="0, 0" s="1, 1" r="0")", 0, {3, 4}, {3, 4}},
        {"one number scales x and zeroes y", R"(s="2")", 1, {3, 4}, {6, 0}},
        {"one number translates x", R"(p="5")", 1, {0, 0}, {5, 0}},
    };
    for (const Case& c : cases) {
        ref_ptr<Node2D> n = fromXml(std::string(R"(<node t="scene2d.node" id="n" )") + c.attributes + "/>");
        ASSERT_TRUE(n) << c.name;
        EXPECT_EQ(n->getTransformCount(), c.units) << c.name;
        Vector2F p = c.in;
        n->getWorldTransform().transformVector2D(p);
        // The tolerance covers float rounding and 1.5708 being a rounded quarter turn.
        EXPECT_NEAR(p.x, c.out.x, 1e-4f) << c.name;
        EXPECT_NEAR(p.y, c.out.y, 1e-4f) << c.name;
    }
}

TEST_F(NodeTest, NodeElementReadsFlagsAndChildrenInOrder) {
    // The top element may have another name, but among the children only elements called node are
    // read, so "other" is passed over. An unknown type drops that one child and reading goes on
    // with the next. The flags accept several spellings: 0 is off, yes and T are on.
    ref_ptr<Node2D> n = fromXml(R"(<root t="scene2d.node" id="top" v="0" pick="yes" layer="3">
        <node t="scene2d.node" id="first"/>
        <node t="scene2d.unknown" id="skipped"/>
        <node t="scene2d.node" id="second" v="T"/>
        <other t="scene2d.node" id="ignored"/>
    </root>)");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->getName(), "top");
    EXPECT_FALSE(n->getVisible());
    EXPECT_TRUE(n->isPickable());
    EXPECT_EQ(n->getLayer(), 3);
    ASSERT_EQ(n->childCount(), 2u);
    EXPECT_EQ(n->child(0)->getName(), "first");
    EXPECT_EQ(n->child(1)->getName(), "second");
    EXPECT_TRUE(n->child(1)->getVisible());
    EXPECT_EQ(n->child(0)->getParent(), n.get());
}

TEST_F(NodeTest, PathsAndIdLookups) {
    ref_ptr<Node2D> root = chain();
    Node2D* b = root->findChildByFullId("a.b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getName(), "b");
    // A path starts below the node it is asked of, so the root's own name does not appear in it.
    // Empty parts are skipped, which makes "a..b." the same as "a.b", and a path with no parts
    // left finds nothing, not even the start. "b" fails because a part is looked up among direct
    // children alone.
    struct Case {
        const char* path;
        const char* found;  // null: nothing
    } cases[] = {
        {"a..b.", "b"}, {".a.b", "b"}, {"a.b.c.d", "d"}, {"", nullptr}, {"...", nullptr}, {"b", nullptr}, {"a.x", nullptr},
    };
    for (const Case& c : cases) {
        Node2D* got = root->findChildByFullId(c.path);
        if (c.found) {
            ASSERT_NE(got, nullptr) << c.path;
            EXPECT_EQ(got->getName(), c.found) << c.path;
        } else {
            EXPECT_EQ(got, nullptr) << c.path;
        }
    }

    // Deep reaches the grandchildren and no further.
    EXPECT_NE(root->findChildById(HashString("b"), true), nullptr);
    EXPECT_EQ(root->findChildById(HashString("c"), true), nullptr);
    EXPECT_EQ(root->findChildById(HashString("b"), false), nullptr);
    EXPECT_EQ(root->findChildByName("a"), root->child(0));
}

TEST_F(NodeTest, VisibilityAlongAPath) {
    ref_ptr<Node2D> root = chain();
    Node2D* a = root->child(0);
    Node2D* b = a->child(0);
    // A failing walk keeps the flags of the nodes it reached and leaves the start alone.
    EXPECT_EQ(root->findChildByFullIdWithVisible("a.b.x", false), nullptr);
    EXPECT_FALSE(a->getVisible());
    EXPECT_FALSE(b->getVisible());
    EXPECT_TRUE(root->getVisible());

    EXPECT_EQ(root->findChildByFullIdWithVisible("a.b", true), b);
    EXPECT_TRUE(a->getVisible());
    EXPECT_TRUE(b->getVisible());
    root->setVisibleByFullId("a", false);
    EXPECT_FALSE(a->getVisible());
    // Hiding a path therefore hides the node the walk began at and, with it, its whole subtree.
    EXPECT_FALSE(root->getVisible()) << "a complete walk sets the start too";

    // Only the direct children.
    a->setVisibleByRecursion(true);
    EXPECT_FALSE(a->getVisible());
    EXPECT_TRUE(b->getVisible());
}

TEST_F(NodeTest, ZOfAChildIsItsOwnPlusTheParentsNewZ) {
    ref_ptr<Node2D> parent = node("parent");
    ref_ptr<Node2D> child = node("child");
    parent->addChild(child.get());
    child->setZ(2);
    parent->setZ(5);
    // The child's current z takes the parent's new z on top: 2 + 5 = 7.
    EXPECT_EQ(child->getZ(), 7);
    parent->setZ(6);
    // The sums build up: 7 + 6 = 13 and not 2 + 6 = 8, since the share of the parent's earlier z
    // is not taken out. Code that changes a parent's z repeatedly must expect its children to
    // drift.
    EXPECT_EQ(child->getZ(), 13);
    parent->setZ(6);
    EXPECT_EQ(child->getZ(), 13) << "the same z changes nothing";

    // Sorting keeps siblings of equal z in their order.
    ref_ptr<Node2D> root = node("root");
    const int zs[] = {3, 1, 3, 0, 1};
    for (int i = 0; i < 5; ++i) {
        ref_ptr<Node2D> n = node("n" + std::to_string(i));
        n->setZ(zs[i]);
        root->addChild(n.get());
    }
    root->sortChildren();
    std::string order;
    for (size_t i = 0; i < root->childCount(); ++i) order += root->child(int(i))->getName() + " ";
    // Ascending z gives 0, 1, 1, 3, 3. n1 stays before n4 and n0 before n2, as they were added.
    EXPECT_EQ(order, "n3 n1 n4 n0 n2 ");
}

TEST_F(NodeTest, AHiddenNodeAndItsSubtreeStandStill) {
    ref_ptr<Node2D> parent = fromXml(R"(<node t="scene2d.node" id="p"><animator time="100" s="1, 1" e="2, 2"/>
        <node t="scene2d.node" id="c"><animator time="100" s="1, 1" e="3, 3"/></node></node>)");
    ASSERT_TRUE(parent);
    Animator* own = parent->getAnimator();
    Animator* childs = parent->child(0)->getAnimator();
    ASSERT_TRUE(own && childs);
    own->play(false);
    childs->play(false);
    parent->update(25);
    EXPECT_EQ(own->getElapsed(), 25u);
    EXPECT_EQ(childs->getElapsed(), 25u);
    // The flag is set on the parent alone, yet the child's animator stops as well, because the
    // update does not go down into a hidden node.
    parent->setVisible(false);
    parent->update(25);
    EXPECT_EQ(own->getElapsed(), 25u);
    EXPECT_EQ(childs->getElapsed(), 25u);
    parent->setVisible(true);
    parent->update(25);
    // Three updates of 25 ms were made and the hidden one is lost, so the total is 50 and not 75.
    EXPECT_EQ(own->getElapsed(), 50u) << "showing it again goes on from where it stood";
}

TEST_F(NodeTest, WorldBoxOfAPlainSubtreeIsTheOrigin) {
    ref_ptr<Node2D> parent = fromXml(R"(<node t="scene2d.node" id="p" p="3, 4"><node t="scene2d.node" id="c" p="10, 10"/></node>)");
    ASSERT_TRUE(parent);
    // A plain node has no extent, so its box is a single point at its world position. The child's
    // point lies at (13, 14) and would have stretched the box if it had been merged.
    const RectF& box = parent->worldBox(true);
    EXPECT_EQ(box, RectF(3, 4, 3, 4)) << "a point box of a child is not merged";
}

TEST_F(NodeTest, CloneSharesUnitsAndCopiesTheBaseProperties) {
    ref_ptr<Node2D> original = fromXml(R"(<node t="scene2d.node" id="o" p="1, 2" layer="4" v="0" pick="1">
        <node t="scene2d.node" id="kid"/></node>)");
    ASSERT_TRUE(original);
    original->setZ(9);
    ref_ptr<Node2D> copy = original->clone(true);
    EXPECT_EQ(copy->getName(), "o");
    EXPECT_EQ(copy->getLayer(), 4);
    EXPECT_EQ(copy->getZ(), 9);
    EXPECT_FALSE(copy->getVisible());
    EXPECT_FALSE(copy->isPickable()) << "pick is not copied";
    EXPECT_EQ(copy->getSceneManager(), &manager_);
    // The same unit object serves both nodes, so a change made through it shows in the original
    // and the copy alike. Children are different: they are cloned into new nodes, and only when
    // the argument asks for them.
    EXPECT_EQ(copy->getTransformUnit(TU_MATRIX, 0), original->getTransformUnit(TU_MATRIX, 0));
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_NE(copy->child(0), original->child(0));
    EXPECT_EQ(original->clone(false)->childCount(), 0u);
}

TEST_F(NodeTest, AScriptHeldAnimatorForgetsItsDeadNode) {
    ref_ptr<Animator> animator;
    {
        ref_ptr<Node2D> n = node("n");
        // The link goes both ways: the node holds the animator, and the animator points back
        // without keeping the node alive.
        animator = Animator::createColorAnimator(n.get());
        EXPECT_EQ(animator->getNode(), n.get());
        EXPECT_EQ(n->getAnimator(), animator.get());
    }
    // The node died at the end of the block while the test's reference kept the animator. Its back
    // pointer has been cleared, so play and update must cope with a null node.
    EXPECT_EQ(animator->getNode(), nullptr);
    animator->play(false);
    animator->update(10);  // nothing to reach
}

}  // namespace
}  // namespace kestrel
