#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"

namespace kestrel {

class TaskMan;

// Background work on a thread of its own, named after the task. Whoever creates a
// task keeps a reference to it until its thread has been joined.
class Task : public virtual IBase {
public:
    enum State : int32_t {
        STATE_CREATED = 0,
        STATE_RUNNING = 2,
        STATE_STOP_REQUESTED = 3,
        STATE_FINISHED = 4,
    };

    explicit Task(const HashString& name) : name_(name) {}
    ~Task() override = default;

    // The work, on the task's thread. It ends when its own loop says so; a stop
    // request is only a state a loop can watch (`isStopRequested`).
    virtual void run() = 0;
    // Before `run`, on the task's thread.
    virtual void prepare() = 0;
    // After `run`, on the task's thread.
    virtual void finished() = 0;
    // Called by `stop` on the stopping thread.
    virtual void onStop() = 0;
    virtual void stop();

    // The thread's entry: prepare, running, run, finished.
    static void execute(Task* task);
    // The calling thread sleeps that long; 0 returns at once.
    static bool sleep(uint32_t milliseconds);

    const HashString& name() const { return name_; }
    TaskMan* owner() const { return owner_; }
    State state() const { return static_cast<State>(state_.load(std::memory_order_acquire)); }
    bool isStopRequested() const { return state() == STATE_STOP_REQUESTED; }

private:
    friend class TaskMan;

    TaskMan* owner_ = nullptr;
    HashString name_;
    // Written by the task's thread and by whoever stops it.
    std::atomic<int32_t> state_{STATE_CREATED};
};

// One task's thread.
class XThread {
public:
    explicit XThread(Task* task) : task_(task) {}
    // Joins the thread when one was started.
    virtual ~XThread();
    XThread(const XThread&) = delete;
    XThread& operator=(const XThread&) = delete;

    // Starts the thread once; later calls do nothing. False when the platform
    // refuses a thread (logged).
    bool start();
    void join();
    // Lets the thread run on with nobody to wait for it.
    void detach();
    Task* task() const { return task_; }
    bool started() const { return thread_ != nullptr; }

protected:
    // Makes the platform thread running Task::execute; throws as std::thread does
    // when the platform refuses.
    virtual std::unique_ptr<std::thread> launch();

private:
    Task* task_;
    std::unique_ptr<std::thread> thread_;
};

class ITaskMan : public virtual IBase {
public:
    // False when the task's thread could not be started.
    virtual bool addTask(Task* task) = 0;
    virtual void removeTask(Task* task) = 0;
    virtual void stopAll() = 0;
    virtual void update() = 0;
};

// Starts each added task on its own thread and keeps the thread by the task's name
// so that it can be joined. Used from the main thread only.
class TaskMan : public ITaskMan {
public:
    TaskMan() = default;
    // Frees the records without joining: callers that need the threads finished
    // call stopAll first.
    ~TaskMan() override;

    // Starts the task at once. A second task under a name already recorded runs
    // too but is not recorded, so nothing here waits for it.
    bool addTask(Task* task) override;
    // Joins the thread recorded under the task's name, if any.
    void removeTask(Task* task) override;
    // Joins every recorded thread, in name-id order.
    void stopAll() override;
    void update() override {}

    // Called by each task on its own thread before its work.
    void onTaskStart(Task* task);

    size_t recordedCount() const { return threads_.size(); }

protected:
    virtual XThread* createThread(Task* task) { return new XThread(task); }

private:
    std::map<HashString, XThread*> threads_;
};

// A heap-held mutex for the queues a task shares with the main thread.
class Mutex {
public:
    Mutex() : mutex_(new std::mutex()) {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() { mutex_->lock(); }
    void unlock() { mutex_->unlock(); }

private:
    std::unique_ptr<std::mutex> mutex_;
};

}  // namespace kestrel
