#include "Kestrel/src/net/TransferPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

namespace kestrel {
namespace {

using namespace std::chrono_literals;

// Jobs that note when they run and then wait for the test to let them go.
class Gate {
public:
    std::function<void()> job(int id) {
        // Nothing of the gate is touched once the lock is let go, so the test may
        // drop the gate as soon as it sees the job finished.
        return [this, id] {
            std::unique_lock<std::mutex> lock(mutex_);
            started_.push_back(id);
            threads_.insert(std::this_thread::get_id());
            ++running_;
            peak_ = std::max(peak_, running_);
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            --running_;
            ++finished_;
            changed_.notify_all();
        };
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Until `n` jobs have started, for at most 10 s.
    bool waitStarted(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [this, n] { return started_.size() >= n; });
    }
    bool waitFinished(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [this, n] { return finished_ >= n; });
    }
    std::vector<int> started() {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }
    int peak() {
        std::lock_guard<std::mutex> lock(mutex_);
        return peak_;
    }
    size_t threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> started_;
    std::set<std::thread::id> threads_;
    int running_ = 0;
    int peak_ = 0;
    int finished_ = 0;
    bool open_ = false;
};

// How many jobs run together, in what order they start, and on how many threads.
TEST(TransferPoolTest, LimitOrderAndWorkerTable) {
    struct Case {
        const char* name;
        size_t limit;
        int jobs;
        int peak;  // jobs running together before the gate opens
    };
    const Case cases[] = {
        {"a limit of 1: one at a time", 1, 4, 1},
        {"a limit of 2: the rest wait their turn", 2, 6, 2},
        {"a limit of 4, as downloads have", 4, 9, 4},
        {"no limit: every job starts at once", 0, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferPool pool(c.limit);
        Gate gate;
        for (int i = 0; i < c.jobs; ++i) ASSERT_TRUE(pool.submit(gate.job(i)));
        ASSERT_TRUE(gate.waitStarted(static_cast<size_t>(c.peak)));
        // The first ones submitted are the ones running.
        std::vector<int> first = gate.started();
        std::sort(first.begin(), first.end());
        std::vector<int> expected(static_cast<size_t>(c.peak));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(first, expected);
        EXPECT_EQ(pool.pending(), static_cast<size_t>(c.jobs));
        EXPECT_FALSE(pool.waitIdle(20ms));
        gate.open();
        ASSERT_TRUE(pool.waitIdle(10s));
        EXPECT_EQ(pool.pending(), 0u);
        EXPECT_EQ(gate.peak(), c.peak);
        EXPECT_LE(gate.threads(), static_cast<size_t>(c.peak));
        EXPECT_LE(pool.workers(), static_cast<size_t>(c.peak));
        const std::vector<int> started = gate.started();
        ASSERT_EQ(started.size(), static_cast<size_t>(c.jobs));
        // One worker takes the queue in order; several take it in order too, but may
        // note their jobs' start in another.
        if (c.limit == 1) {
            std::vector<int> all(static_cast<size_t>(c.jobs));
            std::iota(all.begin(), all.end(), 0);
            EXPECT_EQ(started, all);
        }
    }
}

// Jobs one after another run on the one thread already there.
TEST(TransferPoolTest, SequentialJobsReuseTheirWorker) {
    TransferPool pool;
    std::set<std::thread::id> threads;
    std::mutex mutex;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(pool.submit([&] {
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        }));
        ASSERT_TRUE(pool.waitIdle(10s));
    }
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(pool.workers(), 1u);
}

TEST(TransferPoolTest, IdleWorkersEnd) {
    TransferPool pool(0, 30ms);
    Gate gate;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.submit(gate.job(i)));
    ASSERT_TRUE(gate.waitStarted(3));
    EXPECT_EQ(pool.workers(), 3u);
    gate.open();
    ASSERT_TRUE(pool.waitIdle(10s));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (pool.workers() != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(pool.workers(), 0u);
    // A job after that gets a worker again.
    std::atomic<bool> ran{false};
    ASSERT_TRUE(pool.submit([&ran] { ran = true; }));
    ASSERT_TRUE(pool.waitIdle(10s));
    EXPECT_TRUE(ran);
}

// The pool's owner may go while a job runs: the job finishes on what it holds, and
// a job still queued is dropped unrun, with what it captured.
TEST(TransferPoolTest, GoingWhileAJobRuns) {
    Gate gate;
    auto queued = std::make_shared<int>(0);
    std::weak_ptr<int> watch = queued;
    std::atomic<bool> queuedRan{false};
    {
        TransferPool pool(1);
        ASSERT_TRUE(pool.submit(gate.job(0)));
        ASSERT_TRUE(pool.submit([queued, &queuedRan] { queuedRan = true; }));
        queued.reset();
        ASSERT_TRUE(gate.waitStarted(1));
    }
    EXPECT_TRUE(watch.expired());
    gate.open();
    ASSERT_TRUE(gate.waitFinished(1));
    EXPECT_FALSE(queuedRan);
}

// Closing ends every worker: the running job finishes first, a queued one is dropped
// unrun, and the close waits for the workers; afterwards jobs get workers again.
TEST(TransferPoolTest, CloseEndsTheWorkersAndWaitsForThem) {
    Gate gate;
    auto queued = std::make_shared<int>(0);
    std::weak_ptr<int> watch = queued;
    std::atomic<bool> queuedRan{false};
    TransferPool pool(1);
    ASSERT_TRUE(pool.submit(gate.job(0)));
    ASSERT_TRUE(pool.submit([queued, &queuedRan] { queuedRan = true; }));
    queued.reset();
    ASSERT_TRUE(gate.waitStarted(1));
    // The job in hand holds the worker: a short close gives up.
    EXPECT_FALSE(pool.close(50ms));
    EXPECT_TRUE(watch.expired());
    gate.open();
    EXPECT_TRUE(pool.close(10s));
    EXPECT_EQ(pool.workers(), 0u);
    EXPECT_FALSE(queuedRan);
    std::atomic<bool> ran{false};
    ASSERT_TRUE(pool.submit([&ran] { ran = true; }));
    ASSERT_TRUE(pool.waitIdle(10s));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(pool.close(10s));
}

}  // namespace
}  // namespace kestrel
