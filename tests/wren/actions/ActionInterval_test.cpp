/*
 * Checks how interval actions turn elapsed time into progress, how containers pass that progress
 * on to their members, and when callbacks fire. Tests wrap ActionProbe objects, which write the
 * calls they receive into the shared log, and compare that log with the expected order. Actions
 * are driven either directly, with startWithTarget followed by step or update, or through the
 * manager, which also starts, stops and drops them. The first step after a start reports progress
 * 0 whatever its delta, so a one-second action driven in half-second ticks needs three ticks, not
 * two.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "tests/wren/actions/ActionProbe.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/ActionManager.h"

namespace wren {
namespace {

using test::ActionProbe;
using test::filtered;
using Log = std::vector<std::string>;

class IntervalActionTest : public test::ActionFixture {
protected:
    // Probes and their clones keep a raw pointer to this log, so it has to outlive them; TearDown
    // releases the manager and drains the pool before the log goes.
    Log log_;
};

// The first step yields progress 0 although its delta is 0.5. The second adds 0.001, thousands of
// times the duration of FLT_EPSILON, and the quotient is cut to 1.
TEST_F(IntervalActionTest, ZeroDelayLastsOneEpsilonAndTwoSteps) {
    DelayTime* delay = DelayTime::create(0);
    EXPECT_EQ(delay->getDuration(), FLT_EPSILON);
    EXPECT_EQ(DelayTime::create(-1)->getDuration(), -1.0f);  // only exactly 0 is replaced

    ActionProbe* probe = ActionProbe::create(0, "p", &log_);
    probe->startWithTarget(node_);
    probe->step(0.5f);
    EXPECT_EQ(probe->lastUpdate(), 0.0f);
    EXPECT_FALSE(probe->isDone());
    probe->step(0.001f);
    EXPECT_EQ(probe->lastUpdate(), 1.0f);
    EXPECT_TRUE(probe->isDone());
}

TEST_F(IntervalActionTest, ProgressIsClampedToZeroAndOne) {
    ActionProbe* probe = ActionProbe::create(1, "p", &log_);
    probe->startWithTarget(node_);
    probe->step(5);  // the first tick's delta is not counted
    EXPECT_EQ(probe->lastUpdate(), 0.0f);
    // A negative delta pulls the elapsed time below zero, yet progress stays at 0. The following
    // step of 10 passes the end of the one-second action whether or not the -3 was kept.
    probe->step(-3);
    EXPECT_EQ(probe->lastUpdate(), 0.0f);
    probe->step(10);
    EXPECT_EQ(probe->lastUpdate(), 1.0f);
    // Starting again resets the progress.
    probe->startWithTarget(node_);
    EXPECT_EQ(probe->getElapsed(), 0.0f);
    EXPECT_FALSE(probe->isDone());
}

// A sequence has two slots, so a lone action is paired with an ExtraAction that adds no time.
TEST_F(IntervalActionTest, SequenceOfOneActionGetsAFiller) {
    ActionProbe* a = ActionProbe::create(2, "a", &log_);
    Sequence* sequence = Sequence::create(a, nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getDuration(), 2.0f);
    EXPECT_EQ(sequence->getAction(0), a);
    EXPECT_NE(dynamic_cast<ExtraAction*>(sequence->getAction(1)), nullptr);
    sequence->startWithTarget(node_);
    // The split is the first member's share of the total, here 2 / 2 = 1, and is read only after
    // the start.
    EXPECT_EQ(sequence->getSplit(), 1.0f);
    // With no first action there is nothing to wrap, so both overloads return null instead of an
    // empty sequence; callers have to check for it.
    EXPECT_EQ(Sequence::create(static_cast<FiniteTimeAction*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
}

// Longer lists become nested pairs, ((a, b), c), so slot 0 of the outer sequence holds another
// sequence lasting 1 + 2 = 3 and slot 1 holds the last action.
TEST_F(IntervalActionTest, SequenceFoldsFromTheLeft) {
    ActionProbe* a = ActionProbe::create(1, "a", &log_);
    ActionProbe* b = ActionProbe::create(2, "b", &log_);
    ActionProbe* c = ActionProbe::create(3, "c", &log_);
    Sequence* sequence = Sequence::create(a, b, c, nullptr);
    EXPECT_EQ(sequence->getDuration(), 6.0f);
    auto* inner = dynamic_cast<Sequence*>(sequence->getAction(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getAction(0), a);
    EXPECT_EQ(inner->getAction(1), b);
    EXPECT_EQ(sequence->getAction(1), c);

    Sequence* fromList = Sequence::create(std::vector<FiniteTimeAction*>{a, b, c});
    EXPECT_EQ(fromList->getDuration(), 6.0f);
    EXPECT_EQ(fromList->getAction(1), c);
}

// Two zero-length members give a split of 0, so progress 0 already reaches the second member: the
// first is run to its end and the second is run in the same update.
TEST_F(IntervalActionTest, SequenceOfTwoInstantsRunsBothInItsFirstUpdate) {
    std::vector<int> calls;
    Sequence* sequence = Sequence::create(CallFunc::create([&] { calls.push_back(1); }),
                                          CallFunc::create([&] { calls.push_back(2); }), nullptr);
    EXPECT_EQ(sequence->getDuration(), FLT_EPSILON);
    manager_->addAction(sequence, node_, false);
    EXPECT_EQ(sequence->getSplit(), 0.0f);
    manager_->update(0.016f);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // The sequence itself still lasts FLT_EPSILON, and its first tick counted no time. This second
    // pass finishes it and drops the entry, without calling either function again.
    manager_->update(0.016f);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(manager_->hasEntryFor(node_));
}

// The split is 0.5, so a jump to 0.75 lands in the second member at (0.75 - 0.5) / 0.5 = 0.5. The
// first member still gets its start, final update and stop, so its end state is not lost.
TEST_F(IntervalActionTest, SequenceFirstUpdatePastTheSplitFinishesTheFirstMember) {
    Sequence* sequence = Sequence::create(ActionProbe::create(1, "a", &log_), ActionProbe::create(1, "b", &log_),
                                          nullptr);
    sequence->startWithTarget(node_);
    sequence->update(0.75f);
    EXPECT_EQ(log_, (Log{"a:start", "a:update(1)", "a:stop", "b:start", "b:update(0.5)"}));
    log_.clear();
    // Stopping the sequence reaches just the member that is current; the first one was stopped
    // when the split was passed.
    sequence->stop();
    EXPECT_EQ(log_, (Log{"b:stop"}));
}

TEST_F(IntervalActionTest, SequenceRunsMembersInTurnUnderTheManager) {
    manager_->addAction(Sequence::create(ActionProbe::create(1, "a", &log_), ActionProbe::create(1, "b", &log_),
                                         nullptr),
                        node_, false);
    // Over 2 s the ticks give progress 0, 0.25, 0.5, 0.75 and 1, and the sixth finds nothing to
    // run. No step lines appear because the sequence drives its members through update.
    for (int i = 0; i < 6; ++i) manager_->update(0.5f);
    EXPECT_EQ(filtered(log_), (Log{"a:start", "a:update(0)", "a:update(0.5)", "a:update(1)", "a:stop",
                                   "b:start", "b:update(0)", "b:update(0.5)", "b:update(1)", "b:stop"}));
}

TEST_F(IntervalActionTest, SequenceUnderReverseTimeRunsItsMembersBackwards) {
    ActionProbe* a = ActionProbe::create(1, "a", &log_);
    ActionProbe* b = ActionProbe::create(1, "b", &log_);
    // The wrapper runs a copy of the sequence. The log still shows a and b because cloned probes
    // keep the name and the log.
    ReverseTime* reversed = ReverseTime::create(Sequence::create(a, b, nullptr));
    EXPECT_EQ(reversed->getDuration(), 2.0f);
    manager_->addAction(reversed, node_, false);
    log_.clear();
    // The wrapper's progress 0, 0.25, 0.5, 0.75, 1 reaches the sequence as 1, 0.75, 0.5, 0.25, 0.
    for (int i = 0; i < 5; ++i) manager_->update(0.5f);

    EXPECT_EQ(filtered(log_), (Log{
                                  // progress 0: the sequence sees 1, so member 0 is run to its end first
                                  "a:start", "a:update(1)", "a:stop", "b:start", "b:update(1)",
                                  "b:update(0.5)",  // sequence at 0.75
                                  "b:update(0)",    // sequence at 0.5: still member 1
                                  // sequence at 0.25: member 1 is rewound and stopped, member 0 starts
                                  "b:update(0)", "b:stop", "a:start", "a:update(0.5)",
                                  "a:update(0)",  // sequence at 0: done
                                  "a:stop",
                              }));
    // Every start has its stop.
    int open = 0;
    // Member 0 is started twice, once to be run to its end and once for the way back, so the
    // balance shows that neither start was left open.
    for (const std::string& line : log_) {
        if (line.ends_with(":start")) ++open;
        if (line.ends_with(":stop")) --open;
    }
    EXPECT_EQ(open, 0);
}

TEST_F(IntervalActionTest, ReverseTimeDrivesACopy) {
    ActionProbe* original = ActionProbe::create(1, "o", &log_);
    ReverseTime* reversed = ReverseTime::create(original);
    EXPECT_NE(reversed->getInnerAction(), original);
    manager_->addAction(reversed, node_, false);
    manager_->update(0.5f);
    manager_->update(0.5f);
    EXPECT_EQ(original->getTarget(), nullptr);
    EXPECT_EQ(original->getOriginalTarget(), nullptr);
    // -1 is the probe's initial value, so the original has never been updated.
    EXPECT_EQ(original->lastUpdate(), -1.0f);
    // Reversing the wrapper gives back a plain forward action instead of wrapping it a second
    // time.
    EXPECT_NE(dynamic_cast<ActionProbe*>(reversed->reverse()), nullptr);
}

TEST_F(IntervalActionTest, SpawnLengthensTheShorterMember) {
    ActionProbe* shortOne = ActionProbe::create(1, "s", &log_);
    ActionProbe* longOne = ActionProbe::create(3, "l", &log_);
    Spawn* spawn = Spawn::create(shortOne, longOne, nullptr);
    EXPECT_EQ(spawn->getDuration(), 3.0f);
    // The one-second member is wrapped in a sequence with a delay of 3 - 1 = 2 s, so both halves
    // last 3 s and can be given the same progress.
    EXPECT_NE(dynamic_cast<Sequence*>(spawn->getOne()), nullptr);
    EXPECT_EQ(spawn->getTwo(), longOne);

    spawn->startWithTarget(node_);
    // One third of 3 s is exactly where the short member ends. From there on its sequence is in
    // the delay, so the member keeps its final value.
    spawn->update(1.0f / 3.0f);
    EXPECT_FLOAT_EQ(shortOne->lastUpdate(), 1.0f);
    spawn->update(0.9f);
    EXPECT_FLOAT_EQ(shortOne->lastUpdate(), 1.0f);
    EXPECT_FLOAT_EQ(longOne->lastUpdate(), 0.9f);

    // The reverse plays the added delay first.
    Spawn* reversed = spawn->reverse();
    auto* lengthened = dynamic_cast<Sequence*>(reversed->getOne());
    ASSERT_NE(lengthened, nullptr);
    EXPECT_NE(dynamic_cast<DelayTime*>(lengthened->getAction(0)), nullptr);
    EXPECT_FLOAT_EQ(lengthened->getAction(0)->getDuration(), 2.0f);
}

TEST_F(IntervalActionTest, RepeatForeverCarriesTheOvershootIntoTheNextRound) {
    struct Case {
        float bigStep;
        float carried;
    };
    // From 0.9 s: +2.5 s overshoots by 2.4 (more than a round: remainder 0.4); +0.6 s by 0.5.
    for (const Case& c : {Case{2.5f, 0.4f}, Case{0.6f, 0.5f}}) {
        SCOPED_TRACE(c.bigStep);
        log_.clear();
        ActionProbe* inner = ActionProbe::create(1, "i", &log_);
        RepeatForever* repeat = RepeatForever::create(inner);
        EXPECT_EQ(repeat->getDuration(), 0.0f);
        manager_->addAction(repeat, node_, false);
        manager_->update(0.1f);  // first tick
        manager_->update(0.9f);
        log_.clear();
        manager_->update(c.bigStep);
        // The seven lines are step, update(1), start, step, update(0), step and the update with
        // the remainder. The restarted action needs one step for its uncounted first tick before
        // the carried time can take effect.
        ASSERT_EQ(filtered(log_).size(), 7u);
        EXPECT_EQ(filtered(log_)[1], "i:update(1)");
        EXPECT_EQ(filtered(log_)[2], "i:start");
        EXPECT_EQ(filtered(log_)[4], "i:update(0)");
        EXPECT_NEAR(inner->lastUpdate(), c.carried, 1e-5f);
        EXPECT_TRUE(manager_->hasEntryFor(node_));  // never done
        // The action never ends by itself; left in place, it would write into the next case's log
        // and break the count of seven.
        manager_->removeAllActionsFromTarget(node_);
    }
}

TEST_F(IntervalActionTest, ContainersCopyAndReverseTheirMembers) {
    Sequence* sequence = Sequence::create(ActionProbe::create(1, "a", &log_), DelayTime::create(2), nullptr);
    Sequence* copy = sequence->clone();
    EXPECT_EQ(copy->getDuration(), 3.0f);
    // The copy owns separate members, so running it does not disturb the progress of the
    // original's.
    EXPECT_NE(copy->getAction(0), sequence->getAction(0));
    Sequence* reversed = sequence->reverse();
    EXPECT_NE(dynamic_cast<DelayTime*>(reversed->getAction(0)), nullptr);
    EXPECT_NE(dynamic_cast<ActionProbe*>(reversed->getAction(1)), nullptr);

    RepeatForever* repeat = RepeatForever::create(DelayTime::create(1));
    EXPECT_NE(repeat->clone()->getInnerAction(), repeat->getInnerAction());

    EXPECT_NE(dynamic_cast<ExtraAction*>(ExtraAction::create()->reverse()), nullptr);
}

TEST_F(IntervalActionTest, CallbacksInAReversedSequenceStillRun) {
    int calls = 0;
    Sequence* sequence = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }), nullptr);
    // Reversed, the callback comes before the delay, so the first tick already fires it at
    // progress 0.
    manager_->addAction(sequence->reverse(), node_, false);
    manager_->update(0.016f);
    EXPECT_EQ(calls, 1);
}

// Instant actions

class Receiver : public Ref {
public:
    void ping() { ++pings; }
    // The pointers are stored without retaining them, so the receiver does not affect the
    // reference counts checked below.
    void pingNode(Node* node) { nodes.push_back(node); }
    void pingObject(Ref* object) { objects.push_back(object); }
    int pings = 0;
    std::vector<Node*> nodes;
    std::vector<Ref*> objects;
};

TEST_F(IntervalActionTest, SelectorIsPreferredToTheCallableAndCopiedAlone) {
    Receiver* receiver = new Receiver();
    int calls = 0;
    CallFunc* call = CallFunc::create(receiver, WR_CALLFUNC_SELECTOR(Receiver::ping));
    // One reference comes from new and one from the action, which keeps its receiver alive.
    EXPECT_EQ(receiver->getReferenceCount(), 2u);
    call->startWithTarget(node_);
    call->step(0);
    EXPECT_EQ(receiver->pings, 1);
    EXPECT_TRUE(call->isDone());

    CallFunc* copy = call->clone();
    copy->step(0);
    EXPECT_EQ(receiver->pings, 2);
    CallFunc* byFunction = CallFunc::create([&] { ++calls; });
    byFunction->reverse()->step(0);
    EXPECT_EQ(calls, 1);

    // This variant passes its target to the selector, so it has to be started on a node before it
    // is stepped.
    CallFuncN* withNode = CallFuncN::create(receiver, WR_CALLFUNCN_SELECTOR(Receiver::pingNode));
    withNode->startWithTarget(node_);
    withNode->step(0);
    EXPECT_EQ(receiver->nodes, (std::vector<Node*>{node_}));

    Ref* payload = new Ref();
    __WRCallFuncO* withObject = __WRCallFuncO::create(receiver, WR_CALLFUNCO_SELECTOR(Receiver::pingObject), payload);
    EXPECT_EQ(payload->getReferenceCount(), 2u);
    withObject->clone()->step(0);
    EXPECT_EQ(receiver->objects, (std::vector<Ref*>{payload}));
    // One reference each for new, the action and its clone, which still sits in the pool.
    EXPECT_EQ(payload->getReferenceCount(), 3u);

    // Draining the pool destroys the actions, and each gives back its references. Only those from
    // new are left, to be released by hand.
    pool_.clear();
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    EXPECT_EQ(payload->getReferenceCount(), 1u);
    receiver->release();
    payload->release();
}

TEST_F(IntervalActionTest, CallbackRemovingItsNodeEndsTheActionWithoutStop) {
    ActionManager* directorManager = node_->getActionManager();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    bool stopped = false;
    Node* seen = nullptr;

    // Fills in the inherited function directly, so that a callback action with an overridden stop
    // can report whether it was called.
    struct StopWatch : public CallFuncN {
        static StopWatch* create(const std::function<void(Node*)>& f, bool* stopped) {
            auto* action = new StopWatch();
            action->nodeFunction_ = f;
            action->stopped_ = stopped;
            action->autorelease();
            return action;
        }
        void stop() override {
            *stopped_ = true;
            CallFuncN::stop();
        }
        bool* stopped_ = nullptr;
    };
    directorManager->addAction(StopWatch::create(
                                   [&](Node* node) {
                                       seen = node;
                                       // Removal with cleanup drops the child's actions while this
                                       // one is still inside its step, so the manager must neither
                                       // stop it nor use the old entry afterwards.
                                       node->removeFromParentAndCleanup(true);
                                   },
                                   &stopped),
                               child, false);
    directorManager->update(0.016f);
    EXPECT_EQ(seen, child);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_FALSE(directorManager->hasEntryFor(child));
}

}  // namespace
}  // namespace wren
