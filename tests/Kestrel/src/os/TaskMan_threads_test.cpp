/*
 * Runs real threads through TaskMan to check how it starts, records, stops and joins tasks, and
 * how it reports a thread the platform refuses. GateTask parks inside run() until release(), so a
 * test can look at the manager while a task is live. StopAware loops until a stop is asked for,
 * and RefusedThread makes the launch fail. What a task's thread writes to plain fields is read
 * under the task's mutex or after the join in removeTask().
 */
#include "Kestrel/src/os/TaskMan.h"

#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kestrel {
namespace {

// A task whose run waits until the test lets it go.
class GateTask : public Task {
public:
    explicit GateTask(const char* name) : Task(name) {}

    void prepare() override { prepared = true; }
    // Publishes what it saw under the mutex, wakes waitRunning(), then parks on the same condition
    // variable until release() or, with holds false, passes straight through.
    void run() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ranOn = std::this_thread::get_id();
            // Linux wants room for at least 16 bytes here, 15 and the terminator; a smaller buffer
            // makes the call fail and leaves the name empty.
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            threadName = name;
            stateInRun = state();
            running = true;
        }
        // Notified after the inner scope has given up the lock, so a woken waiter can take it at
        // once.
        changed_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate is tested before the first wait, so a release() that came earlier is not
        // lost and a spurious wake-up does not open the gate.
        changed_.wait(lock, [this] { return open_ || !holds; });
    }
    void finished() override {
        finishedOn = std::this_thread::get_id();
        stateInFinished = state();
        // Set last: a thread that polls done and sees true also sees the two values written above.
        done = true;
    }
    void onStop() override { ++stops; }

    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Returns at once when run() has already got this far, since running is not reset.
    void waitRunning() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return running; });
    }

    // Read on the task's thread, so a test must set it before addTask().
    bool holds = true;
    std::atomic<bool> prepared{false};
    bool running = false;
    std::thread::id ranOn;
    std::thread::id finishedOn;
    std::string threadName;
    // Both start at a value the tests do not expect, so a hook that was not called shows up as a
    // failure.
    State stateInRun = STATE_CREATED;
    State stateInFinished = STATE_CREATED;
    std::atomic<int> stops{0};
    std::atomic<bool> done{false};

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

TEST(TaskManThreads, AddedTaskRunsOnItsOwnNamedThread) {
    ref_ptr<GateTask> task(new GateTask("textureLoaderWorker"));
    task->holds = false;
    TaskMan manager;
    ASSERT_TRUE(manager.addTask(task.get()));
    EXPECT_EQ(task->owner(), &manager);
    manager.removeTask(task.get());  // joins
    EXPECT_TRUE(task->prepared);
    EXPECT_NE(task->ranOn, std::this_thread::get_id());
    EXPECT_EQ(task->finishedOn, task->ranOn);
    // "textureLoaderWorker" has 19 characters; the first 15 are kept.
    EXPECT_EQ(task->threadName, "textureLoaderWo");  // cut to the platform's 15 bytes
    EXPECT_EQ(task->stateInRun, Task::STATE_RUNNING);
    EXPECT_EQ(task->stateInFinished, Task::STATE_FINISHED);
    EXPECT_EQ(task->state(), Task::STATE_FINISHED);
    EXPECT_EQ(manager.recordedCount(), 0u);
}

TEST(TaskManThreads, RemoveTaskWaitsForRunToReturn) {
    ref_ptr<GateTask> task(new GateTask("gate"));
    TaskMan manager;
    ASSERT_TRUE(manager.addTask(task.get()));
    // Makes sure the task is parked inside run(), so that the removal below has something to wait
    // for.
    task->waitRunning();
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        manager.removeTask(task.get());
        removed = true;
    });
    // Gives the remover time to return too early. On a slow machine it may not have called
    // removeTask() yet, but then removed is still false and the check cannot fail by mistake.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(removed);
    task->release();
    remover.join();
    EXPECT_TRUE(removed);
    EXPECT_EQ(task->state(), Task::STATE_FINISHED);

    // A task that was never added: nothing to wait for.
    ref_ptr<GateTask> stranger(new GateTask("stranger"));
    manager.removeTask(stranger.get());
    EXPECT_EQ(stranger->state(), Task::STATE_CREATED);
}

// Tasks are recorded by name: a second one with a recorded name gets its thread, and addTask()
// returns true, but the manager keeps no record to join it by.
TEST(TaskManThreads, SameNameRunsTwiceButOnlyTheFirstIsJoined) {
    ref_ptr<GateTask> first(new GateTask("twin"));
    ref_ptr<GateTask> second(new GateTask("twin"));
    first->holds = false;
    TaskMan manager;
    ASSERT_TRUE(manager.addTask(first.get()));
    ASSERT_TRUE(manager.addTask(second.get()));
    EXPECT_EQ(manager.recordedCount(), 1u);
    second->waitRunning();  // it runs all the same
    // Returns while second is still held at its gate; were second joined too, this call would
    // hang, because release() comes later.
    manager.stopAll();
    EXPECT_EQ(first->state(), Task::STATE_FINISHED);
    EXPECT_EQ(manager.recordedCount(), 0u);
    // The unrecorded one still runs until let go; wait for it here so that it does
    // not outlive the test's objects.
    second->release();
    while (!second->done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(second->state(), Task::STATE_FINISHED);
}

TEST(TaskManThreads, StopRequestIsAStateTheLoopSees) {
    // A stop asked for before the thread runs is not lost when it starts.
    class StopAware : public Task {
    public:
        StopAware() : Task("stopAware") {}
        // Holds the new thread before run() until the test has made its stop request. The wait
        // returns at once if the gate is already open, so the order of the two threads does not
        // matter.
        void prepare() override { gate.wait(false); }
        void run() override {
            // Taken before the loop, so it tells whether the request made during prepare() was
            // still there when run() began. The loop alone would not show it if a later request
            // ended it.
            sawStop = isStopRequested();
            while (!isStopRequested()) Task::sleep(1);
        }
        void finished() override {}
        void onStop() override { ++stops; }
        std::atomic<bool> gate{false};
        std::atomic<bool> sawStop{false};
        std::atomic<int> stops{0};
    };
    ref_ptr<StopAware> task(new StopAware());
    TaskMan manager;
    ASSERT_TRUE(manager.addTask(task.get()));
    task->stop();
    EXPECT_EQ(task->state(), Task::STATE_STOP_REQUESTED);
    // The store must come before the notify: a woken waiter compares the value again and would go
    // back to sleep on false.
    task->gate = true;
    task->gate.notify_all();
    manager.stopAll();
    EXPECT_TRUE(task->sawStop);
    // One onStop() for the stop() above and the stopAll() after it together.
    EXPECT_EQ(task->stops, 1);
    EXPECT_EQ(task->state(), Task::STATE_FINISHED);
}

TEST(TaskManThreads, SleepZeroReturnsAtOnce) {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(Task::sleep(0));
    // The bound is generous so that a busy machine does not fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
    EXPECT_TRUE(Task::sleep(2));
}

// The platform refusing a thread, as std::thread reports it.
class RefusedThread : public XThread {
public:
    using XThread::XThread;

protected:
    std::unique_ptr<std::thread> launch() override {
        // The same exception type and error code that the std::thread constructor uses when the
        // system has no thread to give.
        throw std::system_error(EAGAIN, std::generic_category(), "Resource temporarily unavailable");
    }
};

class RefusingTaskMan : public TaskMan {
protected:
    // The hook through which addTask() gets its thread object; replacing it brings the failure in
    // without touching the manager's own logic.
    XThread* createThread(Task* task) override { return new RefusedThread(task); }
};

TEST(TaskManThreads, RefusedThreadIsReportedNotThrown) {
    ref_ptr<GateTask> task(new GateTask("refused"));
    RefusingTaskMan manager;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager.addTask(task.get()));
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("kestrel    error  task thread could not be created: 'refused'"));
    EXPECT_EQ(manager.recordedCount(), 0u);
    // The refusal leaves the task as it was before addTask(): not recorded and still in its
    // created state.
    EXPECT_EQ(task->state(), Task::STATE_CREATED);
    EXPECT_FALSE(manager.addTask(nullptr));
}

// Four threads add 1000 each. The increment is a read, an add and a write, so without the lock two
// threads could read the same value and the sum would fall short of 4000.
TEST(TaskManThreads, MutexGuardsSharedData) {
    Mutex mutex;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                mutex.lock();
                ++counter;
                mutex.unlock();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, 4000);
}

}  // namespace
}  // namespace kestrel
