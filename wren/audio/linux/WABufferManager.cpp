/*
 * Hands out engine buffer ids by path: a known path returns its id at once, a new one takes a
 * freed id or the next number and is loaded through the engine.
 */
#include "wren/audio/linux/WABufferManager.h"

#include "wren/audio/linux/WAAudioProtocols.h"
#include "wren/audio/linux/WASoundEngine.h"

namespace wren::audio {

WABufferManager::WABufferManager(WASoundEngine* engine) : soundEngine_(engine) { loadedBuffers_.reserve(64); }

int WABufferManager::bufferForFile(const std::string& path, bool create) {
    const auto found = loadedBuffers_.find(path);
    if (found != loadedBuffers_.end()) return found->second;
    if (!create) return kWABufferNone;
    int id = 0;
    if (!freedBuffers_.empty()) {
        id = freedBuffers_.back();
        freedBuffers_.pop_back();
    } else {
        id = nextBufferId_++;
    }
    if (!soundEngine_->loadBuffer(id, path)) {
        freedBuffers_.push_back(id);
        return kWABufferNone;
    }
    // Recorded only after a successful load, so a failed path is tried again next time. If id 2
    // fails, 2 is the next id handed out.
    loadedBuffers_[path] = id;
    return id;
}

void WABufferManager::releaseBufferForFile(const std::string& path) {
    const int id = bufferForFile(path, false);
    if (id == kWABufferNone) return;
    soundEngine_->unloadBuffer(id);
    loadedBuffers_.erase(path);
    freedBuffers_.push_back(id);
}

}  // namespace wren::audio
