#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace kestrel {

// Threads kept for blocking transfers, so that a transfer starts on a thread that is
// already there instead of paying for a new one. A job goes to an idle worker, or to
// a new worker while fewer than the limit exist; past the limit jobs wait their turn,
// first come first served. A worker left idle for `idleLifetime` ends, so a burst of
// transfers does not keep its threads for ever.
//
// Jobs run on the workers and must not throw. Everything else may be called from any
// thread. The pool may go while jobs run: the workers finish the job in hand and end
// (nothing waits for them), and queued jobs that never started are dropped unrun.
class TransferPool {
public:
    // maxWorkers 0: no limit, every job starts at once.
    explicit TransferPool(size_t maxWorkers = 0,
                          std::chrono::milliseconds idleLifetime = std::chrono::seconds(30));
    ~TransferPool();
    TransferPool(const TransferPool&) = delete;
    TransferPool& operator=(const TransferPool&) = delete;

    // False when no worker exists and none can be started: the job is not kept.
    bool submit(std::function<void()> job);
    // Jobs queued or running.
    size_t pending() const;
    // Workers alive, idle ones included.
    size_t workers() const;
    // Waits up to `wait` until no job is queued or running; true when none is.
    bool waitIdle(std::chrono::milliseconds wait) const;
    // Ends the workers: queued jobs are dropped unrun, running ones finish. Waits up to
    // `wait` for every worker to end (a worker's thread-local state, a TLS library's
    // among it, then goes with its thread rather than at the process's exit); true
    // when none is left. Jobs submitted afterwards start new workers.
    bool close(std::chrono::milliseconds wait);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace kestrel
