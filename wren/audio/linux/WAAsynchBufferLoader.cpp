/*
 * Runs the loads one after another, publishing progress through the sound engine, then queues the
 * completion notice for the main thread.
 */
#include "wren/audio/linux/WAAsynchBufferLoader.h"

#include "wren/base/Scheduler.h"
#include "wren/platform/linux/NoticeBoard.h"

namespace wren::audio {

WAAsynchBufferLoader::WAAsynchBufferLoader(std::vector<WABufferLoadRequest> requests, WASoundEngine* engine,
                                           Scheduler* scheduler)
    : loadRequests_(std::move(requests)), soundEngine_(engine), scheduler_(scheduler) {}

void WAAsynchBufferLoader::main() {
    soundEngine_->setAsynchLoadProgress(0.0f);
    // Four requests give steps of 0.25; an empty list avoids dividing by zero.
    const float step = loadRequests_.empty() ? 0.0f : 1.0f / static_cast<float>(loadRequests_.size());
    for (const WABufferLoadRequest& request : loadRequests_) {
        soundEngine_->loadBuffer(request.soundId, request.filePath);
        soundEngine_->setAsynchLoadProgress(soundEngine_->asynchLoadProgress() + step);
    }
    // Summed float steps may miss 1 slightly.
    soundEngine_->setAsynchLoadProgress(1.0f);
    // A local copy keeps the lambda independent of the loader's lifetime.
    Scheduler* scheduler = scheduler_;
    scheduler->performFunctionInMainThread([scheduler] {
        platform::NoticeBoard::getInstance()->post(kWANAsynchLoadComplete);
        scheduler->release();
    });
}

}  // namespace wren::audio
