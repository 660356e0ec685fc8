/*
 * Attaches components that write to a shared string log to nodes, then checks ownership, reference
 * counts and the order of calls. Adding a component sets its owner before onEnter runs, a
 * scheduled node passes the scheduler's update on to its components, and removal runs onExit and
 * gives the reference back. The log belongs to the test body and is held by raw pointer, so it has
 * to outlive any callback that still writes to it.
 */
#include "wren/base/ComponentContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/nodes/SceneFixture.h"
#include "wren/base/Component.h"
#include "wren/base/Scheduler.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/Scene.h"

namespace wren {
namespace {

// Notes what its node tells it.
class Recorder : public Component {
public:
    // The new object's single reference goes to the autorelease pool, so a caller that needs the
    // recorder beyond the next pool clear must retain it or add it to a node.
    static Recorder* create(const std::string& name, std::vector<std::string>* log) {
        auto* c = new Recorder();
        c->setName(name);
        c->log_ = log;
        c->autorelease();
        return c;
    }
    void onEnter() override { log_->push_back(name_ + ":enter:" + (owner_ ? "owned" : "free")); }
    void onExit() override { log_->push_back(name_ + ":exit"); }
    void update(float) override { log_->push_back(name_ + ":update"); }

private:
    std::vector<std::string>* log_ = nullptr;
};

using ComponentTest = test::SceneFixture;

TEST_F(ComponentTest, NamesAreUniqueAndRemovalHappensOnce) {
    std::vector<std::string> log;
    Node* node = Node::create();
    Recorder* first = Recorder::create("a", &log);
    Recorder* second = Recorder::create("a", &log);
    EXPECT_TRUE(first->isEnabled());

    EXPECT_TRUE(node->addComponent(first));
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(first->getOwner(), node);
    EXPECT_EQ(second->getOwner(), nullptr);
    // One reference is the pool's, from create(), and the other is the node's.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(second->getReferenceCount(), 1u) << "the caller keeps the refused one";

    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_FALSE(node->removeComponent("a"));
    EXPECT_FALSE(node->removeComponent("never"));
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // Both recorders are named "a", so a refused one that had been entered would show up here as a
    // second "a:enter" line.
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter:owned", "a:exit"}));
    EXPECT_FALSE(Node::create()->removeComponent("a")) << "a node without components";
}

TEST_F(ComponentTest, TheNodesUpdateRunsItsComponentsAndRemoveAllStopsIt) {
    Scene* scene = runScene();
    std::vector<std::string> log;
    Node* node = Node::create();
    scene->addChild(node);
    ASSERT_TRUE(node->addComponent(Recorder::create("a", &log)));
    ASSERT_TRUE(node->addComponent(Recorder::create("b", &log)));
    node->scheduleUpdate();
    Scheduler* scheduler = director_->getScheduler();
    // Drops the two enter lines, so the next comparison sees updates alone.
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:update", "b:update"}));

    log.clear();
    node->removeAllComponents();
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:exit"}));
    log.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());

    // Again, with no components left: nothing happens, a new schedule stays.
    ASSERT_TRUE(node->addComponent(Recorder::create("c", &log)));
    node->removeAllComponents();
    node->scheduleUpdate();
    // If this call cancelled the schedule, as the removal of "a" and "b" did, "d" would get no
    // update below.
    node->removeAllComponents();
    ASSERT_TRUE(node->addComponent(Recorder::create("d", &log)));
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"d:update"}));
    node->removeAllComponents();  // before `log` goes
}

TEST_F(ComponentTest, AComponentMayRemoveItselfDuringItsUpdate) {
    Scene* scene = runScene();
    struct SelfRemover : Component {
        // Removal happens while the node is still running its components' updates, so that walk
        // has to survive the list changing under it.
        void update(float) override { owner_->removeComponent(name_); }
    };
    auto* remover = new SelfRemover();
    remover->setName("gone");
    Node* node = Node::create();
    scene->addChild(node);
    ASSERT_TRUE(node->addComponent(remover));
    // The object was made with new and never autoreleased. Giving up this reference leaves the
    // node's as the last one, so the removal inside update can destroy the component.
    remover->release();
    node->scheduleUpdate();
    director_->getScheduler()->update(0.1f);
    EXPECT_FALSE(node->removeComponent("gone"));
}

TEST_F(ComponentTest, ADestroyedNodeLetsGoOfItsComponents) {
    std::vector<std::string> log;
    Recorder* kept = Recorder::create("kept", &log);
    kept->retain();
    Node* node = Node::create();
    node->retain();
    // Takes away the pool's references. Node and component now live on the explicit retains alone,
    // so the node's release below destroys it at once.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_TRUE(node->addComponent(kept));
    node->release();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getOwner(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"kept:enter:owned", "kept:exit"}));
    kept->release();
}

}  // namespace
}  // namespace wren
