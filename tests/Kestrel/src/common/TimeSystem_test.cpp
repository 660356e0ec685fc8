#include "Kestrel/src/common/TimeSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/script/LuaSupport.h"
#include "tests/support/FakeClock.h"

namespace kestrel {
namespace {

using testing::ElementsAre;
using Calls = std::vector<uint64_t>;

class Recorder : public ITimerCallBack {
public:
    bool onTimer(uint64_t ms) override {
        calls.push_back(ms);
        return action ? action(ms) : keep;
    }
    Calls calls;
    bool keep = true;
    std::function<bool(uint64_t)> action;
};

class TimeSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        time_ = new TimeSystem();
        time_->reset();
        time_->start();
    }
    // One frame, `ms` after the previous one.
    void frame(uint64_t ms) {
        clock_.advanceMicros(static_cast<int64_t>(ms) * 1000);
        time_->update();
    }

    wren::test::FakeClock clock_;
    ref_ptr<TimeSystem> time_;
};

TEST_F(TimeSystemTest, NativeTimersOverFrames) {
    struct Case {
        const char* name;
        uint64_t period;
        bool repeat;
        bool keep;  // what the callback returns
        std::vector<uint64_t> frames;
        std::vector<Calls> calls;  // per frame
        bool removed;
    } cases[] = {
        {"40 ms timer under 16 ms frames", 40, true, true, {16, 16, 16, 16, 16, 16},
         {{}, {}, {40}, {}, {40}, {}}, false},
        {"a 90 ms frame catches up two periods and carries 10 ms", 40, true, true, {90, 16, 14},
         {{40, 40}, {}, {40}}, false},
        {"a 250 ms frame calls once and drops the missed periods", 40, true, true, {250, 16, 24},
         {{40}, {}, {40}}, false},
        {"per-frame timer gets the frame time, 0 after a long frame", 0, true, true, {16, 99, 150, 16},
         {{16}, {99}, {0}, {16}}, false},
        {"per-frame timer's false result counts only after a long frame", 0, true, false, {16, 99, 100, 16},
         {{16}, {99}, {0}, {}}, true},
        {"a callback returning false ends its timer", 40, true, false, {30, 10, 40}, {{}, {40}, {}}, true},
        {"a one-shot timer fires once whatever it returns", 1, false, true, {16, 16}, {{1}, {}}, true},
        {"a one-shot timer returning false fires once", 1, false, false, {16, 16}, {{1}, {}}, true},
        {"a one-shot timer in a long frame fires once", 40, false, true, {150, 50}, {{40}, {}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Recorder timer;
        timer.keep = c.keep;
        time_->addTimer(&timer, c.period, c.repeat);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i);
            timer.calls.clear();
            frame(c.frames[i]);
            EXPECT_EQ(timer.calls, c.calls[i]);
        }
        EXPECT_EQ(time_->find(&timer) == nullptr, c.removed);
        time_->removeTimer(&timer);
    }
}

TEST_F(TimeSystemTest, CarriedRemainderAndLastStamp) {
    Recorder timer;
    time_->addTimer(&timer, 40, true);
    const uint64_t start = time_->getTime();
    frame(90);
    ASSERT_NE(time_->find(&timer), nullptr);
    EXPECT_EQ(time_->find(&timer)->last, start + 80);
    frame(250);
    EXPECT_EQ(time_->find(&timer)->last, start + 340);
}

TEST_F(TimeSystemTest, GameTimeKeepsCountingAcrossThe32BitBoundary) {
    clock_.setMicros((int64_t(1) << 32) * 1000 - 50'000);  // 50 ms before 2^32 ms
    SetUp();
    Recorder perFrame;
    Recorder periodic;
    time_->addTimer(&perFrame, 0, true);
    time_->addTimer(&periodic, 40, true);
    uint64_t previous = time_->getTime();
    for (int i = 0; i < 8; ++i) {
        frame(16);
        EXPECT_EQ(time_->getTime(), previous + 16);
        previous = time_->getTime();
    }
    EXPECT_EQ(perFrame.calls, Calls(8, 16));
    EXPECT_EQ(periodic.calls, Calls(3, 40));
    EXPECT_GT(TimeSystem::currentMilliseconds(), uint64_t(1) << 32);
}

TEST_F(TimeSystemTest, WallClockSeconds) {
    clock_.setMicros(1'234'567'890);
    EXPECT_EQ(TimeSystem::currentSeconds(), 1234u);
    EXPECT_EQ(TimeSystem::currentMilliseconds(), 1'234'567u);
    clock_.setFailing(true);
    EXPECT_EQ(TimeSystem::currentSeconds(), 0u);
}

TEST_F(TimeSystemTest, StoppedClockFreezesTimersAndResumesWithoutAJump) {
    Recorder timer;
    time_->addTimer(&timer, 40, true);
    frame(30);
    time_->stop();
    time_->stop();  // the counter is now below zero
    EXPECT_FALSE(time_->isRunning());
    const uint64_t frozen = time_->getTime();
    frame(500);
    EXPECT_EQ(time_->getTime(), frozen);
    EXPECT_TRUE(timer.calls.empty());
    time_->start();
    frame(10);
    EXPECT_EQ(time_->getTime(), frozen + 10);
    EXPECT_THAT(timer.calls, ElementsAre(40));
}

TEST_F(TimeSystemTest, PausedTimerWaitsAFullPeriodAfterResume) {
    Recorder timer;
    time_->addTimer(&timer, 40, true);
    time_->pauseTimer(&timer);
    frame(50);
    frame(50);
    EXPECT_TRUE(timer.calls.empty());
    time_->resumeTimer(&timer);
    frame(30);
    EXPECT_TRUE(timer.calls.empty());
    frame(10);
    EXPECT_THAT(timer.calls, ElementsAre(40));
}

TEST_F(TimeSystemTest, AddingTwiceKeepsTheFirstRecordAndUnknownRemovalsDoNothing) {
    Recorder timer;
    Recorder stranger;
    time_->addTimer(&timer, 40, true);
    time_->addTimer(&timer, 10, false);
    ASSERT_EQ(time_->timerCount(), 1u);
    EXPECT_EQ(time_->find(&timer)->period, 40u);
    EXPECT_TRUE(time_->find(&timer)->repeat);
    time_->removeTimer(&stranger);
    time_->removeTimer(static_cast<ITimerCallBack*>(nullptr));
    time_->removeTimer(std::string("Nobody.tick"));
    EXPECT_EQ(time_->timerCount(), 1u);
    time_->removeTimer(&timer);
    EXPECT_EQ(time_->timerCount(), 0u);
    // A script timer named by an empty text is one like the others.
    EXPECT_TRUE(time_->addTimer(std::string(), 40, true));
    EXPECT_EQ(time_->timerCount(), 1u);
    time_->removeTimer(std::string());
    time_->removeTimer(std::string());
    EXPECT_TRUE(time_->addTimer(std::string(), 40, true));
    time_->removeTimer(std::string());
    EXPECT_EQ(time_->timerCount(), 0u);
}

TEST_F(TimeSystemTest, CallbacksMayChangeTheListWhileItIsWalked) {
    Recorder self;
    Recorder victim;
    Recorder added;
    Recorder after;
    // `self` removes its own record and the next one, and adds a per-frame timer.
    self.action = [&](uint64_t) {
        time_->removeTimer(&self);
        time_->removeTimer(&victim);
        time_->addTimer(&added, 0, true);
        return true;
    };
    time_->addTimer(&self, 40, true);
    time_->addTimer(&victim, 40, true);
    time_->addTimer(&after, 40, true);
    frame(90);  // would be two periods for `self`
    EXPECT_THAT(self.calls, ElementsAre(40));
    EXPECT_TRUE(victim.calls.empty());
    EXPECT_THAT(after.calls, ElementsAre(40, 40));
    // Added during the walk: it waits for the next one.
    EXPECT_TRUE(added.calls.empty());
    EXPECT_EQ(time_->find(&self), nullptr);
    EXPECT_EQ(time_->find(&victim), nullptr);
    EXPECT_EQ(time_->timerCount(), 2u);
    frame(16);
    EXPECT_THAT(added.calls, ElementsAre(16));
}

// What a walk does with the records its callbacks take out and add: each row sets up
// four native timers (per frame unless it says otherwise), some of whose callbacks
// change the list, and counts each timer's calls frame by frame.
TEST_F(TimeSystemTest, AWalkSkipsRecordsTakenOutAndLeavesAddedOnesToTheNext) {
    struct Walk {
        TimeSystem& time;
        Recorder timers[4];
        // Timer i's call takes out timer j and, with `again`, adds it again with that
        // period.
        void change(size_t i, size_t j, bool again, uint64_t period = 0) {
            timers[i].action = [this, j, again, period](uint64_t) {
                time.removeTimer(&timers[j]);
                if (again) time.addTimer(&timers[j], period, true);
                return true;
            };
        }
    };
    using Counts = std::vector<size_t>;  // calls of timers 0..3 in one frame
    const struct {
        const char* name;
        std::function<void(Walk&)> setUp;
        std::vector<Counts> frames;  // 16 ms apart
        size_t count;                // records alive at the end
    } rows[] = {
        {"untouched, each runs once a frame", [](Walk&) {}, {{1, 1, 1, 1}, {1, 1, 1, 1}}, 4},
        {"one that takes itself out is not called again", [](Walk& w) { w.change(1, 1, false); },
         {{1, 1, 1, 1}, {1, 0, 1, 1}}, 3},
        {"one taken out by an earlier one is skipped in the same walk", [](Walk& w) { w.change(0, 2, false); },
         {{1, 1, 0, 1}, {1, 1, 0, 1}}, 3},
        {"one taken out by a later one has run already", [](Walk& w) { w.change(3, 0, false); },
         {{1, 1, 1, 1}, {0, 1, 1, 1}}, 3},
        {"one re-arming itself with no period runs once a frame", [](Walk& w) { w.change(1, 1, true); },
         {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, 4},
        {"one re-arming itself with a period waits that period from the call",
         [](Walk& w) { w.change(2, 2, true, 30); }, {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}}, 4},
        {"one taken out and added again by an earlier one waits for the next walk",
         [](Walk& w) { w.change(0, 3, true); }, {{1, 1, 1, 0}, {1, 1, 1, 0}}, 4},
        {"one added by a callback runs from the next walk",
         [](Walk& w) {
             w.time.removeTimer(&w.timers[3]);
             w.timers[0].action = [&w](uint64_t) {
                 w.time.addTimer(&w.timers[3], 0, true);
                 return true;
             };
         },
         {{1, 1, 1, 0}, {1, 1, 1, 1}},
         4},
        // Each puts the next back before the walk reaches it.
        {"timers re-arming each other each run at most once a frame",
         [](Walk& w) {
             for (size_t i = 0; i < 4; ++i) w.change(i, (i + 1) % 4, true);
         },
         {{1, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 1, 0}},
         4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Walk walk{*time_, {}};
        for (Recorder& timer : walk.timers) time_->addTimer(&timer, 0, true);
        row.setUp(walk);
        for (size_t f = 0; f < row.frames.size(); ++f) {
            for (Recorder& timer : walk.timers) timer.calls.clear();
            frame(16);
            Counts counts;
            for (Recorder& timer : walk.timers) counts.push_back(timer.calls.size());
            EXPECT_EQ(counts, row.frames[f]) << "frame " << f;
        }
        EXPECT_EQ(time_->timerCount(), row.count);
        for (Recorder& timer : walk.timers) time_->removeTimer(&timer);
        EXPECT_EQ(time_->timerCount(), 0u);
    }
}

class FakeScripts : public ITimerScriptCaller {
public:
    ScriptTimerCall callTimer(const std::string& name, uint64_t ms) override {
        const auto it = outcomes.find(name);
        if (it == outcomes.end()) return ScriptTimerCall::Missing;
        calls[name].push_back(ms);
        if (const auto act = actions.find(name); act != actions.end()) act->second();
        return it->second;
    }
    std::map<std::string, std::function<void()>> actions;
    void beginFrame() override { ++frames; }
    std::map<std::string, ScriptTimerCall> outcomes;
    std::map<std::string, Calls> calls;
    int frames = 0;
};

TEST_F(TimeSystemTest, ScriptTimersEndWhenTheFunctionReturnsTrue) {
    FakeScripts scripts;
    scripts.outcomes = {{"Game.done", ScriptTimerCall::Ended},
                        {"Game.more", ScriptTimerCall::Kept},
                        {"Game.frame", ScriptTimerCall::Ended}};
    TimeSystem::setScriptCaller(&scripts);
    time_->addTimer("Game.done", 40, true);
    time_->addTimer("Game.more", 40, true);
    time_->addTimer("Game.frame", 0, true);
    time_->addTimer("Game.missing", 40, true);
    time_->addTimer("Game.missingOnce", 40, false);
    time_->addTimer("Game.more", 10, false);  // a second add changes nothing
    EXPECT_EQ(time_->timerCount(), 5u);

    frame(16);
    frame(30);
    EXPECT_THAT(scripts.calls["Game.done"], ElementsAre(40));
    EXPECT_THAT(scripts.calls["Game.more"], ElementsAre(40));
    EXPECT_THAT(scripts.calls["Game.frame"], ElementsAre(16, 30));  // result ignored
    // Done and the missing one-shot are gone; the missing periodic one stays.
    EXPECT_EQ(time_->timerCount(), 3u);
    frame(150);
    EXPECT_THAT(scripts.calls["Game.more"], ElementsAre(40, 40));
    EXPECT_THAT(scripts.calls["Game.frame"], ElementsAre(16, 30, 0));
    // After a long frame a true result ends the per-frame script timer.
    EXPECT_EQ(time_->timerCount(), 2u);
    time_->removeTimer(std::string("Game.more"));
    time_->removeTimer(std::string("Game.missing"));
    EXPECT_EQ(time_->timerCount(), 0u);
    TimeSystem::setScriptCaller(nullptr);
}

// A script timer that waits (the frame's budget spent) is not advanced: a periodic one
// catches up the periods it missed at its next call, a per-frame one gets the time
// since its last call. A dropped one (its call ran past its budget) goes at once.
TEST_F(TimeSystemTest, ScriptTimersWaitForTheFrameBudgetOrAreDropped) {
    FakeScripts scripts;
    scripts.outcomes = {{"Game.periodic", ScriptTimerCall::Waiting},
                        {"Game.frame", ScriptTimerCall::Waiting},
                        {"Game.hostile", ScriptTimerCall::Dropped}};
    TimeSystem::setScriptCaller(&scripts);
    time_->addTimer("Game.periodic", 40, true);
    time_->addTimer("Game.frame", 0, true);
    time_->addTimer("Game.hostile", 0, true);
    frame(30);
    frame(30);
    EXPECT_EQ(scripts.frames, 2);
    EXPECT_THAT(scripts.calls["Game.hostile"], ElementsAre(30));
    EXPECT_EQ(time_->timerCount(), 2u);
    // Tried once a frame while waiting: the first period fell due in the second frame.
    EXPECT_THAT(scripts.calls["Game.periodic"], ElementsAre(40));
    EXPECT_THAT(scripts.calls["Game.frame"], ElementsAre(30, 60));
    scripts.outcomes["Game.periodic"] = ScriptTimerCall::Kept;
    scripts.outcomes["Game.frame"] = ScriptTimerCall::Kept;
    scripts.calls.clear();
    frame(30);
    EXPECT_THAT(scripts.calls["Game.periodic"], ElementsAre(40, 40));
    EXPECT_THAT(scripts.calls["Game.frame"], ElementsAre(90));
    time_->removeTimer(std::string("Game.periodic"));
    time_->removeTimer(std::string("Game.frame"));
    TimeSystem::setScriptCaller(nullptr);
}

// The script timers' records are native memory: their number and their names' length
// are capped; a refused timer is not added, and a timer taken out makes room again.
TEST_F(TimeSystemTest, ScriptTimersAreCapped) {
    EXPECT_FALSE(time_->addTimer(std::string(TimeSystem::kMaxScriptTimerName + 1, 'a'), 40, true));
    EXPECT_TRUE(time_->addTimer(std::string(TimeSystem::kMaxScriptTimerName, 'a'), 40, true));
    for (size_t i = 1; i < TimeSystem::kMaxScriptTimers; ++i) {
        ASSERT_TRUE(time_->addTimer("T.t" + std::to_string(i), 40, true)) << i;
    }
    EXPECT_FALSE(time_->addTimer("T.over", 40, true));
    EXPECT_TRUE(time_->addTimer("T.t1", 40, true));  // present already: nothing added
    Recorder native;
    time_->addTimer(&native, 40, true);  // native timers are not the scripts'
    EXPECT_EQ(time_->timerCount(), TimeSystem::kMaxScriptTimers + 1);
    time_->removeTimer(std::string("T.t1"));
    EXPECT_TRUE(time_->addTimer("T.over", 40, true));
    EXPECT_FALSE(time_->addTimer("T.more", 40, true));
    time_->removeTimer(&native);
}

// A script timer whose function takes it out and adds it again (period 0), and many
// doing it to one another, run once a frame each: the walk ends.
TEST_F(TimeSystemTest, ScriptTimersReArmingThemselvesRunOnceAFrame) {
    FakeScripts scripts;
    TimeSystem::setScriptCaller(&scripts);
    constexpr int kRing = 50;
    scripts.outcomes["Self.tick"] = ScriptTimerCall::Kept;
    scripts.actions["Self.tick"] = [&] {
        time_->removeTimer(std::string("Self.tick"));
        time_->addTimer("Self.tick", 0, true);
    };
    for (int i = 0; i < kRing; ++i) {
        const std::string name = "Ring.t" + std::to_string(i);
        const std::string next = "Ring.t" + std::to_string((i + 1) % kRing);
        scripts.outcomes[name] = ScriptTimerCall::Kept;
        scripts.actions[name] = [this, next] {
            time_->removeTimer(next);
            time_->addTimer(next, 0, true);
        };
        time_->addTimer(name, 0, true);
    }
    time_->addTimer("Self.tick", 0, true);
    for (int f = 1; f <= 3; ++f) {
        frame(16);
        EXPECT_EQ(scripts.calls["Self.tick"].size(), size_t(f));
        size_t ring = 0;
        for (int i = 0; i < kRing; ++i) ring += scripts.calls["Ring.t" + std::to_string(i)].size();
        EXPECT_LE(ring, size_t(f * kRing));
        EXPECT_EQ(time_->timerCount(), size_t(kRing + 1));
    }
    for (int i = 0; i < kRing; ++i) time_->removeTimer("Ring.t" + std::to_string(i));
    time_->removeTimer(std::string("Self.tick"));
    TimeSystem::setScriptCaller(nullptr);
}

// A script timer set by scripts whose state has closed since never runs: the walk
// drops it, and the name may be set again by the next state's scripts.
TEST_F(TimeSystemTest, ScriptTimersOfAClosedStateNeverRun) {
    FakeScripts scripts;
    scripts.outcomes = {{"Game.tick", ScriptTimerCall::Kept}};
    TimeSystem::setScriptCaller(&scripts);
    time_->addTimer("Game.tick", 0, true);
    frame(16);
    endScriptEra();
    frame(16);
    EXPECT_THAT(scripts.calls["Game.tick"], ElementsAre(16));
    EXPECT_EQ(time_->timerCount(), 0u);
    EXPECT_TRUE(time_->addTimer("Game.tick", 0, true));
    frame(16);
    EXPECT_THAT(scripts.calls["Game.tick"], ElementsAre(16, 16));
    time_->removeTimer(std::string("Game.tick"));
    TimeSystem::setScriptCaller(nullptr);
}

class PressRecorder : public LongTouch {
public:
    explicit PressRecorder(TimeSystem* time) : LongTouch(time) {}
    void onLongTouch(float x, float y) override { presses.push_back({x, y}); }
    std::vector<std::pair<float, float>> presses;
};

TEST_F(TimeSystemTest, LongTouchFiresEveryDelayUntilCancelled) {
    PressRecorder touch(time_.get());
    EXPECT_TRUE(touch.start(true, 400, 10.0f, 20.0f));
    EXPECT_FALSE(touch.start(true, 400, 1.0f, 1.0f));
    EXPECT_EQ(time_->timerCount(), 1u);
    for (int i = 0; i < 5; ++i) frame(80);
    ASSERT_EQ(touch.presses.size(), 1u);
    EXPECT_EQ(touch.presses[0], std::make_pair(10.0f, 20.0f));
    touch.setPoint(30.0f, 40.0f);
    for (int i = 0; i < 5; ++i) frame(80);
    ASSERT_EQ(touch.presses.size(), 2u);
    EXPECT_EQ(touch.presses[1], std::make_pair(30.0f, 40.0f));
    touch.cancel();
    EXPECT_FALSE(touch.isActive());
    EXPECT_EQ(time_->timerCount(), 0u);
    touch.cancel();
    for (int i = 0; i < 10; ++i) frame(80);
    EXPECT_EQ(touch.presses.size(), 2u);
    // Without a facade and without a time system of its own there is nothing to start.
    PressRecorder orphan(nullptr);
    EXPECT_FALSE(orphan.start(true, 400, 0, 0));
}

}  // namespace
}  // namespace kestrel
