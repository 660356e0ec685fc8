#pragma once

#include <vector>

#include "wren/audio/linux/WASoundEngine.h"

namespace wren {
class Scheduler;
}

namespace wren::audio {

// Loads a list of files into the buffer ids the caller chose, on a thread of its
// own (the buffer manager is not involved), moving the engine's progress from 0 to
// 1; "kWAN_AsynchLoadComplete" follows on the main thread.
class WAAsynchBufferLoader {
public:
    // `scheduler` carries the notice to the main thread; the loader takes over one
    // reference to it, given back there.
    WAAsynchBufferLoader(std::vector<WABufferLoadRequest> requests, WASoundEngine* engine, Scheduler* scheduler);

    // The thread's body.
    void main();

private:
    std::vector<WABufferLoadRequest> loadRequests_;
    WASoundEngine* soundEngine_;
    Scheduler* scheduler_;
};

}  // namespace wren::audio
