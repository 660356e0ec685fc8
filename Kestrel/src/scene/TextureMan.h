#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/os/TaskMan.h"
#include "Kestrel/src/scene/ITextureSurface.h"

namespace kestrel {

class TextureMan;

// The texture worker: decodes queued surfaces off the main thread.
class TextureManWorkQueue : public Task {
public:
    static constexpr const char* kName = "TextureManWorkQueue";

    explicit TextureManWorkQueue(TextureMan* man) : Task(HashString(kName)), man_(man) {}
    void run() override;
    void prepare() override {}
    void finished() override {}
    void onStop() override {}

private:
    TextureMan* man_;
};

// The layer's texture cache, by the id of each file name. Textures load at once on
// the calling thread (`getTexture`) or in the background (`loadTextureAsync`: the
// worker reads and decodes, the main thread uploads on a 40 ms timer).
class TextureMan : public ITimerCallBack {
public:
    // Told of background loads. Repeated `onAllTexturesLoaded` calls are normal: it
    // comes on every tick while nothing is left to do.
    class Listener {
    public:
        virtual void onTextureStarted(const HashString& name) = 0;
        virtual void onTextureLoaded(const HashString& name) = 0;
        virtual void onAllTexturesLoaded() = 0;

    protected:
        ~Listener() = default;
    };

    static constexpr uint64_t kUploadPeriodMs = 40;

    static TextureMan* instance();

    // The cached surface, or one loaded now (and cached even when the file could not
    // be read: it then has no GL texture). Never null.
    ITextureSurface* getTexture(const char* name);
    ITextureSurface* getTexture(const HashString& name);
    // Nothing happens for a name already cached.
    void loadTextureAsync(const HashString& name);
    // A surface under an id already cached is refused (logged).
    void addTexture(ITextureSurface* surface);
    // Drops what only the cache holds: uploaded textures (deleting them) and
    // surfaces whose file could not be read, so that a newer copy loads next time.
    // Surfaces still being loaded stay.
    void removeUnusedTextures();
    // Stops the worker (waiting for it) and releases every surface.
    void clear();

    void startWorkQueue(int count);
    // The worker finishes what is queued, then leaves; this waits for it, so nothing
    // it decodes outlives the call. A later background load starts a new worker.
    void stopWorkQueue();
    bool onTimer(uint64_t ms) override;

    // The worker's side of the two queues.
    ITextureSurface* popPending();
    void pushLoaded(ITextureSurface* surface);
    // The idle worker's nap: until a surface is queued or the worker is stopped, and
    // never longer than an upload period.
    void waitForWork();
    bool isRunning() const { return running_.load(std::memory_order_acquire); }

    size_t cachedCount() const { return textures_.size(); }
    bool isCached(const HashString& name) const { return textures_.count(name.id()) != 0; }
    size_t workerCount() const { return workers_.size(); }
    // Surfaces waiting for the worker, and decoded ones waiting for their upload.
    size_t pendingCount() const { return pendingCount_.load(std::memory_order_acquire); }
    size_t decodedCount() const { return loadedCount_.load(std::memory_order_acquire); }

    Listener* mListener = nullptr;

private:
    TextureMan();
    ~TextureMan() = default;
    ITextureSurface* cached(uint32_t id) const;
    void wakeWorker();

    std::map<uint32_t, ref_ptr<ITextureSurface>> textures_;
    std::deque<ITextureSurface*> pending_;
    std::deque<ITextureSurface*> loaded_;
    // Sizes readable without the locks: each queue has one consumer, who only uses
    // them to decide whether to lock.
    std::atomic<size_t> pendingCount_{0};
    std::atomic<size_t> loadedCount_{0};
    Mutex pendingLock_;
    Mutex loadedLock_;
    std::atomic<bool> running_{false};
    // Wakes the idle worker when there is work or a stop.
    std::mutex wakeLock_;
    std::condition_variable wake_;
    std::vector<ref_ptr<Task>> workers_;
    // Where the workers run: the facade's task manager, or one of our own without
    // a facade. Main thread only, as is everything below.
    TaskMan* workerMan_ = nullptr;
    ref_ptr<TaskMan> ownTaskMan_;
    // Queued, decoding or waiting for the upload: not to be dropped as unused.
    std::unordered_set<ITextureSurface*> inFlight_;
};

}  // namespace kestrel
