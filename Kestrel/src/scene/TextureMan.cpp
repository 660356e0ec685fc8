#include "Kestrel/src/scene/TextureMan.h"

#include <chrono>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/PngCodec.h"
#include "Kestrel/src/scene/TextureSurface.h"

namespace kestrel {

// ---- the worker ---------------------------------------------------------------------

void TextureManWorkQueue::run() {
    if (!man_) return;
    for (;;) {
        // The flag is read before the queue: whatever was queued before the stop
        // request is then seen, and decoded, before the worker leaves.
        const bool stopping = !man_->isRunning();
        if (ITextureSurface* surface = man_->popPending()) {
            surface->loadData();
            man_->pushLoaded(surface);
            continue;
        }
        if (stopping) break;
        // Idle, the worker sleeps until woken: polling every millisecond cost a
        // thread switch a millisecond for as long as the game ran.
        man_->waitForWork();
    }
}

// ---- the manager ------------------------------------------------------------------------

TextureMan* TextureMan::instance() {
    // Lives for the process: scene nodes may hold surfaces until the very end.
    static TextureMan* man = new TextureMan();
    return man;
}

TextureMan::TextureMan() {
    // The codec registry must be complete before the first background load.
    new PngCodec();
}

ITextureSurface* TextureMan::cached(uint32_t id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second.get();
}

ITextureSurface* TextureMan::getTexture(const char* name) { return getTexture(HashString(name)); }

ITextureSurface* TextureMan::getTexture(const HashString& name) {
    if (ITextureSurface* surface = cached(name.id())) return surface;
    ref_ptr<ITextureSurface> surface(new TextureSurface(name.str()));
    surface->load();
    addTexture(surface.get());
    return surface.get();
}

void TextureMan::addTexture(ITextureSurface* surface) {
    if (!surface) return;
    const uint32_t id = surface->getName().id();
    if (cached(id)) {
        Logger::instance()->error("kestrel", "texture man add exist texture: %s", surface->getName().c_str());
        return;
    }
    textures_[id] = surface;
}

void TextureMan::loadTextureAsync(const HashString& name) {
    if (cached(name.id())) return;
    ITextureSurface* surface = new TextureSurface(name.str());
    textures_[name.id()] = surface;
    inFlight_.insert(surface);
    pendingLock_.lock();
    pending_.push_back(surface);
    pendingCount_.fetch_add(1, std::memory_order_release);
    pendingLock_.unlock();
    wakeWorker();
    startWorkQueue(1);
    if (mListener) mListener->onTextureStarted(surface->getName());
}

void TextureMan::startWorkQueue(int count) {
    if (isRunning()) return;
    if (workers_.empty()) {
        workerMan_ = Kestrel::taskMan();
        if (!workerMan_) {
            if (!ownTaskMan_) ownTaskMan_ = new TaskMan();
            workerMan_ = ownTaskMan_.get();
        }
        // Set before the thread starts, or it could leave its loop at once.
        running_.store(true, std::memory_order_release);
        for (int i = 0; i < count; ++i) {
            ref_ptr<Task> worker(new TextureManWorkQueue(this));
            if (workerMan_->addTask(worker.get())) workers_.push_back(worker);
        }
        if (TimeSystem* timeSystem = Kestrel::timeSystem()) timeSystem->addTimer(this, kUploadPeriodMs, true);
    }
    running_.store(true, std::memory_order_release);
}

void TextureMan::stopWorkQueue() {
    running_.store(false, std::memory_order_release);
    wakeWorker();
    if (workers_.empty()) return;
    for (ref_ptr<Task>& worker : workers_) workerMan_->removeTask(worker.get());
    workers_.clear();
}

void TextureMan::waitForWork() {
    std::unique_lock<std::mutex> lock(wakeLock_);
    wake_.wait_for(lock, std::chrono::milliseconds(kUploadPeriodMs), [this] {
        return pendingCount_.load(std::memory_order_acquire) != 0 || !isRunning();
    });
}

void TextureMan::wakeWorker() {
    // Taken and let go: a worker between its check and its wait holds the lock, so the
    // change it missed is followed by this notification, not lost before its wait.
    { std::lock_guard<std::mutex> lock(wakeLock_); }
    wake_.notify_all();
}

ITextureSurface* TextureMan::popPending() {
    if (pendingCount_.load(std::memory_order_acquire) == 0) return nullptr;
    pendingLock_.lock();
    ITextureSurface* surface = pending_.front();
    pending_.pop_front();
    pendingCount_.fetch_sub(1, std::memory_order_release);
    pendingLock_.unlock();
    return surface;
}

void TextureMan::pushLoaded(ITextureSurface* surface) {
    if (!surface) return;
    loadedLock_.lock();
    loaded_.push_back(surface);
    loadedCount_.fetch_add(1, std::memory_order_release);
    loadedLock_.unlock();
}

bool TextureMan::onTimer(uint64_t) {
    if (loadedCount_.load(std::memory_order_acquire) != 0) {
        loadedLock_.lock();
        while (!loaded_.empty()) {
            ITextureSurface* surface = loaded_.front();
            loaded_.pop_front();
            loadedCount_.fetch_sub(1, std::memory_order_release);
            inFlight_.erase(surface);
            if (surface && surface->upload() && mListener) mListener->onTextureLoaded(surface->getName());
        }
        loadedLock_.unlock();
    }
    // A texture a worker has taken off the pending queue but not yet handed back is in
    // neither count: only the set of those not yet uploaded tells that none is left.
    if (inFlight_.empty() && pendingCount_.load(std::memory_order_acquire) == 0 &&
        loadedCount_.load(std::memory_order_acquire) == 0 && mListener) {
        mListener->onAllTexturesLoaded();
    }
    return true;
}

void TextureMan::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        ITextureSurface* surface = it->second.get();
        const bool drop = !surface || (surface->getRefCount() == 1 && !inFlight_.count(surface));
        if (drop) {
            if (surface) surface->unload();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureMan::clear() {
    stopWorkQueue();
    pendingLock_.lock();
    pending_.clear();
    pendingCount_.store(0, std::memory_order_release);
    pendingLock_.unlock();
    loadedLock_.lock();
    loaded_.clear();
    loadedCount_.store(0, std::memory_order_release);
    loadedLock_.unlock();
    inFlight_.clear();
    textures_.clear();
}

}  // namespace kestrel
