#include "wren/base/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace wren {
namespace {

// Worker threads hand functions to the main thread while it keeps ticking; every
// function runs exactly once, on the ticking thread, in the order each worker
// queued them.
TEST(SchedulerThreads, FunctionsQueuedFromOtherThreadsRunOnTheTickingThread) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;

    auto* scheduler = new Scheduler;
    const std::thread::id mainThread = std::this_thread::get_id();

    // Touched only by the queued functions, hence only by this thread.
    std::vector<std::vector<int>> seen(kThreads);
    int offThread = 0;
    std::atomic<int> workersDone{0};

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                scheduler->performFunctionInMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offThread;
                    seen[static_cast<size_t>(t)].push_back(i);
                });
                if (i % 50 == 0) std::this_thread::yield();
            }
            workersDone.fetch_add(1);
        });
    }

    while (workersDone.load() < kThreads) {
        scheduler->update(1.0f / 60.0f);
    }
    for (auto& w : workers) w.join();
    scheduler->update(1.0f / 60.0f);  // whatever was queued after the last tick

    EXPECT_EQ(offThread, 0);
    for (int t = 0; t < kThreads; ++t) {
        const auto& got = seen[static_cast<size_t>(t)];
        ASSERT_EQ(got.size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) {
            ASSERT_EQ(got[static_cast<size_t>(i)], i) << "thread " << t;
        }
    }
    scheduler->release();
}

// A queued function may queue more work while workers are still pushing: the
// lock is not held while the functions run.
TEST(SchedulerThreads, QueuedFunctionMayQueueAnotherWhileWorkersPush) {
    auto* scheduler = new Scheduler;
    int chained = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> pushed{0};

    std::thread worker([&] {
        while (!stop.load()) {
            scheduler->performFunctionInMainThread([] {});
            pushed.fetch_add(1);
            std::this_thread::yield();
        }
    });

    std::function<void()> chain = [&] {
        if (++chained < 100) scheduler->performFunctionInMainThread(chain);
    };
    scheduler->performFunctionInMainThread(chain);
    // One link per tick; keep ticking until the worker has also been busy.
    int ticks = 0;
    while (chained < 100 || pushed.load() < 100) {
        scheduler->update(0.01f);
        ++ticks;
        std::this_thread::yield();
    }
    stop.store(true);
    worker.join();
    scheduler->update(0.01f);

    EXPECT_EQ(chained, 100);
    EXPECT_GE(ticks, 100);
    scheduler->release();
}

}  // namespace
}  // namespace wren
