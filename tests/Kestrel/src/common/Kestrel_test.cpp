/*
 * Tests the facade's event path and its life cycle in two groups. The first makes a KestrelPrivate
 * by hand, pushes events into its queue and runs rounds with eventHandle(), so listener order,
 * removal and freeing can be checked step by step. The second goes through Kestrel::create() with
 * a configuration written to the test folders, and lets scheduler ticks of the real director run
 * the rounds and timers. In both groups an event waits in the queue until a round offers it to the
 * listeners in registration order. Listeners here are mostly locals, so they must leave the
 * facade, or the facade must go, before they do.
 */
#include "Kestrel/src/common/Kestrel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/MutiLanguageSet.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/os/TaskMan.h"
#include "tests/Kestrel/src/common/FacadeFixture.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/GLView.h"

namespace kestrel {
namespace {

using testing::ElementsAre;

// Builds a user event whose code sits in m_u0, the field Listener records and the tests compare.
XEvent userEvent(int32_t code, int32_t data = 0) {
    XEvent event;
    event.m_type = EVT_USER;
    event.m_data.m_user = {code, data, 0, 0};
    return event;
}

// Notes the codes it sees; what it returns and does is up to the test.
class Listener : public UserEventListener {
public:
    explicit Listener(std::vector<std::string>* log = nullptr, const char* name = "") : log_(log), name_(name) {}
    bool onUserEvent(XEvent* event) override {
        // System events are noted as negated types, so one list can hold both kinds: a memory
        // warning shows up as -SYS_EVT_MEMORY_WARN.
        codes.push_back(event->m_type == EVT_USER ? event->m_data.m_user.m_u0 : -event->m_data.m_system.m_type);
        if (log_) log_->push_back(name_ + std::to_string(codes.back()));
        // The code is logged before the action runs, so the log shows the event even if the action
        // changes the listeners. The member read after it means an action must not free its own
        // listener; the Closing class below covers that case.
        if (action) action(event);
        return consumes;
    }
    std::vector<int32_t> codes;
    bool consumes = false;
    std::function<void(XEvent*)> action;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// ---- the queue and the dispatch round, without a director -------------------------

class EventDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layer is made directly, with no configuration, view or scheduler, so a round runs
        // just when a test calls eventHandle(). The static Kestrel::removeUserEventListener() used
        // below still acts on this layer. Resetting the queue lets the count of 255 start from an
        // empty ring.
        layer_ = new KestrelPrivate();
        layer_->eventQueue().reset();
    }
    void TearDown() override { layer_->release(); }
    bool post(int32_t code) { return layer_->eventQueue().push(userEvent(code)); }

    KestrelPrivate* layer_ = nullptr;
};

TEST_F(EventDispatchTest, RingHolds255EventsAndRefusesThe256th) {
    Listener listener;
    layer_->addUserEventListener(&listener);
    for (int round = 0; round < 2; ++round) {  // the second round starts mid-ring
        SCOPED_TRACE(round);
        listener.codes.clear();
        for (int32_t i = 0; i < 255; ++i) ASSERT_TRUE(post(i));
        EXPECT_EQ(layer_->eventQueue().size(), 255);
        // Capturing starts after the 255 accepted events, so the text compared below is what the
        // refused push alone printed.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(post(999));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "pemlor    warn  Full event queue, can't insert.\n");
        // One call drains the whole queue in the order of insertion. The refused 999 must not
        // appear among the codes, and popping the emptied ring gives null.
        EXPECT_TRUE(layer_->eventHandle());
        ASSERT_EQ(listener.codes.size(), 255u);
        for (int32_t i = 0; i < 255; ++i) ASSERT_EQ(listener.codes[i], i);
        EXPECT_TRUE(layer_->eventQueue().empty());
        EXPECT_EQ(layer_->eventQueue().pop(), nullptr);
    }
}

TEST_F(EventDispatchTest, OfferStopsAtTheConsumerAndSkipsDisabledListeners) {
    std::vector<std::string> log;
    Listener first(&log, "first:");
    Listener disabled(&log, "disabled:");
    Listener consumer(&log, "consumer:");
    Listener last(&log, "last:");
    disabled.setUserEventEnabled(false);
    consumer.consumes = true;
    // For each event the offer runs down this order: `first` sees it and passes it on, `disabled`
    // is skipped though registered, and `consumer` returns true, so `last` gets nothing. Consuming
    // ends that event alone, and event 2 starts again at `first`.
    for (Listener* l : {&first, &disabled, &consumer, &last}) layer_->addUserEventListener(l);
    post(1);
    post(2);
    layer_->eventHandle();
    EXPECT_THAT(log, ElementsAre("first:1", "consumer:1", "first:2", "consumer:2"));
}

TEST_F(EventDispatchTest, RegistrationKeepsOnePlacePerListener) {
    std::vector<std::string> log;
    Listener a(&log, "a");
    Listener b(&log, "b");
    layer_->addUserEventListener(&a);
    layer_->addUserEventListener(&b);
    // Adding a listener a second time changes neither the count nor its place; otherwise `a` would
    // log event 7 twice.
    layer_->addUserEventListener(&a);
    EXPECT_EQ(layer_->listenerCount(), 2u);
    // Removed and added again before the next round: the removal is cancelled and
    // `a` keeps its earlier place.
    Kestrel::removeUserEventListener(&a);
    layer_->addUserEventListener(&a);
    Kestrel::removeUserEventListener(nullptr);
    post(7);
    layer_->eventHandle();
    EXPECT_THAT(log, ElementsAre("a7", "b7"));
    EXPECT_EQ(layer_->listenerCount(), 2u);

    // Without a new registration after it, this removal stands: `a` misses event 8, and the round
    // brings the count down to 1.
    Kestrel::removeUserEventListener(&a);
    post(8);
    layer_->eventHandle();
    EXPECT_THAT(log, ElementsAre("a7", "b7", "b8"));
    EXPECT_EQ(layer_->listenerCount(), 1u);
}

TEST_F(EventDispatchTest, ChangesDuringARound) {
    std::vector<std::string> log;
    Listener poster(&log, "poster:");
    Listener late(&log, "late:");
    Listener leaving(&log, "leaving:");
    // On event 1 the poster posts event 10 (seen later in this round) and adds `late`
    // (which waits for the next round); on event 2 it removes `leaving`.
    poster.action = [&](XEvent* event) {
        const int32_t code = event->m_data.m_user.m_u0;
        if (code == 1) {
            // The queue already holds 2 and 3, so 10 is delivered after them but still in the same
            // eventHandle() call.
            post(10);
            layer_->addUserEventListener(&late);
        }
        // The poster stands before `leaving`, so the removal takes effect within the same event:
        // `leaving` has seen 1 but does not get 2.
        if (code == 2) Kestrel::removeUserEventListener(&leaving);
    };
    layer_->addUserEventListener(&poster);
    layer_->addUserEventListener(&leaving);
    post(1);
    post(2);
    post(3);
    layer_->eventHandle();
    EXPECT_THAT(log, ElementsAre("poster:1", "leaving:1", "poster:2", "poster:3", "poster:10"));
    // The three are the poster, `leaving`, which is out of use but still counted, and `late`,
    // which was added but has heard nothing yet.
    EXPECT_EQ(layer_->listenerCount(), 3u);  // `leaving` goes at the next compaction

    log.clear();
    post(4);
    layer_->eventHandle();
    // The next round drops `leaving` and lets `late` in, so the count becomes 2.
    EXPECT_THAT(log, ElementsAre("poster:4", "late:4"));
    EXPECT_EQ(layer_->listenerCount(), 2u);
}

// A listener may free another (a screen closing one that listens) or itself while a
// round runs, or go after it was taken out: the facade reads nothing of it from then on,
// and the round goes on over the others.
TEST_F(EventDispatchTest, ListenersFreedDuringOrBetweenRoundsAreNotRead) {
    // Frees itself at its first event.
    class Closing final : public UserEventListener {
    public:
        explicit Closing(std::vector<std::string>* log) : log_(log) {}
        virtual ~Closing() = default;
        bool onUserEvent(XEvent* event) override {
            log_->push_back("self:" + std::to_string(event->m_data.m_user.m_u0));
            // Nothing of the object may be touched after this, so the return value is a constant
            // and not a member.
            delete this;
            return false;
        }

    private:
        std::vector<std::string>* log_;
    };
    std::vector<std::string> log;
    Listener closer(&log, "closer:");
    // Heap objects let the test choose the moment of destruction, which a local could not.
    auto victim = std::make_unique<Listener>(&log, "victim:");
    auto removed = std::make_unique<Listener>(&log, "removed:");
    Listener last(&log, "last:");
    // This runs at each event `closer` gets; from the second on the pointer is already null and
    // the reset does nothing.
    closer.action = [&](XEvent*) { victim.reset(); };
    auto* self = new Closing(&log);
    // The order matters: `closer` stands before `victim`, so the victim is gone before its turn
    // for event 1 comes. The raw pointers are taken while all five objects are alive.
    const std::initializer_list<UserEventListener*> listeners = {&closer, victim.get(), self, removed.get(), &last};
    for (UserEventListener* l : listeners) layer_->addUserEventListener(l);
    // Taken out, then freed before the next round.
    Kestrel::removeUserEventListener(removed.get());
    removed.reset();
    post(1);
    post(2);
    layer_->eventHandle();
    // Event 1 reaches `closer`, which frees `victim`, then `self`, which frees itself, then
    // `last`. Event 2 finds just `closer` and `last`, and these two are the count of 2 after the
    // next round.
    EXPECT_THAT(log, ElementsAre("closer:1", "self:1", "last:1", "closer:2", "last:2"));
    post(3);
    layer_->eventHandle();
    EXPECT_EQ(layer_->listenerCount(), 2u);
    EXPECT_EQ(log.back(), "last:3");
}

// ---- the facade over the real director ---------------------------------------------

using KestrelFacadeTest = test::FacadeTest;

class FrameCounter : public ITimerCallBack {
public:
    bool onTimer(uint64_t ms) override {
        // Keeps the milliseconds handed over with the call, so a test sees both how often the
        // timer ran and the length of each frame.
        calls.push_back(ms);
        return true;
    }
    std::vector<uint64_t> calls;
};

TEST_F(KestrelFacadeTest, CreateSetsTheFrameRateAndSchedulesOneUpdate) {
    writeConfig("<Kestrel fps=\"30\"><MutiLanuage value=\"datafiles/language\"/></Kestrel>");
    // Switched on first, so that finding it off afterwards proves create() did it.
    director_->setDisplayStats(true);
    ASSERT_TRUE(Kestrel::create("datafiles/xapp.cfg"));
    EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 30);
    EXPECT_FALSE(director_->isDisplayStats());
    ASSERT_NE(Kestrel::languageSet(), nullptr);
    EXPECT_EQ(Kestrel::languageSet()->folder(), "datafiles/language");
    ASSERT_NE(Kestrel::timeSystem(), nullptr);
    ASSERT_NE(Kestrel::taskMan(), nullptr);

    FrameCounter perFrame;
    // An interval of 0 makes the timer fire at each update. Were the update scheduled twice, the
    // list below would hold more than the three entries for 33, 33 and 34 ms.
    Kestrel::timeSystem()->addTimer(&perFrame, 0, true);
    Listener listener;
    Kestrel::addUserEventListener(&listener);
    ASSERT_TRUE(Kestrel::insertEvent(userEvent(5)));
    tick(33);
    tick(33);
    tick(34);
    // One update per tick: the per-frame timer sees each frame once, the event once.
    EXPECT_THAT(perFrame.calls, ElementsAre(33, 33, 34));
    EXPECT_THAT(listener.codes, ElementsAre(5));
    // A second facade is refused.
    EXPECT_FALSE(Kestrel::create("datafiles/xapp.cfg"));
    // Both objects are locals and the facade lives on until TearDown(), so they are taken out
    // before they go out of scope.
    Kestrel::removeUserEventListener(&listener);
    Kestrel::timeSystem()->removeTimer(&perFrame);
}

TEST_F(KestrelFacadeTest, BadConfigurationSchedulesNothing) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
    } cases[] = {
        {"missing file", nullptr},
        {"not XML", "<Kestrel fps=\"30\">"},
        {"declaration only", "<?xml version=\"1.0\"?>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folders_.clear();
        if (c.text) writeConfig(c.text);
        // A tenth of a second is neither the 30 frames of the broken text nor the default of 60,
        // so a create() that set the rate before failing would be noticed.
        director_->setAnimationInterval(1.0 / 10);
        EXPECT_FALSE(Kestrel::create("datafiles/xapp.cfg"));
        EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 10);

        FrameCounter perFrame;
        // The time system can be used even after the failed create(). The timer, listener and
        // event are put in place to show that the ticks run neither timers nor rounds.
        Kestrel::timeSystem()->addTimer(&perFrame, 0, true);
        Listener listener;
        Kestrel::addUserEventListener(&listener);
        Kestrel::insertEvent(userEvent(1));
        tick(16);
        tick(16);
        EXPECT_TRUE(perFrame.calls.empty());
        EXPECT_TRUE(listener.codes.empty());
        // Ends the case while the two locals are still alive, and lets the next case begin without
        // this facade.
        Kestrel::destroy();
    }
}

TEST_F(KestrelFacadeTest, FrameRateDefaultsTo60) {
    struct Case {
        // A missing, zero, negative or non-numeric rate falls back to 60, so the interval is never
        // a division by zero or below zero.
        const char* fps;
        double interval;
    } cases[] = {{nullptr, 1.0 / 60}, {"24", 1.0 / 24}, {"0", 1.0 / 60}, {"-5", 1.0 / 60}, {"fast", 1.0 / 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps ? c.fps : "absent");
        const std::string fps = c.fps ? std::string(" fps=\"") + c.fps + "\"" : "";
        // The root element is called cfg here and Kestrel elsewhere; create() accepts both.
        writeConfig("<cfg" + fps + "><MutiLanuage value=\"lang\"/></cfg>");
        director_->setAnimationInterval(1.0 / 10);
        ASSERT_TRUE(Kestrel::create("datafiles/xapp.cfg"));
        EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), c.interval);
        Kestrel::destroy();
    }
}

TEST_F(KestrelFacadeTest, ShippedConfigurationReads) {
    // Copies the configuration from the source tree into the test's bundle folder, where create()
    // looks for it. The lambda is called on the spot, and its result is the text to write.
    ASSERT_TRUE(folders_.writeBundle("datafiles/xapp.cfg", [] {
        std::FILE* file = std::fopen(SKYFORT_SOURCE_DIR "/assets/datafiles/xapp.cfg", "rb");
        std::string text;
        if (!file) return text;
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        std::fclose(file);
        return text;
    }()));
    director_->setAnimationInterval(1.0 / 10);
    ASSERT_TRUE(Kestrel::create("datafiles/xapp.cfg"));
    EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(Kestrel::languageSet()->folder(), "datafiles/language");
}

TEST_F(KestrelFacadeTest, MemoryWarningArrivesAsASystemEvent) {
    writeConfig("<Kestrel><MutiLanuage value=\"lang\"/></Kestrel>");
    ASSERT_TRUE(Kestrel::create("datafiles/xapp.cfg"));
    Listener listener;
    Kestrel::addUserEventListener(&listener);
    ASSERT_TRUE(Kestrel::postMemoryWarning());
    tick(16);
    EXPECT_THAT(listener.codes, ElementsAre(-SYS_EVT_MEMORY_WARN));
    Kestrel::removeUserEventListener(&listener);
}

TEST_F(KestrelFacadeTest, FullQueueThroughTheFacade) {
    writeConfig("<Kestrel><MutiLanuage value=\"lang\"/></Kestrel>");
    ASSERT_TRUE(Kestrel::create("datafiles/xapp.cfg"));
    // No tick runs between the inserts, so nothing drains the queue and the limit of 255 is met
    // through the static entry point too.
    for (int i = 0; i < 255; ++i) ASSERT_TRUE(Kestrel::insertEvent(userEvent(i)));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Kestrel::insertEvent(userEvent(255)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pemlor    warn  Full event queue, can't insert.\n");
}

TEST_F(KestrelFacadeTest, LanguagesThroughTheFacade) {
    writeConfig("<Kestrel><MutiLanuage value=\"datafiles/language\"/></Kestrel>");
    // One record: key "TID_OK", text "OK".
    const std::string record = std::string("\x01\x00\x00\x00", 4) + std::string("\x06\x00", 2) + "TID_OK" +
                               std::string("\x02\x00", 2) + "OK";
    // The record is a 4-byte count of 1, then the key and the text, each after a 2-byte length,
    // low byte first. The explicit sizes 4 and 2 given to std::string keep the zero bytes, at
    // which a plain C string would end.
    ASSERT_TRUE(folders_.writeBundle("datafiles/language/ENG.mlt", record));
    ASSERT_TRUE(Kestrel::create("datafiles/xapp.cfg"));
    EXPECT_TRUE(Kestrel::hasLanguage("ENG"));
    EXPECT_FALSE(Kestrel::hasLanguage("KOR"));
    ASSERT_TRUE(Kestrel::setLanguage("ENG"));
    // A text can be looked up by the hashed key or by its bare id, and both must reach the same
    // record.
    EXPECT_EQ(Kestrel::text(HashString("TID_OK")), "OK");
    EXPECT_EQ(Kestrel::text(HashString("TID_OK").id()), "OK");
}

TEST_F(KestrelFacadeTest, DestroyTakesTheUpdateOffTheScheduler) {
    writeConfig("<Kestrel><MutiLanuage value=\"lang\"/></Kestrel>");
    ASSERT_TRUE(Kestrel::create("datafiles/xapp.cfg"));
    // A listener that tears the layer down mid-round: the frame still finishes.
    Listener destroyer;
    // The action runs for both events, so the second call finds the facade already gone and must
    // do nothing, as must the one in TearDown().
    destroyer.action = [](XEvent*) { Kestrel::destroy(); };
    Kestrel::addUserEventListener(&destroyer);
    Kestrel::insertEvent(userEvent(1));
    Kestrel::insertEvent(userEvent(2));
    tick(16);
    // With the facade gone the static calls still answer: a null time system, an empty text and a
    // refused event.
    EXPECT_FALSE(Kestrel::isCreated());
    EXPECT_EQ(Kestrel::timeSystem(), nullptr);
    EXPECT_EQ(Kestrel::text(1u), "");
    EXPECT_FALSE(Kestrel::insertEvent(userEvent(3)));
    tick(16);  // nothing scheduled is left to run
    // Event 2 was queued before the teardown and still arrives, because the running round
    // finishes. Event 3 was refused and does not.
    EXPECT_THAT(destroyer.codes, ElementsAre(1, 2));
}

}  // namespace
}  // namespace kestrel
