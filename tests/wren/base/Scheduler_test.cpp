/*
 * Checks when a scheduler calls timers and per-frame updates, and what happens when callbacks add
 * or remove entries while it runs. Probes are targets that write each call, with its tick number
 * and value, into the fixture's journal; a test registers them, advances the time tick by tick and
 * compares the journal. Within a tick the updates run first, then the timers, then the functions
 * queued for the main thread. A new timer spends its first tick on being primed, so it fires at
 * tick 2 at the earliest, while updates are called from tick 1.
 */
#include "wren/base/Scheduler.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/AllocationWatch.h"

namespace wren {
namespace {

// What happened during the ticks of one test, in order.
struct Journal {
    struct Call {
        std::string what;  // "<probe>.<selector>"
        int tick;
        float value;       // the elapsed time or frame time passed in
    };
    int tick = 0;
    std::vector<Call> calls;

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.what);
        return out;
    }
    // Keeps the order of the calls inside one tick, which ticksOf() cannot show.
    std::vector<std::string> namesAtTick(int t) const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c.tick == t) out.push_back(c.what);
        }
        return out;
    }
    // Gives an empty list for a probe that was not called, so silence can be tested too.
    std::vector<int> ticksOf(const std::string& what) const {
        std::vector<int> out;
        for (const auto& c : calls) {
            if (c.what == what) out.push_back(c.tick);
        }
        return out;
    }
    std::vector<float> valuesOf(const std::string& what) const {
        std::vector<float> out;
        for (const auto& c : calls) {
            if (c.what == what) out.push_back(c.value);
        }
        return out;
    }
};

// A scheduling target whose selectors record their calls and may run a hook.
struct Probe : Ref {
    Probe(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}

    // A timer is identified by its target and selector together, so three methods allow three
    // independent timers on one probe.
    void a(float e) { record("a", e, onA); }
    void b(float e) { record("b", e, onB); }
    void c(float e) { record("c", e, onC); }
    void update(float dt) { record("update", dt, onUpdate); }

    std::function<void()> onA, onB, onC, onUpdate;

private:
    void record(const char* selector, float value, const std::function<void()>& hook) {
        // Recorded before the hook runs, so a call whose hook unschedules the probe, or
        // everything, still has its entry.
        journal_->calls.push_back({name_ + "." + selector, journal_->tick, value});
        if (hook) hook();
    }
    Journal* journal_;
    std::string name_;
};

// The same constants serve for scheduling and unscheduling, because a timer is found again by its
// selector's value.
const SelSchedule kA = scheduleSelector(&Probe::a);
const SelSchedule kB = scheduleSelector(&Probe::b);
const SelSchedule kC = scheduleSelector(&Probe::c);

class SchedulerTest : public ::testing::Test {
protected:
    ~SchedulerTest() override {
        // The scheduler goes first: it may still have entries that point to the probes, and these
        // must not outlast them.
        scheduler_->release();
        for (Probe* p : probes_) p->release();
    }

    Probe* probe(const std::string& name) {
        // The fixture owns the reference made by new until its destructor, so tests can use the
        // returned pointer to the end without retaining it.
        probes_.push_back(new Probe(&journal_, name));
        return probes_.back();
    }
    // The first tick is number 1.
    void tick(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) {
            // Raised before the update, so that the calls made during it carry the new number.
            ++journal_.tick;
            scheduler_->update(dt);
        }
    }

    Journal journal_;
    Scheduler* scheduler_ = new Scheduler;
    std::vector<Probe*> probes_;
};

// ---------------------------------------------------------------------------
// Timer timing. Tick 1 after scheduling only primes a timer, so "tick 4" below is
// the third tick that counts.

struct TimingCase {
    const char* name;
    float interval;
    // Counts the calls after the first one: 0 gives one call and 2 gives three.
    uint32_t repeat;
    // When above 0, this is the wait for the first call in place of the interval; later calls use
    // the interval.
    float delay;
    float dt;
    int ticks;
    // One tick number for each expected call; elapsed holds the value passed in the call at the
    // same index.
    std::vector<int> callTicks;
    std::vector<float> elapsed;
};

class SchedulerTiming : public SchedulerTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SchedulerTiming, CallsAtTheExpectedTicksWithTheElapsedTime) {
    const TimingCase& tc = GetParam();
    Probe* p = probe("p");
    scheduler_->schedule(kA, p, tc.interval, tc.repeat, tc.delay, false);
    tick(tc.dt, tc.ticks);
    EXPECT_EQ(journal_.ticksOf("p.a"), tc.callTicks);
    std::vector<float> elapsed = journal_.valuesOf("p.a");
    // Stops the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(elapsed.size(), tc.elapsed.size());
    for (size_t i = 0; i < elapsed.size(); ++i) {
        // The elapsed time is a sum of float steps, such as three times 0.4, so it need not equal
        // the literal exactly.
        EXPECT_NEAR(elapsed[i], tc.elapsed[i], 1e-5f) << "call " << i;
    }
}

// Without a delay the count starts again from zero after a call: at interval 1.0 the call comes at
// 1.2 and the 0.2 too much is dropped, so three more ticks are needed. A delayed first call keeps
// its surplus instead: 0.6 - 0.5 leaves 0.1, and 1.0 is reached at tick 6, where starting from
// zero would take until tick 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerTiming,
    ::testing::Values(
        // primed, 0.4, 0.8, 1.2 -> one call with 1.2; the next three ticks later
        TimingCase{"IntervalOneSecondWithTicksOf0_4", 1.0f, REPEAT_FOREVER, 0.0f, 0.4f, 8,
                   {4, 7}, {1.2f, 1.2f}},
        TimingCase{"IntervalZeroFiresEveryTickAfterPriming", 0.0f, REPEAT_FOREVER, 0.0f,
                   0.25f, 4, {2, 3, 4}, {0.25f, 0.25f, 0.25f}},
        // no catching up: a tick longer than the interval gives one call
        TimingCase{"LongTickGivesOneCall", 0.1f, REPEAT_FOREVER, 0.0f, 0.35f, 3, {2, 3},
                   {0.35f, 0.35f}},
        TimingCase{"RepeatZeroFiresOnce", 0.5f, 0, 0.0f, 0.5f, 8, {2}, {0.5f}},
        TimingCase{"RepeatTwoFiresThreeTimes", 0.5f, 2, 0.0f, 0.5f, 10, {2, 3, 4},
                   {0.5f, 0.5f, 0.5f}},
        // primed, 0.3, 0.6 -> first call with 0.6, 0.1 carried over; then 0.4, 0.7, 1.0
        TimingCase{"DelayThenIntervalWithTicksOf0_3", 1.0f, REPEAT_FOREVER, 0.5f, 0.3f, 8,
                   {3, 6}, {0.6f, 1.0f}},
        // the delayed call counts towards the repeat
        TimingCase{"DelayWithRepeatOne", 0.25f, 1, 0.5f, 0.25f, 8, {3, 4}, {0.5f, 0.25f}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, RescheduleChangesOnlyTheInterval) {
    Probe* p = probe("p");
    scheduler_->schedule(kA, p, 1.0f, 0, 0.0f, false);
    tick(0.25f, 2);  // primed, 0.25
    // The same target and selector find the existing timer, so no second one is added, and the new
    // repeat value is ignored.
    scheduler_->schedule(kA, p, 0.5f, REPEAT_FOREVER, 0.0f, false);
    tick(0.25f, 6);
    // Elapsed carried on (0.5 at tick 3) and the repeat stayed 0: one call only.
    EXPECT_EQ(journal_.ticksOf("p.a"), std::vector<int>{3});
}

TEST_F(SchedulerTest, FinishedTimerIsGoneAndCanBeScheduledAfresh) {
    Probe* p = probe("p");
    scheduler_->schedule(kA, p, 0.0f, 0, 0.0f, false);
    tick(0.1f, 3);
    EXPECT_EQ(journal_.ticksOf("p.a"), std::vector<int>{2});
    // Had the old timer stayed, this would only change its interval.
    scheduler_->schedule(kA, p, 0.0f, 1, 0.0f, false);
    // The new timer has repeat 1: primed at tick 4, it fires at ticks 5 and 6 and is then
    // finished.
    tick(0.1f, 4);
    EXPECT_EQ(journal_.ticksOf("p.a"), (std::vector<int>{2, 5, 6}));
}

// ---------------------------------------------------------------------------
// Removal while timers run.

TEST_F(SchedulerTest, TimerUnschedulingItselfFinishesAndSiblingsStillRun) {
    Probe* p = probe("p");
    // The timer is removed from inside its own call, so it has to stay usable until that call
    // returns. The timers behind it must still get their turn in the same tick.
    p->onA = [&] { scheduler_->unschedule(kA, p); };
    scheduler_->schedule(kA, p, 0.0f, false);
    scheduler_->schedule(kB, p, 0.0f, false);
    scheduler_->schedule(kC, p, 0.0f, false);
    tick(0.1f, 3);
    EXPECT_EQ(journal_.namesAtTick(2), (std::vector<std::string>{"p.a", "p.b", "p.c"}));
    EXPECT_EQ(journal_.namesAtTick(3), (std::vector<std::string>{"p.b", "p.c"}));
}

TEST_F(SchedulerTest, RemovingAnEarlierTimerDuringTheLoopSkipsNoOther) {
    Probe* p = probe("p");
    // While the loop stands at b, the earlier a is removed and the later timers move down by one
    // place. A loop position left unchanged would then step over c.
    p->onB = [&] { scheduler_->unschedule(kA, p); };
    scheduler_->schedule(kA, p, 0.0f, false);
    scheduler_->schedule(kB, p, 0.0f, false);
    scheduler_->schedule(kC, p, 0.0f, false);
    tick(0.1f, 3);
    EXPECT_EQ(journal_.namesAtTick(2), (std::vector<std::string>{"p.a", "p.b", "p.c"}));
    EXPECT_EQ(journal_.namesAtTick(3), (std::vector<std::string>{"p.b", "p.c"}));
}

TEST_F(SchedulerTest, OnlyTimerUnschedulingItselfRemovesItsTargetAfterTheLoop) {
    Probe* p = probe("p");
    Probe* q = probe("q");
    // This leaves the target without timers while the loop is still at it, so its element can be
    // dropped only once the loop has finished with it. q must still be reached in the same tick.
    p->onA = [&] { scheduler_->unschedule(kA, p); };
    scheduler_->schedule(kA, p, 0.0f, false);
    scheduler_->schedule(kA, q, 0.0f, false);
    tick(0.1f, 3);
    EXPECT_EQ(journal_.ticksOf("p.a"), std::vector<int>{2});
    EXPECT_EQ(journal_.ticksOf("q.a"), (std::vector<int>{2, 3}));
    // The target starts afresh with a new element, paused as asked.
    scheduler_->schedule(kB, p, 0.0f, true);
    tick(0.1f, 2);
    // An element left over from the first round would still be running, and b would then fire at
    // tick 5.
    EXPECT_TRUE(journal_.ticksOf("p.b").empty());
}

TEST_F(SchedulerTest, UnscheduleAllForTargetInsideACallStopsItsOtherTimers) {
    Probe* p = probe("p");
    Probe* q = probe("q");
    // When this runs, p's update has already been called in this tick, but its timer b is still to
    // come. That is why tick 2 shows p.update and p.a without p.b, while the other target goes on.
    p->onA = [&] { scheduler_->unscheduleAllForTarget(p); };
    scheduler_->scheduleUpdate(p, 0, false);
    scheduler_->schedule(kA, p, 0.0f, false);
    scheduler_->schedule(kB, p, 0.0f, false);
    scheduler_->schedule(kA, q, 0.0f, false);
    tick(0.1f, 3);
    EXPECT_EQ(journal_.namesAtTick(2), (std::vector<std::string>{"p.update", "p.a", "q.a"}));
    EXPECT_EQ(journal_.namesAtTick(3), std::vector<std::string>{"q.a"});
}

TEST_F(SchedulerTest, RemovingTheNextTargetDuringTheLoopIsSafe) {
    Probe* p = probe("p");
    Probe* q = probe("q");
    Probe* r = probe("r");
    // q is the element that comes after the running one. A loop that had fetched it in advance
    // would go on to a removed element; instead it has to continue with r.
    p->onA = [&] { scheduler_->unscheduleAllForTarget(q); };
    scheduler_->schedule(kA, p, 0.0f, false);
    scheduler_->schedule(kA, q, 0.0f, false);
    scheduler_->schedule(kA, r, 0.0f, false);
    tick(0.1f, 2);
    EXPECT_EQ(journal_.namesAtTick(2), (std::vector<std::string>{"p.a", "r.a"}));
}

TEST_F(SchedulerTest, TargetRescheduledAfterRemovingAllKeepsItsElement) {
    Probe* p = probe("p");
    p->onA = [&] {
        // The target is emptied and then given a new timer within the same call. Any cleanup after
        // its turn has to notice that it is in use again, or c would be lost together with the old
        // timers.
        scheduler_->unscheduleAllForTarget(p);
        scheduler_->schedule(kC, p, 0.0f, false);
    };
    scheduler_->schedule(kA, p, 0.0f, false);
    scheduler_->schedule(kB, p, 0.0f, false);
    tick(0.1f, 4);
    // c is primed at tick 3 and fires from tick 4.
    EXPECT_EQ(journal_.names(), (std::vector<std::string>{"p.a", "p.c"}));
    EXPECT_EQ(journal_.ticksOf("p.c"), std::vector<int>{4});
}

// ---------------------------------------------------------------------------
// Per-frame updates.

TEST_F(SchedulerTest, UpdatesRunByPriorityBeforeAnyTimer) {
    struct Reg {
        const char* name;
        int32_t priority;
    };
    // Registered out of order, so the result depends on sorting. Entries of equal priority, such
    // as zeroA and zeroB, have to keep their order of registration, and INT32_MIN, the smallest
    // value the type can hold, comes before everything else.
    const std::vector<Reg> regs = {
        {"pos5", 5},   {"zeroA", 0}, {"neg3", -3}, {"actions", INT32_MIN},
        {"zeroB", 0},  {"pos2", 2},  {"neg3b", -3}, {"pos5b", 5}, {"negMax", -1},
    };
    for (const Reg& r : regs) {
        scheduler_->scheduleUpdate(probe(r.name), r.priority, false);
    }
    Probe* t = probe("timer");
    scheduler_->schedule(kA, t, 0.0f, false);
    tick(0.1f, 2);
    // Tick 2 is compared because the timer is only primed at tick 1 and would be missing there.
    EXPECT_EQ(journal_.namesAtTick(2),
              (std::vector<std::string>{"actions.update", "neg3.update", "neg3b.update",
                                        "negMax.update", "zeroA.update", "zeroB.update",
                                        "pos2.update", "pos5.update", "pos5b.update",
                                        "timer.a"}));
}

TEST_F(SchedulerTest, UpdateRemovedDuringTickBeforeItsTurnIsNotCalled) {
    Probe* first = probe("first");
    Probe* second = probe("second");
    // With priority -1 this runs before second at 0, so the removal comes in time even in the very
    // first tick, and second is not called at all.
    first->onUpdate = [&] { scheduler_->unscheduleUpdate(second); };
    scheduler_->scheduleUpdate(first, -1, false);
    scheduler_->scheduleUpdate(second, 0, false);
    tick(0.1f, 2);
    EXPECT_EQ(journal_.names(), (std::vector<std::string>{"first.update", "first.update"}));
}

TEST_F(SchedulerTest, RescheduledInTheSameTickCancelsRemovalAndKeepsOldCallback) {
    Probe* first = probe("first");
    Probe* second = probe("second");
    bool replacementCalled = false;
    first->onUpdate = [&] {
        scheduler_->unscheduleUpdate(second);
        // Asking for the same target and priority again within the tick takes the pending removal
        // back. The entry lives on with the callback it already had, and the function passed here
        // is dropped. Both ticks go through this, so second is updated in both.
        scheduler_->schedulePerFrame([&](float) { replacementCalled = true; }, second, 0, false);
    };
    scheduler_->scheduleUpdate(first, -1, false);
    scheduler_->scheduleUpdate(second, 0, false);
    tick(0.1f, 2);
    EXPECT_EQ(journal_.ticksOf("second.update"), (std::vector<int>{1, 2}));
    EXPECT_FALSE(replacementCalled);
}

TEST_F(SchedulerTest, UpdateUnscheduledOutsideATickIsGoneAtOnce) {
    Probe* p = probe("p");
    scheduler_->scheduleUpdate(p, 3, false);
    tick(0.1f);
    // No tick is running here, so the removal does not have to wait for a loop to end.
    scheduler_->unscheduleUpdate(p);
    tick(0.1f);
    EXPECT_EQ(journal_.ticksOf("p.update"), std::vector<int>{1});
}

TEST_F(SchedulerTest, ReschedulingAtANewPriorityMovesTheEntry) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* c = probe("c");
    scheduler_->scheduleUpdate(a, -10, false);
    scheduler_->scheduleUpdate(c, -7, false);
    scheduler_->scheduleUpdate(b, -5, false);
    // b asks for a priority that only the head of its list has.
    scheduler_->scheduleUpdate(b, -10, false);
    tick(0.1f);
    // Before the change the order was a, c, b. At its new priority b is filed behind a, which
    // already had -10, and so ahead of c at -7.
    EXPECT_EQ(journal_.names(),
              (std::vector<std::string>{"a.update", "b.update", "c.update"}));
}

TEST_F(SchedulerTest, ReschedulingAtTheSamePriorityKeepsCallbackAndPlace) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    bool replacementCalled = false;
    scheduler_->scheduleUpdate(a, 0, false);
    scheduler_->scheduleUpdate(b, 0, false);
    // With the target and priority unchanged the call leaves the entry as it is: a keeps its place
    // before b, and the new function is not taken over. To replace a callback the entry has to be
    // removed first, outside a tick.
    scheduler_->schedulePerFrame([&](float) { replacementCalled = true; }, a, 0, false);
    tick(0.1f);
    EXPECT_EQ(journal_.names(), (std::vector<std::string>{"a.update", "b.update"}));
    EXPECT_FALSE(replacementCalled);
}

// A target that is not an engine object at all, as the engine layer's are.
struct PlainUpdater {
    int calls = 0;
    float last = 0.0f;
    // scheduleUpdate() asks only for a method of this name that takes the frame time. With no
    // common base class, the target's address is what identifies it when it is paused or removed.
    void update(float dt) {
        ++calls;
        last = dt;
    }
};

TEST_F(SchedulerTest, PlainObjectsTakePerFrameUpdates) {
    PlainUpdater plain;
    scheduler_->scheduleUpdate(&plain, 0, false);
    tick(0.5f, 2);
    EXPECT_EQ(plain.calls, 2);
    scheduler_->pauseTarget(&plain);
    tick(0.5f);
    EXPECT_EQ(plain.calls, 2);
    // The object is a local that ends before the fixture destroys the scheduler, so its entry has
    // to be removed here. The resume that follows finds no entry and must not bring the updates
    // back.
    scheduler_->unscheduleAllForTarget(&plain);
    scheduler_->resumeTarget(&plain);
    tick(0.5f);
    EXPECT_EQ(plain.calls, 2);
}

// ---------------------------------------------------------------------------
// Pause, resume, time scale.

TEST_F(SchedulerTest, PauseStopsTimersAndUpdateAndKeepsElapsed) {
    Probe* p = probe("p");
    scheduler_->scheduleUpdate(p, 0, false);
    scheduler_->schedule(kA, p, 1.0f, false);
    tick(0.4f, 3);  // primed, 0.4, 0.8
    scheduler_->pauseTarget(p);
    tick(0.4f, 5);
    scheduler_->resumeTarget(p);
    tick(0.4f);  // 1.2: the paused ticks did not count
    // Ticks 4 to 8 fall into the pause, so tick 9 is the first one after the resume for the update
    // and the timer alike.
    EXPECT_EQ(journal_.ticksOf("p.update"), (std::vector<int>{1, 2, 3, 9}));
    EXPECT_EQ(journal_.ticksOf("p.a"), std::vector<int>{9});
    ASSERT_EQ(journal_.valuesOf("p.a").size(), 1u);
    EXPECT_NEAR(journal_.valuesOf("p.a")[0], 1.2f, 1e-5f);
}

TEST_F(SchedulerTest, PausedFlagIsTakenOnlyByANewTarget) {
    Probe* p = probe("p");
    scheduler_->schedule(kA, p, 0.0f, true);
    scheduler_->schedule(kB, p, 0.0f, false);  // element stays paused
    scheduler_->scheduleUpdate(p, 0, true);
    tick(0.1f, 3);
    EXPECT_TRUE(journal_.calls.empty());
    scheduler_->resumeTarget(p);
    tick(0.1f, 2);
    // The paused ticks did not prime the timers either. After the resume tick 4 primes both and
    // runs the update; tick 5 runs the update again and then fires a and b.
    EXPECT_EQ(journal_.names(),
              (std::vector<std::string>{"p.update", "p.update", "p.a", "p.b"}));
}

// Ref as second base: its Ref part and its full address differ.
struct Listener {
    virtual ~Listener() = default;
    virtual void onEvent() {}
    int padding = 0;
};
// One object with a selector for timers and an update for each frame, so both kinds of
// registration can be made for the same target.
struct MixedTarget : Listener, Ref {
    int ticks = 0;
    int updates = 0;
    void tickSelector(float) { ++ticks; }
    void update(float) { ++updates; }
};

TEST_F(SchedulerTest, RefAsSecondBaseIsOneTargetForTimersAndUpdates) {
    auto* m = new MixedTarget;
    ASSERT_NE(static_cast<void*>(m), static_cast<void*>(static_cast<Ref*>(m)));
    scheduler_->schedule(scheduleSelector(&MixedTarget::tickSelector), m, 0.0f, false);
    // The timer's selector is called on the Ref part and the update on the full type, whose
    // addresses differ. Both must be filed as one target, or pauseTarget(m) would stop one kind
    // and leave the other running.
    scheduler_->scheduleUpdate(m, 0, false);
    tick(0.1f, 2);
    // Two ticks give one timer call, as the first only primes, but two updates.
    EXPECT_EQ(m->ticks, 1);
    EXPECT_EQ(m->updates, 2);
    scheduler_->pauseTarget(m);
    tick(0.1f);
    EXPECT_EQ(m->ticks, 1);
    EXPECT_EQ(m->updates, 2);
    scheduler_->resumeTarget(m);
    scheduler_->unscheduleAllForTarget(m);
    tick(0.1f);
    EXPECT_EQ(m->ticks, 1);
    EXPECT_EQ(m->updates, 2);
    // Released only after both registrations are gone, as the scheduler lives on until the fixture
    // ends.
    m->release();
}

TEST_F(SchedulerTest, TimeScaleMultipliesTheDeltaTime) {
    Probe* p = probe("p");
    scheduler_->setTimeScale(2.0f);
    scheduler_->scheduleUpdate(p, 0, false);
    scheduler_->schedule(kA, p, 1.0f, false);
    tick(0.25f, 3);  // primed, 0.5, 1.0
    // 0.25 and its double 0.5 are exact in binary floating point, so these values can be compared
    // for equality.
    EXPECT_EQ(journal_.valuesOf("p.update"), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(journal_.ticksOf("p.a"), std::vector<int>{3});
    EXPECT_FLOAT_EQ(journal_.valuesOf("p.a").at(0), 1.0f);
}

// ---------------------------------------------------------------------------
// Removal in bulk.

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityOne) {
    Probe* timed = probe("timed");  // has a timer and an update at -5
    Probe* neg = probe("neg");
    Probe* zero = probe("zero");
    Probe* one = probe("one");
    Probe* two = probe("two");
    scheduler_->schedule(kA, timed, 0.0f, false);
    scheduler_->scheduleUpdate(timed, -5, false);
    scheduler_->scheduleUpdate(neg, -3, false);
    scheduler_->scheduleUpdate(zero, 0, false);
    scheduler_->scheduleUpdate(one, 1, false);
    scheduler_->scheduleUpdate(two, 2, false);
    // Removes the updates with priority 1 or higher and, whatever their priority, the targets that
    // have timers: timed loses its update at -5 too. Updates below 1 on targets without timers
    // stay, here neg and zero.
    scheduler_->unscheduleAllWithMinPriority(1);
    tick(0.1f, 2);
    EXPECT_EQ(journal_.names(), (std::vector<std::string>{"neg.update", "zero.update",
                                                          "neg.update", "zero.update"}));
}

TEST_F(SchedulerTest, UnscheduleAllRemovesEverythingEvenFromInsideATick) {
    Probe* actions = probe("actions");
    Probe* p = probe("p");
    Probe* q = probe("q");
    scheduler_->scheduleUpdate(actions, INT32_MIN, false);
    scheduler_->scheduleUpdate(p, 4, false);
    scheduler_->schedule(kA, p, 0.0f, false);
    scheduler_->schedule(kB, p, 0.0f, false);
    scheduler_->schedule(kA, q, 0.0f, false);
    // Runs in the first timer call of tick 2, when p's second timer and q's timer are still to
    // come. Neither may fire any more, and tick 3 stays silent because even the update at
    // INT32_MIN is removed.
    p->onA = [&] { scheduler_->unscheduleAll(); };
    tick(0.1f, 3);
    EXPECT_EQ(journal_.names(), (std::vector<std::string>{"actions.update", "p.update",
                                                          "actions.update", "p.update",
                                                          "p.a"}));
}

TEST_F(SchedulerTest, NullTargetsAndSelectorsAreIgnoredByRemovals) {
    Probe* p = probe("p");
    scheduler_->schedule(kA, p, 0.0f, false);
    scheduler_->unschedule(nullptr, p);
    scheduler_->unschedule(kA, static_cast<Ref*>(nullptr));
    scheduler_->unscheduleAllForTarget(static_cast<void*>(nullptr));
    scheduler_->unscheduleUpdate(static_cast<void*>(nullptr));
    scheduler_->unschedule(kB, p);  // a selector the target does not have
    tick(0.1f, 2);
    // The timer that was really registered comes through all these calls unharmed and fires at its
    // usual tick.
    EXPECT_EQ(journal_.ticksOf("p.a"), std::vector<int>{2});
}

TEST_F(SchedulerTest, NullTargetsAreNotRegistered) {
    // Nothing could ever remove them again; the leak checker would see them left
    // behind when the fixture destroys the scheduler.
    bool called = false;
    scheduler_->schedule(kA, static_cast<Ref*>(nullptr), 0.0f, false);
    scheduler_->schedule(nullptr, probe("p"), 0.0f, false);
    scheduler_->schedulePerFrame([&](float) { called = true; }, static_cast<void*>(nullptr), 0,
                                 false);
    tick(0.1f, 2);
    EXPECT_FALSE(called);
    EXPECT_TRUE(journal_.calls.empty());
}

TEST_F(SchedulerTest, DestroyingTheSchedulerReleasesItsTimers) {
    // Released with a timer and a per-frame entry still registered, the scheduler gives
    // back all it allocated for them; counted, as the thread build has no leak checker.
    Probe* p = probe("p");
    // The journal is shared by all the trips, so growth of its storage would look like memory kept
    // by the scheduler.
    journal_.calls.reserve(64);  // the probe's own records must not grow while counting
    size_t whileAlive = 0;
    auto roundTrip = [&] {
        auto* scheduler = new Scheduler;
        scheduler->schedule(kA, p, 0.0f, false);
        scheduler->scheduleUpdate(p, 0, false);
        scheduler->update(0.1f);
        // The second update takes the timer past priming to an actual call, so memory used for
        // firing is counted as well.
        scheduler->update(0.1f);
        // Measured with both entries still in place. It has to lie above the later starting value,
        // which proves that the counter sees the scheduler's allocations at all.
        whileAlive = test::AllocationWatch::liveBytes();
        scheduler->release();
    };
    // The same trip a few times before counting: whatever is made once on first use is
    // made then. And outside the sanitizer builds the count is the C library's, which
    // takes the freed blocks it keeps for reuse (up to seven of each size) as still in
    // use; the warm-up trips fill that keeping, so that the trip counted neither adds
    // to it nor takes from it.
    for (int i = 0; i < 8; ++i) roundTrip();
    const size_t before = test::AllocationWatch::liveBytes();
    roundTrip();
    EXPECT_GT(whileAlive, before);
    EXPECT_EQ(test::AllocationWatch::liveBytes(), before);
}

// ---------------------------------------------------------------------------
// Functions queued for the main thread (single-threaded use; see the threads test).

TEST_F(SchedulerTest, QueuedFunctionsRunAtTheEndOfTheTickInOrder) {
    Probe* p = probe("p");
    scheduler_->schedule(kA, p, 0.0f, false);
    tick(0.1f);  // primes
    std::vector<std::string> order;
    // Set only after the priming tick; the timer's entry then shows that queued functions come
    // after the timers of the same tick.
    p->onA = [&] { order.push_back("timer"); };
    // Captured by reference, order has to outlive the ticks that run the queue; the nested
    // function uses it one tick after being queued.
    scheduler_->performFunctionInMainThread([&] { order.push_back("first"); });
    scheduler_->performFunctionInMainThread([&] {
        order.push_back("second");
        // Queued from inside a queued function: waits for the next tick.
        scheduler_->performFunctionInMainThread([&] { order.push_back("nested"); });
    });
    tick(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "first", "second"}));
    // The timer goes on firing but adds nothing now, so new entries can only come from the queue.
    p->onA = nullptr;
    tick(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "first", "second", "nested"}));
    tick(0.1f);
    // A queued function runs once: the last tick finds the queue empty and the list stays at four
    // entries.
    EXPECT_EQ(order.size(), 4u);
}

}  // namespace
}  // namespace wren
