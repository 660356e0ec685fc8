/*
 * Checks in which order a dispatcher calls its listeners, what adding or removing listeners in the
 * middle of a delivery does, and how touches are claimed, swallowed and followed. The callbacks
 * append to a shared log; a test registers them, dispatches events built on the stack and compares
 * the log with the expected sequence, so a missing call shows as well as a misplaced one. The
 * dispatcher comes from the scene fixture, and a second fixture adds a running scene, two touches
 * and helpers for the two kinds of touch listener. A test that looks at a listener after its
 * removal takes its own reference first.
 */
#include "wren/base/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/nodes/SceneFixture.h"
#include "wren/base/EventAcceleration.h"
#include "wren/base/EventCustom.h"
#include "wren/base/EventKeyboard.h"
#include "wren/base/EventListenerAcceleration.h"
#include "wren/base/EventListenerCustom.h"
#include "wren/base/EventListenerKeyboard.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/base/EventTouch.h"
#include "wren/base/Touch.h"
#include "wren/nodes/Node.h"

namespace wren {
namespace {

using test::SceneFixture;

// The one name that custom() listens for and fire() sends, so the two helpers always match.
constexpr const char* kEventName = "probe";

class EventDispatcherTest : public SceneFixture {
protected:
    // A custom listener that notes `label` when called.
    EventListenerCustom* custom(const std::string& label) {
        // The lambda keeps its own copy of the label, because the caller's string is usually a
        // temporary that is gone before the event is fired.
        return EventListenerCustom::create(kEventName, [this, label](EventCustom*) { log_.push_back(label); });
    }

    // Delivery is finished when dispatchEvent returns, so the event can live on the stack and log_
    // can be compared right after the call.
    void fire() {
        EventCustom event(kEventName);
        dispatcher_->dispatchEvent(&event);
    }

    // With the default z of 0, siblings are stacked in the order of creation, the newest on top.
    Node* child(Node* parent, int localZ = 0) {
        Node* node = Node::create();
        parent->addChild(node, localZ);
        return node;
    }

    // Labels in the order in which the callbacks ran. It is not emptied between events, so a test
    // either clears it or expects the entries of the earlier events too.
    std::vector<std::string> log_;
};

// The listeners are registered in the order 3, A, -1, B, -5, so the expected sequence can only
// come from sorting. Node b was added after a at the same z, is therefore drawn later, and gets
// the event before a.
TEST_F(EventDispatcherTest, NegativeFixedThenSceneGraphTopFirstThenPositiveFixed) {
    Scene* scene = runScene();
    Node* a = child(scene);
    Node* b = child(scene);
    dispatcher_->addEventListenerWithFixedPriority(custom("3"), 3);
    dispatcher_->addEventListenerWithSceneGraphPriority(custom("A"), a);
    dispatcher_->addEventListenerWithFixedPriority(custom("-1"), -1);
    dispatcher_->addEventListenerWithSceneGraphPriority(custom("B"), b);
    dispatcher_->addEventListenerWithFixedPriority(custom("-5"), -5);
    fire();
    EXPECT_EQ(log_, (std::vector<std::string>{"-5", "-1", "B", "A", "3"}));
}

// Among the nodes with global z 0 the drawing order is below (local z -1, so drawn before its
// parent), parent, above. Delivery walks that order backwards, which gives above, parent, below,
// and high goes ahead of them with its global z of 1.
TEST_F(EventDispatcherTest, SceneGraphRankFollowsGlobalZThenDrawingOrder) {
    Scene* scene = runScene();
    Node* high = child(scene);  // earlier in the tree, but on top by global z
    high->setGlobalZOrder(1);
    Node* parent = child(scene);
    Node* below = child(parent, -1);
    Node* above = child(parent, 0);
    dispatcher_->addEventListenerWithSceneGraphPriority(custom("high"), high);
    dispatcher_->addEventListenerWithSceneGraphPriority(custom("parent"), parent);
    dispatcher_->addEventListenerWithSceneGraphPriority(custom("below"), below);
    dispatcher_->addEventListenerWithSceneGraphPriority(custom("above"), above);
    fire();
    EXPECT_EQ(log_, (std::vector<std::string>{"high", "above", "parent", "below"}));

    // A z-order change re-ranks at the next delivery.
    log_.clear();
    // Now all global z values are equal and the tree alone decides: high is drawn before parent's
    // whole subtree, so it falls from the first place to the last.
    high->setGlobalZOrder(0);
    fire();
    EXPECT_EQ(log_, (std::vector<std::string>{"above", "parent", "below", "high"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDeliveryIsNotCalled) {
    EventListenerCustom* second = custom("second");
    EventListenerCustom* first = EventListenerCustom::create(kEventName, [&](EventCustom*) {
        log_.push_back("first");
        // At priority 2, second is still waiting for its turn in the running delivery when this
        // removes it.
        dispatcher_->removeEventListener(second);
    });
    dispatcher_->addEventListenerWithFixedPriority(first, 1);
    dispatcher_->addEventListenerWithFixedPriority(second, 2);
    // This reference keeps the listener readable after its removal. The count expected below is
    // this one, plus one more if the autorelease pool still holds the listener.
    second->retain();
    fire();
    EXPECT_EQ(log_, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(second->isRegistered());
    // The dispatcher let go of it when the delivery ended.
    EXPECT_EQ(second->getReferenceCount(), 1u + (PoolManager::getInstance()->getCurrentPool()->contains(second) ? 1u : 0u));
    second->release();
}

// Priority 5 lies behind the running listener's 1, so late could still have its turn in the same
// delivery; the log shows that it does not. isRegistered() is true at once all the same, so it
// does not tell whether the current event will reach the listener.
TEST_F(EventDispatcherTest, ListenerAddedDuringDeliveryWaitsForTheNextEvent) {
    EventListenerCustom* late = custom("late");
    bool added = false;
    EventListenerCustom* first = EventListenerCustom::create(kEventName, [&](EventCustom*) {
        log_.push_back("first");
        // The callback runs for both events; the flag keeps it from adding late twice.
        if (!added) {
            added = true;
            dispatcher_->addEventListenerWithFixedPriority(late, 5);
            EXPECT_TRUE(late->isRegistered());
        }
    });
    dispatcher_->addEventListenerWithFixedPriority(first, 1);
    fire();
    EXPECT_EQ(log_, (std::vector<std::string>{"first"}));
    fire();
    EXPECT_EQ(log_, (std::vector<std::string>{"first", "first", "late"}));
}

// Inside one delivery moved is taken out at priority 2 and put back at 7. It then counts as newly
// added: the running event passes it over and the next one calls it once. A second "moved" entry
// would mean that the old and the new registration had both survived.
TEST_F(EventDispatcherTest, ListenerRemovedAndAddedAgainDuringDeliveryIsFiledOnce) {
    EventListenerCustom* moved = custom("moved");
    bool done = false;
    EventListenerCustom* first = EventListenerCustom::create(kEventName, [&](EventCustom*) {
        log_.push_back("first");
        // The move is made in the first event only, so that the second event shows the settled
        // state.
        if (done) return;
        done = true;
        dispatcher_->removeEventListener(moved);
        dispatcher_->addEventListenerWithFixedPriority(moved, 7);
    });
    dispatcher_->addEventListenerWithFixedPriority(first, 1);
    dispatcher_->addEventListenerWithFixedPriority(moved, 2);
    fire();
    EXPECT_EQ(log_, (std::vector<std::string>{"first"}));
    fire();
    EXPECT_EQ(log_, (std::vector<std::string>{"first", "first", "moved"}));
}

TEST_F(EventDispatcherTest, RemovingAllListenersOfAnIdDuringItsDelivery) {
    EventListenerCustom* first = EventListenerCustom::create(kEventName, [&](EventCustom*) {
        log_.push_back("first");
        // This empties the very list that is being walked. The waiting second listener is not
        // called, and the next fire() finds no listener, so two events leave a single entry.
        dispatcher_->removeCustomEventListeners(kEventName);
    });
    dispatcher_->addEventListenerWithFixedPriority(first, 1);
    dispatcher_->addEventListenerWithFixedPriority(custom("second"), 2);
    fire();
    fire();
    EXPECT_EQ(log_, (std::vector<std::string>{"first"}));
}

// An event sent while the dispatcher is disabled is lost and not kept for later: after two events
// the log holds one "x", not two.
TEST_F(EventDispatcherTest, DisabledDispatcherDropsEvents) {
    dispatcher_->addEventListenerWithFixedPriority(custom("x"), 1);
    dispatcher_->setEnabled(false);
    fire();
    EXPECT_TRUE(log_.empty());
    dispatcher_->setEnabled(true);
    fire();
    EXPECT_EQ(log_, std::vector<std::string>{"x"});
}

TEST_F(EventDispatcherTest, PausedNodesAreSkippedUntilResumed) {
    Scene* scene = runScene();
    Node* node = child(scene);
    // The node is already running at this point, so its listener is active without a call to
    // resume().
    dispatcher_->addEventListenerWithSceneGraphPriority(custom("node"), node);
    Node* offstage = Node::create();
    dispatcher_->addEventListenerWithSceneGraphPriority(custom("offstage"), offstage);
    fire();
    // A node that never entered the running scene keeps its listeners paused.
    EXPECT_EQ(log_, std::vector<std::string>{"node"});

    log_.clear();
    // Pausing the node leaves its listener registered but passed over, so resume() is enough to
    // bring it back and nothing has to be added again.
    node->pause();
    fire();
    EXPECT_TRUE(log_.empty());
    node->resume();
    fire();
    EXPECT_EQ(log_, std::vector<std::string>{"node"});
}

TEST_F(EventDispatcherTest, NodeDestructionUnregistersItsListeners) {
    Node* node = Node::create();
    node->retain();
    // onEnter() and, further down, onExit() are called by hand, because this node is in no scene
    // that would do it.
    node->onEnter();
    EventListenerCustom* listener = custom("node");
    // Keeps the listener alive beyond the node. At the end this is the only reference left, hence
    // the expected count of 1.
    listener->retain();
    dispatcher_->addEventListenerWithSceneGraphPriority(listener, node);
    EXPECT_TRUE(listener->isRegistered());
    node->onExit();
    node->release();
    // Gives up the references still waiting in the pool, so the node is destroyed by now at the
    // latest. Its end takes the listener out of the dispatcher and clears the listener's pointer
    // to the node, which would otherwise dangle.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();
}

TEST_F(EventDispatcherTest, KeyboardAndAccelerationReachTheirListeners) {
    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    // Only the release callback is set. The key-down event meets a listener with no callback for
    // it and has to pass without a call, so the log gets its single entry from the key-up event.
    keys->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        log_.push_back(code == EventKeyboard::KeyCode::KEY_BACK ? "back up" : "other up");
    };
    dispatcher_->addEventListenerWithFixedPriority(keys, -1);
    EventKeyboard down(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard up(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher_->dispatchEvent(&down);
    dispatcher_->dispatchEvent(&up);
    EXPECT_EQ(log_, std::vector<std::string>{"back up"});

    Acceleration sample;
    sample.x = 0.5;
    sample.timestamp = 2;
    // Starts at a value other than the sample's 0.5, so a callback that did not run would fail the
    // comparison.
    double seenX = 0;
    dispatcher_->addEventListenerWithFixedPriority(
        EventListenerAcceleration::create([&](Acceleration* acc, Event*) { seenX = acc->x; }), -1);
    EventAcceleration event(sample);
    dispatcher_->dispatchEvent(&event);
    EXPECT_EQ(seenX, 0.5);
}

TEST_F(EventDispatcherTest, ListenersWithoutTheirCallbacksAreNotRegistered) {
    // A one-by-one listener needs onTouchBegan, since that callback claims the touches whose later
    // phases it receives. With onTouchMoved alone it is not available, and adding it leaves it
    // unregistered without raising an error.
    EventListenerTouchOneByOne* movedOnly = EventListenerTouchOneByOne::create();
    movedOnly->onTouchMoved = [](Touch*, Event*) {};
    EXPECT_FALSE(movedOnly->checkAvailable());
    dispatcher_->addEventListenerWithFixedPriority(movedOnly, 1);
    EXPECT_FALSE(movedOnly->isRegistered());

    // This kind has no claiming step, and the cancelled callback alone is enough to make it
    // available.
    EventListenerTouchAllAtOnce* cancelledOnly = EventListenerTouchAllAtOnce::create();
    cancelledOnly->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
    EXPECT_TRUE(cancelledOnly->checkAvailable());

    // Missing callbacks show up in two ways: custom and keyboard listeners are created and then
    // fail checkAvailable(), while the acceleration listener's create() returns null, so its
    // result has to be tested before use.
    EXPECT_FALSE(EventListenerCustom::create("x", nullptr)->checkAvailable());
    EXPECT_FALSE(EventListenerKeyboard::create()->checkAvailable());
    EXPECT_EQ(EventListenerAcceleration::create(nullptr), nullptr);

    // A custom listener's id is its event name. A new listener starts out paused, although
    // enabled; the tests above get calls without resuming anything themselves, so registration
    // takes care of the pause.
    EventListenerCustom* named = EventListenerCustom::create("some name", [](EventCustom*) {});
    EXPECT_EQ(named->getListenerID(), "some name");
    EXPECT_TRUE(named->isPaused());
    EXPECT_TRUE(named->isEnabled());
    EXPECT_FALSE(named->isRegistered());
}

// The event's name equals the id under which one-by-one touch listeners are filed. A lookup by
// name alone would find them and hand a custom event to code that expects touches.
TEST_F(EventDispatcherTest, CustomEventNamedLikeATouchIdReachesNoTouchListener) {
    EventListenerTouchOneByOne* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](Touch*, Event*) {
        log_.push_back("touch");
        return true;
    };
    dispatcher_->addEventListenerWithFixedPriority(touches, 1);
    EventCustom impostor(EventListenerTouchOneByOne::LISTENER_ID);
    dispatcher_->dispatchEvent(&impostor);
    EXPECT_TRUE(log_.empty());
}

// A clone takes over the callbacks, the swallow flag and the claimed touches, but not the tie to
// the dispatcher: the original is registered here, while the copy is unregistered and paused.
TEST_F(EventDispatcherTest, CloneKeepsClaimedTouchesAndSwallowing) {
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->setSwallowTouches(true);
    Touch touch;
    listener->claimedTouches().push_back(&touch);
    dispatcher_->addEventListenerWithFixedPriority(listener, 1);
    EventListenerTouchOneByOne* copy = listener->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_EQ(copy->claimedTouches(), std::vector<Touch*>{&touch});
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_TRUE(copy->checkAvailable());
    listener->claimedTouches().clear();
}

// ---- touches ---------------------------------------------------------------------

class TouchDispatchTest : public EventDispatcherTest {
protected:
    void SetUp() override {
        EventDispatcherTest::SetUp();
        scene_ = runScene();
        for (int i = 0; i < 2; ++i) {
            // The fixture owns the reference made by new and gives it back in TearDown, so tests
            // may send the same touch in several events.
            touches_[i] = new Touch();
            touches_[i]->setTouchInfo(i, 10.0f * i, 10.0f * i);
        }
    }
    void TearDown() override {
        for (Touch* t : touches_) t->release();
        EventDispatcherTest::TearDown();
    }

    // A one-by-one listener on a new node of the scene (later nodes lie on top)
    // that claims the touches `claims` accepts and logs every phase.
    EventListenerTouchOneByOne* oneByOne(const std::string& label, bool swallow,
                                         std::function<bool(Touch*)> claims = [](Touch*) { return true; }) {
        EventListenerTouchOneByOne* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The entry is written before claims is asked, so a refused touch also leaves a "began"
        // entry. The returned value then decides whether the later phases of this touch come here.
        l->onTouchBegan = [this, label, claims](Touch* t, Event*) {
            log_.push_back(label + " began " + std::to_string(t->getID()));
            return claims(t);
        };
        l->onTouchMoved = [this, label](Touch* t, Event*) { log_.push_back(label + " moved " + std::to_string(t->getID())); };
        l->onTouchEnded = [this, label](Touch* t, Event*) { log_.push_back(label + " ended " + std::to_string(t->getID())); };
        dispatcher_->addEventListenerWithSceneGraphPriority(l, child(scene_));
        return l;
    }

    // One entry is written per call and names the touches passed in, such as "all began 0 1". That
    // tells one call with two touches from two calls with one each.
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& label) {
        EventListenerTouchAllAtOnce* l = EventListenerTouchAllAtOnce::create();
        // The inner lambda may keep the phase pointer, because the string literals passed below
        // live as long as the program.
        auto note = [this, label](const char* phase) {
            return [this, label, phase](const std::vector<Touch*>& touches, Event*) {
                std::string entry = label + " " + phase;
                for (Touch* t : touches) entry += " " + std::to_string(t->getID());
                log_.push_back(entry);
            };
        };
        l->onTouchesBegan = note("began");
        l->onTouchesMoved = note("moved");
        l->onTouchesEnded = note("ended");
        dispatcher_->addEventListenerWithFixedPriority(l, 1);
        return l;
    }

    // One-by-one listeners follow a touch only after a BEGAN event in which they claimed it, so
    // tests have to send the phases in order.
    void send(EventTouch::EventCode code, std::vector<Touch*> touches) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher_->dispatchEvent(&event);
    }

    Scene* scene_ = nullptr;
    // The index of a touch is also its id, the number seen in the log.
    Touch* touches_[2] = {};
};

// The upper listener claims and swallows the touch at BEGAN, so the lower one is not asked. Having
// claimed nothing, it gets no moved or ended call either.
TEST_F(TouchDispatchTest, SwallowingListenerHidesItsTouchFromListenersBelow) {
    oneByOne("lower", false);
    oneByOne("upper", true);
    send(EventTouch::EventCode::BEGAN, {touches_[0]});
    send(EventTouch::EventCode::MOVED, {touches_[0]});
    send(EventTouch::EventCode::ENDED, {touches_[0]});
    EXPECT_EQ(log_, (std::vector<std::string>{"upper began 0", "upper moved 0", "upper ended 0"}));
}

// A claim without swallowing does not end the search: the lower listener is asked as well, both
// follow the touch, and each phase goes from top to bottom.
TEST_F(TouchDispatchTest, NonSwallowingListenersBothClaimAndFollow) {
    oneByOne("lower", false);
    oneByOne("upper", false);
    send(EventTouch::EventCode::BEGAN, {touches_[0]});
    send(EventTouch::EventCode::MOVED, {touches_[0]});
    EXPECT_EQ(log_, (std::vector<std::string>{"upper began 0", "lower began 0", "upper moved 0", "lower moved 0"}));
}

TEST_F(TouchDispatchTest, UnclaimedTouchGetsNoLaterPhases) {
    oneByOne("picky", true, [](Touch*) { return false; });
    send(EventTouch::EventCode::BEGAN, {touches_[0]});
    send(EventTouch::EventCode::MOVED, {touches_[0]});
    send(EventTouch::EventCode::ENDED, {touches_[0]});
    EXPECT_EQ(log_, std::vector<std::string>{"picky began 0"});
}

// Touch 0 is swallowed and touch 1 refused, so only touch 1 is left for the other listener. The
// one-by-one listener handles both touches before the all-at-once listener is called once with the
// rest.
TEST_F(TouchDispatchTest, SwallowedTouchesAreMissingFromAllAtOnceListeners) {
    oneByOne("claims0", true, [](Touch* t) { return t->getID() == 0; });
    allAtOnce("all");
    send(EventTouch::EventCode::BEGAN, {touches_[0], touches_[1]});
    send(EventTouch::EventCode::MOVED, {touches_[0], touches_[1]});
    // The only touch of an event swallowed: the all-at-once listener is not called.
    send(EventTouch::EventCode::ENDED, {touches_[0]});
    EXPECT_EQ(log_, (std::vector<std::string>{"claims0 began 0", "claims0 began 1", "all began 1",
                                              "claims0 moved 0", "all moved 1", "claims0 ended 0"}));
}

TEST_F(TouchDispatchTest, OnlyAllAtOnceListenersGetEveryTouch) {
    allAtOnce("all");
    send(EventTouch::EventCode::BEGAN, {touches_[0], touches_[1]});
    EXPECT_EQ(log_, std::vector<std::string>{"all began 0 1"});
}

// The stop reaches further than the current touch: the lower listener is not asked about touch 0,
// touch 1 is not offered to anyone, and the all-at-once listener gets no call.
TEST_F(TouchDispatchTest, StoppingInBeganEndsTheWholeDelivery) {
    EventListenerTouchOneByOne* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [this](Touch* t, Event* e) {
        log_.push_back("stop " + std::to_string(t->getID()));
        e->stopPropagation();
        return true;
    };
    oneByOne("lower", false);
    // Added after the lower listener, so its node lies on top and it is asked first.
    dispatcher_->addEventListenerWithSceneGraphPriority(stopper, child(scene_));
    allAtOnce("all");
    send(EventTouch::EventCode::BEGAN, {touches_[0], touches_[1]});
    EXPECT_EQ(log_, std::vector<std::string>{"stop 0"});
}

// The listener removes itself and then still returns true. The claim of a listener that is no
// longer registered is dropped, and the touch goes on to the one below.
TEST_F(TouchDispatchTest, ListenerRemovingItselfWhileClaimingKeepsNothing) {
    EventListenerTouchOneByOne* once = EventListenerTouchOneByOne::create();
    once->onTouchBegan = [this, once](Touch*, Event*) {
        log_.push_back("once");
        dispatcher_->removeEventListener(once);
        return true;
    };
    // Keeps the listener alive after it has removed itself, so that its claimed touches can be
    // read at the end.
    once->retain();
    oneByOne("lower", false);
    dispatcher_->addEventListenerWithSceneGraphPriority(once, child(scene_));
    send(EventTouch::EventCode::BEGAN, {touches_[0]});
    // A second touch shows that the removal lasts: only the lower listener logs it.
    send(EventTouch::EventCode::BEGAN, {touches_[1]});
    EXPECT_EQ(log_, (std::vector<std::string>{"once", "lower began 0", "lower began 1"}));
    EXPECT_TRUE(once->claimedTouches().empty());
    once->release();
}

}  // namespace
}  // namespace wren
