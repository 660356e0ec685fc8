/*
 * Runs each task on its own thread and keeps the threads by task name for joining. addTask makes
 * an XThread, whose start launches Task::execute; that calls the task's hooks in order and moves
 * its atomic state along. removeTask and stopAll only wait and never call Task::stop, so a task
 * that loops until told must be stopped before either is called.
 */
#include "Kestrel/src/os/TaskMan.h"

#include <pthread.h>

#include <chrono>
#include <system_error>

#include "Kestrel/src/common/Logger.h"

namespace kestrel {

// ---- Task --------------------------------------------------------------------

void Task::stop() {
    // Stored before onStop, so a loop that onStop wakes already finds the request.
    state_.store(STATE_STOP_REQUESTED, std::memory_order_release);
    onStop();
}

void Task::execute(Task* task) {
    if (!task) return;
    // Thread names are limited to 15 bytes.
    pthread_setname_np(pthread_self(), task->name().str().substr(0, 15).c_str());
    task->prepare();
    if (TaskMan* owner = task->owner()) owner->onTaskStart(task);
    // A stop asked for before the thread got here must not be overwritten, or the
    // task's loop would never see it.
    int32_t expected = STATE_CREATED;
    task->state_.compare_exchange_strong(expected, STATE_RUNNING, std::memory_order_acq_rel);
    // Called even when the stop came first; the task itself has to notice the request.
    task->run();
    // Replaces a stop request made during run, which finished can then no longer read from the
    // state.
    task->state_.store(STATE_FINISHED, std::memory_order_release);
    task->finished();
}

bool Task::sleep(uint32_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
}

// ---- XThread -----------------------------------------------------------------

XThread::~XThread() { join(); }

std::unique_ptr<std::thread> XThread::launch() {
    return std::make_unique<std::thread>(&Task::execute, task_);
}

bool XThread::start() {
    if (thread_) return true;
    try {
        thread_ = launch();
    } catch (const std::system_error& e) {
        Logger::instance()->error("kestrel", "task thread could not be created: '%s': %s",
                                  task_ ? task_->name().c_str() : "", e.what());
        thread_.reset();
        return false;
    }
    // An overridden launch may return null without throwing, which counts as a failed start.
    return thread_ != nullptr;
}

void XThread::join() {
    if (!thread_) return;
    if (thread_->joinable()) {
        if (thread_->get_id() == std::this_thread::get_id()) {
            // A task dropping its own record cannot wait for itself.
            thread_->detach();
        } else {
            thread_->join();
        }
    }
    thread_.reset();
}

void XThread::detach() {
    // Destroying a std::thread that is still joinable ends the program, so it is detached before
    // the reset.
    if (thread_ && thread_->joinable()) thread_->detach();
    thread_.reset();
}

// ---- TaskMan -----------------------------------------------------------------

TaskMan::~TaskMan() {
    for (auto& entry : threads_) {
        // Deleting an XThread joins its thread; detaching first leaves nothing to join, so this
        // destructor does not block.
        entry.second->detach();
        delete entry.second;
    }
    threads_.clear();
}

bool TaskMan::addTask(Task* task) {
    if (!task) return false;
    // Set before the thread starts, because execute reads the owner on the new thread.
    task->owner_ = this;
    XThread* thread = createThread(task);
    if (!thread->start()) {
        delete thread;
        return false;
    }
    auto inserted = threads_.emplace(task->name(), thread);
    if (!inserted.second) {
        // Not recorded: the thread runs on its own and nobody waits for it.
        thread->detach();
        delete thread;
    }
    return true;
}

void TaskMan::removeTask(Task* task) {
    if (!task) return;
    auto it = threads_.find(task->name());
    if (it == threads_.end()) return;
    XThread* thread = it->second;
    threads_.erase(it);
    thread->join();
    delete thread;
}

void TaskMan::stopAll() {
    std::map<HashString, XThread*> threads;
    // The records are emptied before the waiting begins, so recordedCount is 0 throughout the
    // joins.
    threads.swap(threads_);
    for (auto& entry : threads) {
        entry.second->join();
        delete entry.second;
    }
}

void TaskMan::onTaskStart(Task*) {}

}  // namespace kestrel
