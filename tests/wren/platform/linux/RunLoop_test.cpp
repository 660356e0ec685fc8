/*
 * Tests a loop that counts display periods and the links that fire in them. In each period the
 * event pump runs first, then the links that are due, and callbacks may stop the loop or add,
 * replace and end links while it runs. Most tests step it with runOnce and compare the recorded
 * period numbers; others use run, which goes on until stop. Loops are declared before the links
 * that use them, so links are destroyed first.
 */
#include "wren/platform/linux/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace wren::platform {
namespace {

// The loop periods (counted from 1) at which a link fired.
std::vector<uint64_t> firingPattern(int interval, int periodsToRun, int periodsBeforeAdding = 0) {
    RunLoop loop;
    // Without real time the periods follow each other without waiting.
    loop.setRealTime(false);
    for (int i = 0; i < periodsBeforeAdding; ++i) loop.runOnce();
    std::vector<uint64_t> fired;
    // The callback sees the current period already counted, so the first one records 1.
    DisplayLink link([&] { fired.push_back(loop.periods()); });
    link.setFrameInterval(interval);
    link.addToRunLoop(&loop);
    for (int i = 0; i < periodsToRun; ++i) loop.runOnce();
    return fired;
}

TEST(RunLoopTest, LinksFireEveryIntervalSinceAdded) {
    struct Case { int interval; int periods; int before; std::vector<uint64_t> expected; };
    const Case cases[] = {
        {1, 5, 0, {1, 2, 3, 4, 5}},
        {2, 7, 0, {2, 4, 6}},
        {15, 60, 0, {15, 30, 45, 60}},
        {15, 14, 0, {}},
        {2, 4, 3, {5, 7}},      // counted from the period it was added in
        {0, 3, 0, {1, 2, 3}},   // below 1 is taken as 1
        {-4, 2, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firingPattern(c.interval, c.periods, c.before), c.expected)
            << "interval " << c.interval << " after " << c.before;
    }
}

// Changing the interval at period 2 makes the count start there: the link is next due at 2 + 15 =
// 17, then at 32, the last period that is run.
TEST(RunLoopTest, IntervalChangeRestartsCounting) {
    RunLoop loop;
    std::vector<uint64_t> fired;
    DisplayLink link([&] { fired.push_back(loop.periods()); });
    link.setFrameInterval(1);
    link.addToRunLoop(&loop);
    loop.runOnce();
    loop.runOnce();
    link.setFrameInterval(15);
    EXPECT_EQ(link.frameInterval(), 15);
    for (int i = 0; i < 30; ++i) loop.runOnce();
    EXPECT_EQ(fired, (std::vector<uint64_t>{1, 2, 17, 32}));
}

TEST(RunLoopTest, PumpRunsFirstInEveryPeriod) {
    RunLoop loop;
    std::string trace;
    loop.setEventPump([&] { trace += 'p'; });
    DisplayLink link([&] { trace += 'L'; });
    link.setFrameInterval(2);
    link.addToRunLoop(&loop);
    for (int i = 0; i < 4; ++i) loop.runOnce();
    // Four periods trace as p, pL, p, pL: the pump in each, and the link in the second and fourth.
    EXPECT_EQ(trace, "ppLppL");
    EXPECT_EQ(loop.periods(), 4u);
}

TEST(RunLoopTest, InvalidatedLinkNeverFiresAgain) {
    RunLoop loop;
    int fired = 0;
    DisplayLink link([&] { ++fired; });
    // No interval is set, and the link fires in the very next period, so the default is 1.
    link.addToRunLoop(&loop);
    loop.runOnce();
    link.invalidate();
    EXPECT_FALSE(link.isValid());
    link.addToRunLoop(&loop);  // too late: it stays ended
    loop.runOnce();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(loop.linkCount(), 0u);
}

// The display-link driver replaces its link from inside the link's own callback
// (a director pausing changes the interval mid-frame).
TEST(RunLoopTest, CallbackMayDestroyItsOwnLinkAndAddANewOne) {
    RunLoop loop;
    std::vector<std::string> fired;
    std::unique_ptr<DisplayLink> current;
    // Assigning `current` destroys the link whose callback is running, and the lines after it
    // still use the captures. The callback therefore has to stay alive until it returns.
    current = std::make_unique<DisplayLink>([&] {
        fired.push_back("first@" + std::to_string(loop.periods()));
        current = std::make_unique<DisplayLink>([&] { fired.push_back("second@" + std::to_string(loop.periods())); });
        current->setFrameInterval(3);
        current->addToRunLoop(&loop);
    });
    current->addToRunLoop(&loop);
    for (int i = 0; i < 7; ++i) loop.runOnce();
    // The new link is not due in the period it was added in.
    EXPECT_EQ(fired, (std::vector<std::string>{"first@1", "second@4", "second@7"}));
    EXPECT_EQ(loop.linkCount(), 1u);
}

TEST(RunLoopTest, CallbackMayInvalidateALaterLink) {
    RunLoop loop;
    int laterFired = 0;
    // Declared before `first`, whose callback refers to it, but added to the loop after it, so
    // `first` has its turn earlier in each period.
    DisplayLink later([&] { ++laterFired; });
    DisplayLink first([&] { later.invalidate(); });
    first.addToRunLoop(&loop);
    later.addToRunLoop(&loop);
    loop.runOnce();
    loop.runOnce();
    // The later link was already due in the first period, so ending it has to count at once and
    // not from the next period on.
    EXPECT_EQ(laterFired, 0);
    EXPECT_EQ(loop.linkCount(), 1u);
}

TEST(RunLoopTest, LinkOutlivingItsLoopIsSafe) {
    auto loop = std::make_unique<RunLoop>();
    DisplayLink link([] {});
    link.addToRunLoop(loop.get());
    // The link is still registered when its loop goes away. It must forget the loop, or the call
    // below would reach into a destroyed object.
    loop = nullptr;
    link.invalidate();
    EXPECT_FALSE(link.isValid());
}

TEST(RunLoopTest, RunUntilStopThenReset) {
    RunLoop loop;
    loop.setRealTime(false);
    int fired = 0;
    DisplayLink link([&] {
        if (++fired == 5) loop.stop();
    });
    link.addToRunLoop(&loop);
    loop.run();
    EXPECT_EQ(fired, 5);
    EXPECT_TRUE(loop.isStopped());
    loop.run();  // still stopped: returns at once
    EXPECT_EQ(fired, 5);
    // A stop lasts until it is reset; afterwards the same link goes on firing.
    loop.reset();
    EXPECT_FALSE(loop.isStopped());
    loop.runOnce();
    EXPECT_EQ(fired, 6);
}

TEST(RunLoopTest, StopFromThePumpSkipsThatPeriodsLinks) {
    RunLoop loop;
    loop.setRealTime(false);
    int fired = 0;
    loop.setEventPump([&] {
        // The pump runs before the period is counted, so it sees 0, 1, 2, 3. The stop comes in the
        // fourth period, whose link is skipped, leaving three firings.
        if (loop.periods() == 3) loop.stop();
    });
    DisplayLink link([&] { ++fired; });
    link.addToRunLoop(&loop);
    loop.run();
    EXPECT_EQ(fired, 3);
}

// Real time waits by sleeping: twelve periods take about 0.2 s of wall time but
// only a small part of that in processor time.
TEST(RunLoopTest, RealTimeSleepsInsteadOfSpinning) {
    RunLoop loop;
    loop.setRealTime(true);
    int fired = 0;
    DisplayLink link([&] {
        if (++fired == 12) loop.stop();
    });
    link.addToRunLoop(&loop);
    const auto wallStart = std::chrono::steady_clock::now();
    // std::clock measures processor time, which hardly advances while the process sleeps.
    const std::clock_t cpuStart = std::clock();
    loop.run();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_EQ(fired, 12);
    // Twelve firings have eleven gaps between them, so at least 11/60 s, about 0.18 s, must pass
    // whether or not the first one waits.
    EXPECT_GE(wall, 11.0 / 60.0);
    EXPECT_LT(cpu, wall / 2);
}

TEST(RunLoopTest, MainLoopIsOneInstance) {
    ASSERT_NE(RunLoop::main(), nullptr);
    EXPECT_EQ(RunLoop::main(), RunLoop::main());
}

}  // namespace
}  // namespace wren::platform
