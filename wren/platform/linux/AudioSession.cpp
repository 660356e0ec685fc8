/*
 * Models the audio session as plain fields behind one mutex: category, route, delegate and whether
 * other audio plays are simply what was last stored. Two settings act on later calls: the failure
 * count makes activation fail, and the sleep function replaces the real wait between retries. An
 * interruption is told to the delegate first and then posted on the notice board, where the music
 * output observes it.
 */
#include "wren/platform/linux/AudioSession.h"

#include <chrono>
#include <thread>

#include "wren/platform/linux/NoticeBoard.h"

namespace wren::platform {

AudioSession* AudioSession::sharedInstance() {
    // Not deleted at exit, so the session can still be used while other statics are being
    // destroyed.
    static AudioSession* session = new AudioSession();
    return session;
}

void AudioSession::setCategory(Category category) {
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = category;
}

AudioSession::Category AudioSession::category() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return category_;
}

bool AudioSession::setActive(bool active) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A count of 2 refuses two activations and lets the third through; a negative count is not
    // counted down and refuses each one until it is changed. Deactivation is not affected.
    if (active && activationFailures_ != 0) {
        if (activationFailures_ > 0) --activationFailures_;
        return false;
    }
    active_ = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

void AudioSession::setOtherAudioPlaying(bool playing) {
    std::lock_guard<std::mutex> lock(mutex_);
    otherAudioPlaying_ = playing;
}

bool AudioSession::isOtherAudioPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return otherAudioPlaying_;
}

void AudioSession::setActivationFailures(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    activationFailures_ = count;
}

void AudioSession::setAudioRoute(const std::string& route) {
    std::lock_guard<std::mutex> lock(mutex_);
    route_ = route;
}

std::string AudioSession::audioRoute() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return route_;
}

void AudioSession::setRetrySleep(std::function<void(double)> sleep) {
    std::lock_guard<std::mutex> lock(mutex_);
    sleep_ = std::move(sleep);
}

void AudioSession::sleepBeforeRetry(double seconds) {
    // Copied out so that the mutex is free during the wait and the function may call the session
    // itself.
    std::function<void(double)> sleep;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sleep = sleep_;
    }
    if (sleep) {
        sleep(seconds);
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

void AudioSession::setDelegate(Delegate* delegate) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = delegate;
}

AudioSession::Delegate* AudioSession::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delegate_;
}

void AudioSession::beginInterruption() {
    // delegate() has released the mutex by now, so the delegate may call the session's methods.
    if (Delegate* d = delegate()) d->beginInterruption();
    NoticeBoard::getInstance()->post(kInterruptionBeganNotice);
}

void AudioSession::endInterruption() {
    if (Delegate* d = delegate()) d->endInterruption();
    NoticeBoard::getInstance()->post(kInterruptionEndedNotice);
}

void AudioSession::reset() {
    // Written directly, as the setters would lock the same mutex a second time.
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = Category::SoloAmbient;
    active_ = false;
    otherAudioPlaying_ = false;
    activationFailures_ = 0;
    route_ = "Speaker";
    sleep_ = nullptr;
    delegate_ = nullptr;
}

}  // namespace wren::platform
