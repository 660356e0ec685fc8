/*
 * Carries injected samples from the calling thread to the main thread: injectSample queues one
 * function for each active manager on the scheduler retained at start, and that function picks up
 * the handler when it runs. Manager and queue meet in a shared State, and being listed in g_active
 * is what counts as switched on. g_mutex guards both and is released before a handler is called.
 */
#include "wren/platform/linux/MotionManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"

namespace wren::platform {

struct MotionManager::State {
    Handler handler;
    // The main thread's scheduler, retained while updates are on.
    Scheduler* scheduler = nullptr;
    double interval = kDefaultUpdateInterval;
};

namespace {

std::mutex g_mutex;
// Managers whose updates are on.
std::vector<std::shared_ptr<MotionManager::State>> g_active;

}  // namespace

MotionManager::MotionManager() : state_(std::make_shared<State>()) {}

// g_active shares ownership of the state, so without this it would stay listed after its manager
// is gone.
MotionManager::~MotionManager() { stopAccelerometerUpdates(); }

void MotionManager::setAccelerometerUpdateInterval(double seconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    state_->interval = seconds;
}

double MotionManager::accelerometerUpdateInterval() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return state_->interval;
}

void MotionManager::startAccelerometerUpdates(Handler handler) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::lock_guard<std::mutex> lock(g_mutex);
    state_->handler = std::move(handler);
    if (state_->scheduler != scheduler) {
        safeRetain(scheduler);
        safeRelease(state_->scheduler);
        state_->scheduler = scheduler;
    }
    // Listed once, or each sample would reach the handler twice.
    if (std::find(g_active.begin(), g_active.end(), state_) == g_active.end()) g_active.push_back(state_);
}

void MotionManager::stopAccelerometerUpdates() {
    Scheduler* scheduler = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        std::erase(g_active, state_);
        scheduler = state_->scheduler;
        state_->scheduler = nullptr;
    }
    // Done after unlocking: a last release runs a destructor, and g_mutex must not be locked twice
    // by one thread.
    safeRelease(scheduler);
}

bool MotionManager::isAccelerometerActive() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::find(g_active.begin(), g_active.end(), state_) != g_active.end();
}

void MotionManager::injectSample(const Sample& sample) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const std::shared_ptr<State>& state : g_active) {
        std::weak_ptr<State> weak = state;
        state->scheduler->performFunctionInMainThread([weak, sample] {
            std::shared_ptr<State> s = weak.lock();
            Handler handler;
            {
                std::lock_guard<std::mutex> lock(g_mutex);
                // Switched off since the sample was queued: it is dropped.
                if (!s || std::find(g_active.begin(), g_active.end(), s) == g_active.end()) return;
                // Copied here and called after unlocking, so the handler may itself start or stop
                // updates, which lock g_mutex. If updates were restarted with another handler
                // since the sample was queued, the new one gets it.
                handler = s->handler;
            }
            if (handler) handler(sample);
        });
    }
}

}  // namespace wren::platform
