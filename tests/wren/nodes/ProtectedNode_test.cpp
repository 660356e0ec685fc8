/*
 * Checks a node that keeps a second, protected set of children apart from its ordinary ones. The
 * first test visits a widget directly and reads the drawing order from a shared log; the others
 * look at lookup and removal, at entering and leaving a running scene, and at the cascade of color
 * and opacity. Nodes are held by raw pointer and rely on the autorelease pool, which the fixture
 * clears after the test body.
 */
#include "wren/nodes/ProtectedNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/nodes/SceneFixture.h"

namespace wren {
namespace {

using ProtectedNodeTest = test::SceneFixture;

// Notes its draws in a shared log under its name.
template <typename Base>
class Drawing : public Base {
public:
    // The log is borrowed, not owned, so it must outlive the visits that draw the node.
    static Drawing* create(const std::string& label, std::vector<std::string>* log) {
        auto* node = new Drawing();
        node->label_ = label;
        node->log_ = log;
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override { log_->push_back(label_); }

private:
    std::string label_;
    std::vector<std::string>* log_ = nullptr;
};

// At z -1 the ordinary child is drawn before the protected one although it was added last, so
// arrival does not settle that tie. The widget draws itself between the negative children and
// those at 0 or above.
TEST_F(ProtectedNodeTest, ChildrenAndProtectedChildrenInterleaveByZ) {
    std::vector<std::string> log;
    auto* widget = Drawing<ProtectedNode>::create("widget", &log);
    widget->addChild(Drawing<Node>::create("child+1", &log), 1);
    widget->addProtectedChild(Drawing<Node>::create("renderer+0", &log), 0);
    widget->addProtectedChild(Drawing<Node>::create("renderer-1", &log), -1);
    widget->addChild(Drawing<Node>::create("child-1", &log), -1);
    widget->visit(director_->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"child-1", "renderer-1", "widget", "renderer+0", "child+1"}));
    // It now sorts ahead of siblings of equal z that hold positive numbers.
    EXPECT_EQ(widget->getOrderOfArrival(), 0);
}

TEST_F(ProtectedNodeTest, OrdinaryChildOperationsLeaveProtectedChildrenAlone) {
    ProtectedNode* widget = ProtectedNode::create();
    Node* renderer = Node::create();
    renderer->setName("renderer");
    widget->addProtectedChild(renderer, 0, 11);
    widget->addChild(Node::create(), 0, 12);
    EXPECT_EQ(renderer->getParent(), widget);
    EXPECT_EQ(widget->getChildByTag(11), nullptr);
    EXPECT_EQ(widget->getProtectedChildByTag(11), renderer);
    int found = 0;
    widget->enumerateChildren("//renderer", [&](Node*) {
        ++found;
        return false;
    });
    EXPECT_EQ(found, 0);
    widget->removeAllChildren();
    EXPECT_EQ(widget->getChildrenCount(), 0);
    EXPECT_EQ(widget->getProtectedChildren().size(), 1);
    // A protected child has to be removed through its own call, which also clears its parent.
    widget->removeProtectedChildByTag(11);
    EXPECT_TRUE(widget->getProtectedChildren().empty());
    EXPECT_EQ(renderer->getParent(), nullptr);
}

TEST_F(ProtectedNodeTest, ProtectedChildAddedToRunningNodeEntersAtOnce) {
    Scene* scene = runScene();
    ProtectedNode* widget = ProtectedNode::create();
    scene->addChild(widget);
    Node* renderer = Node::create();
    widget->addProtectedChild(renderer);
    EXPECT_TRUE(renderer->isRunning());
    // The child is read after its widget has left the scene, so it must still be alive here.
    scene->removeChild(widget);
    EXPECT_FALSE(renderer->isRunning());
}

TEST_F(ProtectedNodeTest, CascadingReachesProtectedChildrenButDisablingOpacityDoesNot) {
    ProtectedNode* widget = ProtectedNode::create();
    Node* child = Node::create();
    Node* renderer = Node::create();
    widget->addChild(child);
    widget->addProtectedChild(renderer);
    widget->setCascadeColorEnabled(true);
    widget->setCascadeOpacityEnabled(true);
    widget->setColor(Color3B(255, 0, 0));
    widget->setOpacity(100);
    EXPECT_EQ(renderer->getDisplayedColor(), Color3B(255, 0, 0));
    EXPECT_EQ(renderer->getDisplayedOpacity(), 100);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);

    // The two switches differ. Turning the color cascade off resets the protected child to white,
    // while turning the opacity cascade off takes the ordinary child back to 255 and leaves the
    // protected one at the last cascaded value, 100.
    widget->setCascadeColorEnabled(false);
    EXPECT_EQ(renderer->getDisplayedColor(), Color3B::WHITE);
    widget->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(renderer->getDisplayedOpacity(), 100);
}

}  // namespace
}  // namespace wren
