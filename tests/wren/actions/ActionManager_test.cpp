/*
 * Checks how the action manager steps, ends and removes actions, above all when an action changes
 * the manager's lists from inside its own step. Tests add probes, which are started at once, then
 * call update to run a pass over the nodes and their actions in the order they were added, and
 * read the outcome from the log. An action that finishes is stopped and dropped, while one that is
 * removed is dropped without a stop. A node's entry retains the node and goes with its last
 * action, which reference counts and hasEntryFor make visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/actions/ActionProbe.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionManager.h"

namespace wren {
namespace {

using test::ActionProbe;
using test::filtered;
using test::WatchedNode;
using Log = std::vector<std::string>;

class ActionManagerTest : public test::ActionFixture {
protected:
    // Often cleared in the middle of a test, so that the expected list covers a single pass and
    // leaves out the start lines written by addAction.
    Log log_;
};

TEST_F(ActionManagerTest, InstantActionRunsStopsAndGoesInTheFirstPass) {
    int calls = 0;
    const uint32_t nodeRefs = node_->getReferenceCount();
    manager_->addAction(CallFunc::create([&] { ++calls; }), node_, false);
    EXPECT_EQ(node_->getReferenceCount(), nodeRefs + 1);  // the entry keeps the node
    // Adding an action starts it but does not run it; the call waits for the first pass.
    EXPECT_EQ(calls, 0);

    manager_->update(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(manager_->hasEntryFor(node_));
    // Dropping the last action gives back the entry's reference in the same pass, so no empty
    // entry keeps the node alive.
    EXPECT_EQ(node_->getReferenceCount(), nodeRefs);

    manager_->update(0.016f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionManagerTest, StepsUntilDoneThenStopsAndDrops) {
    ActionProbe* a = ActionProbe::create(0.1f, "a", &log_);
    manager_->addAction(a, node_, false);
    manager_->update(0.05f);  // first tick: progress 0
    manager_->update(0.05f);
    // Two counted ticks of 0.05 make 0.1, the full duration, so the stop follows in this same
    // pass. The fourth pass finds no entry and logs nothing.
    manager_->update(0.05f);  // elapsed reaches the duration
    manager_->update(0.05f);
    EXPECT_EQ(filtered(log_), (Log{"a:start", "a:step", "a:update(0)", "a:step", "a:update(0.5)", "a:step",
                                   "a:update(1)", "a:stop"}));
    EXPECT_FALSE(manager_->hasEntryFor(node_));
}

TEST_F(ActionManagerTest, ActionRemovingItselfIsNeitherStoppedNorAskedAndLivesUntilItsStepReturns) {
    struct Case {
        const char* name;
        bool removeAll;
    };
    for (const Case& c : {Case{"removeAction", false}, Case{"removeAllActionsFromTarget", true}}) {
        SCOPED_TRACE(c.name);
        log_.clear();
        bool destroyed = false;
        bool aliveAfterRemoval = false;
        // The hook runs inside the probe's step and belongs to the probe. If removal destroyed the
        // probe at once, the hook would be running in freed memory, so the manager has to hold a
        // reference until the step returns.
        ActionProbe* a = ActionProbe::create(1.0f, "a", &log_, [&](ActionProbe* self) {
            if (c.removeAll) {
                manager_->removeAllActionsFromTarget(node_);
            } else {
                manager_->removeAction(self);
            }
            aliveAfterRemoval = !destroyed;
        });
        a->watchDestruction(&destroyed);
        manager_->addAction(a, node_, false);
        // Without this the pool's reference would keep the probe alive and hide a destruction that
        // comes too early.
        pool_.clear();  // the manager is the only holder now

        manager_->update(0.016f);
        EXPECT_TRUE(aliveAfterRemoval);
        EXPECT_TRUE(destroyed);
        // The isDone lines are kept here, so the list also shows that a removed action is not
        // asked whether it is done.
        EXPECT_EQ(filtered(log_, true), (Log{"a:start", "a:step", "a:update(0)"}));
        EXPECT_FALSE(manager_->hasEntryFor(node_));
    }
}

TEST_F(ActionManagerTest, RemovingALaterActionDuringAStepKeepsThePassInOrder) {
    // The action at index 0 removes the one at index 2 while it is stepped.
    ActionProbe* third = ActionProbe::create(1.0f, "c", &log_);
    // Removing index 2 moves d from index 3 to 2, ahead of the current position. The pass has to
    // notice the shorter list and still step d exactly once.
    manager_->addAction(ActionProbe::create(1.0f, "a", &log_, [&](ActionProbe*) { manager_->removeAction(third); }),
                        node_, false);
    manager_->addAction(ActionProbe::create(1.0f, "b", &log_), node_, false);
    manager_->addAction(third, node_, false);
    manager_->addAction(ActionProbe::create(1.0f, "d", &log_), node_, false);
    log_.clear();

    manager_->update(0.016f);
    Log steps;
    for (const std::string& line : log_) {
        if (line.ends_with(":step")) steps.push_back(line);
    }
    EXPECT_EQ(steps, (Log{"a:step", "b:step", "d:step"}));
    EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 3);
}

TEST_F(ActionManagerTest, RemovingAnEarlierActionDuringAStepDoesNotSkipTheNext) {
    ActionProbe* first = ActionProbe::create(1.0f, "a", &log_);
    // Removing index 0 while index 1 is stepped moves b to 0 and c to 1. The pass position has to
    // move back by one as well, or c would be skipped.
    ActionProbe* second = ActionProbe::create(1.0f, "b", &log_, [&](ActionProbe*) { manager_->removeAction(first); });
    ActionProbe* third = ActionProbe::create(1.0f, "c", &log_);
    manager_->addAction(first, node_, false);
    manager_->addAction(second, node_, false);
    manager_->addAction(third, node_, false);
    log_.clear();
    manager_->update(0.016f);
    Log steps;
    for (const std::string& line : log_) {
        if (line.ends_with(":step")) steps.push_back(line);
    }
    EXPECT_EQ(steps, (Log{"a:step", "b:step", "c:step"}));
}

TEST_F(ActionManagerTest, ActionAddedDuringAPassRunsInThatPassUnlessTheNodeWasEmptiedFirst) {
    // Added after the existing ones: stepped in the same pass.
    ActionProbe* adder = ActionProbe::create(1.0f, "a", &log_, [&](ActionProbe* self) {
        // Both conditions hold only on the first tick while the probe is alone, so the hook adds
        // one action and not one per pass.
        if (self->getElapsed() == 0 && manager_->getNumberOfRunningActionsInTarget(node_) == 1) {
            manager_->addAction(ActionProbe::create(1.0f, "n", &log_), node_, false);
        }
    });
    manager_->addAction(adder, node_, false);
    log_.clear();
    manager_->update(0.016f);
    EXPECT_EQ(filtered(log_), (Log{"a:step", "a:update(0)", "n:start", "n:step", "n:update(0)"}));

    // Emptied first, then added: the new action waits for the next pass; the entry stays.
    manager_->removeAllActionsFromTarget(node_);
    log_.clear();
    ActionProbe* replacer = ActionProbe::create(1.0f, "r", &log_, [&](ActionProbe*) {
        // This also removes the probe whose hook is running. The entry is kept because it is the
        // one being stepped, and the action added next goes into it.
        manager_->removeAllActionsFromTarget(node_);
        manager_->addAction(ActionProbe::create(1.0f, "m", &log_), node_, false);
    });
    manager_->addAction(replacer, node_, false);
    log_.clear();
    manager_->update(0.016f);
    EXPECT_EQ(filtered(log_), (Log{"r:step", "r:update(0)", "m:start"}));
    EXPECT_TRUE(manager_->hasEntryFor(node_));
    log_.clear();
    manager_->update(0.016f);
    // The new action gets its first tick only now, which is why it reports progress 0.
    EXPECT_EQ(filtered(log_), (Log{"m:step", "m:update(0)"}));
}

TEST_F(ActionManagerTest, EntryCreatedDuringAPassIsSteppedInThatPass) {
    Node* other = Node::create();
    manager_->addAction(ActionProbe::create(1.0f, "a", &log_, [&](ActionProbe* self) {
                            // Elapsed time is 0 only on the first tick, so the second node gets a
                            // single action. Its entry comes after the current one, where the
                            // running pass still reaches it.
                            if (self->getElapsed() == 0)
                                manager_->addAction(ActionProbe::create(1.0f, "o", &log_), other, false);
                        }),
                        node_, false);
    log_.clear();
    manager_->update(0.016f);
    EXPECT_EQ(filtered(log_), (Log{"a:step", "a:update(0)", "o:start", "o:step", "o:update(0)"}));
}

TEST_F(ActionManagerTest, PausedArgumentAppliesOnlyToANewEntry) {
    manager_->addAction(ActionProbe::create(1.0f, "a", &log_), node_, false);
    // The node already has a running entry, so the true is ignored and b is stepped along with a.
    manager_->addAction(ActionProbe::create(1.0f, "b", &log_), node_, true);
    log_.clear();
    manager_->update(0.016f);
    EXPECT_EQ(filtered(log_), (Log{"a:step", "a:update(0)", "b:step", "b:update(0)"}));

    Node* other = Node::create();
    // The pause is not remembered for later, so the entry created on the next line starts
    // unpaused.
    manager_->pauseTarget(other);  // no entry: nothing
    manager_->addAction(ActionProbe::create(1.0f, "c", &log_), other, false);
    EXPECT_FALSE(manager_->isTargetPaused(other));

    manager_->pauseTarget(node_);
    // Passing false does not resume a paused entry: d is started but waits with the others.
    manager_->addAction(ActionProbe::create(1.0f, "d", &log_), node_, false);
    log_.clear();
    manager_->update(0.016f);
    EXPECT_EQ(filtered(log_), (Log{"c:step", "c:update(0)"}));

    manager_->resumeTarget(node_);
    log_.clear();
    manager_->update(0.5f);
    // a and b had their first tick before the pause and move on to 0.5, while d has its first tick
    // now and reports 0. The entry of node_ was created first, so its actions come before c.
    EXPECT_EQ(filtered(log_), (Log{"a:step", "a:update(0.5)", "b:step", "b:update(0.5)", "d:step",
                                   "d:update(0)", "c:step", "c:update(0.5)"}));
}

TEST_F(ActionManagerTest, RemoveByTagTakesTheFirstMatchOnly) {
    ActionProbe* first = ActionProbe::create(1.0f, "a", &log_);
    ActionProbe* second = ActionProbe::create(1.0f, "b", &log_);
    first->setTag(7);
    second->setTag(7);
    manager_->addAction(first, node_, false);
    manager_->addAction(second, node_, false);
    manager_->removeActionByTag(7, node_);
    EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 1);
    EXPECT_EQ(manager_->getActionByTag(7, node_), second);
    EXPECT_EQ(manager_->getRunningActionAt(0, node_), second);
    // An index past the end, a negative index and a node without an entry all give null.
    EXPECT_EQ(manager_->getRunningActionAt(1, node_), nullptr);
    EXPECT_EQ(manager_->getRunningActionAt(-1, node_), nullptr);
    EXPECT_EQ(manager_->getRunningActionAt(0, Node::create()), nullptr);

    // Null, unknown and absent arguments are ignored.
    manager_->removeAction(nullptr);
    // This action was removed above; the pool still holds it, so the pointer is valid and the call
    // changes nothing.
    manager_->removeAction(first);
    manager_->removeActionByTag(7, Node::create());
    manager_->removeAllActionsFromTarget(nullptr);
    EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 1);
}

TEST_F(ActionManagerTest, RemovedActionsAreNotStoppedAndKeepTheirTarget) {
    ActionProbe* a = ActionProbe::create(1.0f, "a", &log_);
    a->retain();
    manager_->addAction(a, node_, false);
    manager_->removeAction(a);
    EXPECT_EQ(filtered(log_), (Log{"a:start"}));
    // Removal leaves the target pointer set, although the manager has already given up its own
    // reference to the node.
    EXPECT_EQ(a->getTarget(), node_);
    EXPECT_FALSE(manager_->hasEntryFor(node_));
    a->release();
}

TEST_F(ActionManagerTest, LastActionEndingReleasesTheEntryAndANodeHeldOnlyByIt) {
    bool nodeDestroyed = false;
    // Starts as true so that the check below fails if the callback never runs.
    bool destroyedDuringStop = true;
    WatchedNode* node = WatchedNode::create(&nodeDestroyed);
    ActionProbe* a = ActionProbe::create(0.01f, "a", &log_);
    manager_->addAction(a, node, false);
    manager_->addAction(CallFunc::create([&] { destroyedDuringStop = nodeDestroyed; }), node, false);
    pool_.clear();  // node and actions are held by the manager alone
    EXPECT_FALSE(nodeDestroyed);

    // The callback's removal leaves the probe in the entry, so the node stays retained. On the
    // next pass the probe reaches 0.016 of its 0.01 s and ends.
    manager_->update(0.016f);  // the call ends; the probe shows progress 0
    EXPECT_FALSE(destroyedDuringStop);
    EXPECT_FALSE(nodeDestroyed);
    manager_->update(0.016f);  // the probe ends: the entry goes and takes the node with it
    EXPECT_TRUE(nodeDestroyed);
    EXPECT_EQ(filtered(log_), (Log{"a:start", "a:step", "a:update(0)", "a:step", "a:update(1)", "a:stop"}));
}

TEST_F(ActionManagerTest, DestructorReleasesEveryNode) {
    bool destroyedA = false;
    bool destroyedB = false;
    manager_->addAction(ActionProbe::create(1.0f, "a", &log_), WatchedNode::create(&destroyedA), false);
    manager_->addAction(ActionProbe::create(1.0f, "b", &log_), WatchedNode::create(&destroyedB), false);
    pool_.clear();
    EXPECT_FALSE(destroyedA || destroyedB);
    manager_->release();
    // TearDown releases manager_, so it needs a new object after the early release.
    manager_ = new ActionManager();
    EXPECT_TRUE(destroyedA && destroyedB);
    EXPECT_EQ(filtered(log_), (Log{"a:start", "b:start"}));  // nothing stopped
}

}  // namespace
}  // namespace wren
