#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "wren/base/Ref.h"

namespace wren::audio {

class WASoundEngine;

// Effect files by path, each loaded once into a buffer id of the sound engine; ids of
// released or failed files are reused, the most recently freed first. Main thread only.
class WABufferManager : public Ref {
public:
    // The engine is not retained: it outlives the manager.
    explicit WABufferManager(WASoundEngine* engine);

    // The buffer id of `path` (exactly as given); with `create`, a file not loaded yet
    // is loaded. kWABufferNone when it is not loaded and cannot be.
    int bufferForFile(const std::string& path, bool create);
    // Unloads the file's buffer and frees its id; nothing for a file not loaded.
    void releaseBufferForFile(const std::string& path);

private:
    std::unordered_map<std::string, int> loadedBuffers_;
    std::vector<int> freedBuffers_;
    WASoundEngine* soundEngine_;
    int nextBufferId_ = 0;
};

}  // namespace wren::audio
