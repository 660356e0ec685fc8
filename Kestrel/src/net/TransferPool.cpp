#include "Kestrel/src/net/TransferPool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace kestrel {
namespace {

// How long a worker that has just finished watches for the next job before it sleeps.
// A caller that answers each transfer with the next one (a script's chain of requests)
// hands it over within microseconds; waking a sleeping thread instead costs tens of
// them on a busy machine, as much as a small transfer on the local network. The worker
// gives its processor up between looks: the thread that will hand over the next job
// (the main thread delivering this one) may be waiting for that very processor.
constexpr std::chrono::microseconds kWatchForNextJob{100};
// Looks at the queue between two yields while watching (about 20 ns each).
constexpr int kSpinsBetweenYields = 64;

// Tells the processor this is a wait loop: it slows the loop down and leaves the
// core's resources to whatever else runs there.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

// Held by the pool and by every worker: a worker still finishing its job when the
// pool goes reads nothing freed.
struct TransferPool::Shared {
    const size_t maxWorkers;
    const std::chrono::milliseconds idleLifetime;

    mutable std::mutex mutex;
    std::condition_variable work;
    mutable std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    // The queue's length, read without the lock by workers watching for a job.
    std::atomic<size_t> queued{0};
    size_t workers = 0;
    size_t waiting = 0;  // workers waiting for a job
    size_t running = 0;  // jobs in hand
    bool stopping = false;

    Shared(size_t max, std::chrono::milliseconds lifetime) : maxWorkers(max), idleLifetime(lifetime) {}

    // Looks for a job for about a microsecond without leaving the processor; true when
    // one came. A look between yields alone would miss a hand-over by a whole yield,
    // which on a virtual machine is a system call of over a microsecond on its own.
    bool spinForJob() const {
        for (int i = 0; i < kSpinsBetweenYields; ++i) {
            if (queued.load(std::memory_order_relaxed) != 0) return true;
            cpuRelax();
        }
        return queued.load(std::memory_order_relaxed) != 0;
    }

    // Under `mutex`: the workers are to end; the queued jobs move to `dropped`, which
    // the caller lets go after the lock (their captures may hold anything).
    void stop(std::deque<std::function<void()>>& dropped) {
        stopping = true;
        dropped.swap(queue);
        queued.store(0, std::memory_order_relaxed);
        work.notify_all();
    }

    static void serve(const std::shared_ptr<Shared>& self) {
        std::unique_lock<std::mutex> lock(self->mutex);
        for (;;) {
            // A watching worker counts as waiting: a job submitted meanwhile is its.
            ++self->waiting;
            if (self->queue.empty() && !self->stopping) {
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + kWatchForNextJob;
                while (self->queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
                    if (!self->spinForJob()) std::this_thread::yield();
                }
                // The caller that handed a job over still holds the lock for a moment
                // after it put the job in: waiting for it here beats sleeping on the
                // lock and being woken, which costs more than the transfer's start.
                for (int i = 0; i < kSpinsBetweenYields && !lock.try_lock(); ++i) cpuRelax();
                if (!lock.owns_lock()) lock.lock();
            }
            const bool woken = self->work.wait_for(lock, self->idleLifetime,
                                                   [&self] { return self->stopping || !self->queue.empty(); });
            --self->waiting;
            if (!woken || self->stopping) break;
            std::function<void()> job = std::move(self->queue.front());
            self->queue.pop_front();
            self->queued.store(self->queue.size(), std::memory_order_relaxed);
            ++self->running;
            lock.unlock();
            job();
            // The job's captures go before the pool can be seen idle: a caller waiting
            // for that may then free what they point to.
            job = nullptr;
            lock.lock();
            --self->running;
            if (self->running == 0 && self->queue.empty()) self->idle.notify_all();
        }
        // Timed out with nothing queued (the wait checks under the lock), or stopping.
        --self->workers;
        if (self->workers == 0) self->idle.notify_all();
    }
};

TransferPool::TransferPool(size_t maxWorkers, std::chrono::milliseconds idleLifetime)
    : shared_(std::make_shared<Shared>(maxWorkers, idleLifetime)) {}

TransferPool::~TransferPool() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop(dropped);
    }
}

bool TransferPool::submit(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->queue.push_back(std::move(job));
    shared_->queued.store(shared_->queue.size(), std::memory_order_release);
    const size_t free = shared_->waiting;
    const bool grow = shared_->queue.size() > free &&
                      (shared_->maxWorkers == 0 || shared_->workers < shared_->maxWorkers);
    if (!grow) {
        shared_->work.notify_one();
        return true;
    }
    ++shared_->workers;
    try {
        std::thread([self = shared_] { Shared::serve(self); }).detach();
    } catch (const std::system_error&) {
        --shared_->workers;
        // Another worker will come to it; with none, nobody would.
        if (shared_->workers == 0) {
            shared_->queue.pop_back();
            shared_->queued.store(shared_->queue.size(), std::memory_order_relaxed);
            return false;
        }
    }
    shared_->work.notify_one();
    return true;
}

size_t TransferPool::pending() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->queue.size() + shared_->running;
}

size_t TransferPool::workers() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->workers;
}

bool TransferPool::close(std::chrono::milliseconds wait) {
    std::deque<std::function<void()>> dropped;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stop(dropped);
    const bool ended = shared_->idle.wait_for(lock, wait, [this] { return shared_->workers == 0; });
    shared_->stopping = false;
    return ended;
}

bool TransferPool::waitIdle(std::chrono::milliseconds wait) const {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    return shared_->idle.wait_for(lock, wait, [this] { return shared_->running == 0 && shared_->queue.empty(); });
}

}  // namespace kestrel
