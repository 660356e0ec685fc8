/*
 * Creates and tears down the process's audio stack and steers it through session changes. The
 * static functions guard one shared manager with a lock. The constructor opens the engine first,
 * then the music output on the engine's device, then the channels, and the destructor undoes this
 * in reverse. A mode decides both the session category and whether background music may start.
 * Resigning and interruption each set a flag that the matching return path checks and clears, so a
 * return without a prior departure does nothing.
 */
#include "wren/audio/linux/WAAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "wren/audio/linux/WASoundEngine.h"
#include "wren/platform/linux/AudioPlayer.h"
#include "wren/platform/linux/EventPump.h"
#include "wren/platform/linux/NoticeBoard.h"

namespace wren::audio {

using platform::AudioSession;
using platform::NoticeBoard;

namespace {

// Recursive because initAsynchronously calls configure with the lock held, and because
// sharedManager posts its notice under it: an observer may call sharedManager again on the same
// thread.
std::recursive_mutex g_classLock;
WAAudioManager* g_sharedManager = nullptr;
bool g_configured = false;
int g_configuredMode = kAMModeMusicIfNoOtherAudio;
// Atomic so that sharedManagerState can be polled without g_classLock, which stays held for the
// whole construction.
std::atomic<int> g_state{kAMStateNone};
// The asynchronous initialiser's thread, joined by end.
std::thread* g_initialiser = nullptr;

}  // namespace

WAAudioManager* WAAudioManager::sharedManager() {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    // Creation runs under the lock, so a caller that arrives while the initialiser thread is
    // building waits here and then gets that same manager.
    if (!g_sharedManager) {
        const int mode = g_configured ? g_configuredMode : kAMModeMusicIfNoOtherAudio;
        g_sharedManager = new WAAudioManager(mode);
        // The state changes before the notice goes out, so observers already read kAMStateReady.
        g_state.store(kAMStateReady);
        NoticeBoard::getInstance()->post(kWANAudioManagerInitialised);
    }
    return g_sharedManager;
}

WAAudioManager* WAAudioManager::existingManager() {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    return g_sharedManager;
}

void WAAudioManager::configure(int mode) {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    g_configuredMode = mode;
    g_configured = true;
}

void WAAudioManager::initAsynchronously(int mode) {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    // A manager that exists or is being made leaves everything as it is, including the configured
    // mode.
    if (g_state.load() != kAMStateNone) return;
    g_state.store(kAMStateStarting);
    configure(mode);
    // Only one start ever leaves state kAMStateNone, so there is no earlier thread.
    g_initialiser = new std::thread([] { sharedManager(); });
}

int WAAudioManager::sharedManagerState() { return g_state.load(); }

// Ends in two steps: first it waits for a running initialiser, then it detaches and releases the
// manager. The configured mode survives, so the next sharedManager uses it again.
void WAAudioManager::end() {
    std::thread* initialiser = nullptr;
    {
        // The lock covers only taking the thread pointer. Joining with it held would deadlock,
        // since the initialiser needs the same lock inside sharedManager.
        std::lock_guard<std::recursive_mutex> lock(g_classLock);
        initialiser = g_initialiser;
        g_initialiser = nullptr;
    }
    if (initialiser) {
        initialiser->join();
        delete initialiser;
    }
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    WAAudioManager* manager = g_sharedManager;
    // Cleared before the release, so code run by the destructor that asks existingManager gets
    // null, not a half-destroyed object.
    g_sharedManager = nullptr;
    // With the manager gone a later start, synchronous or not, builds a new one.
    g_state.store(kAMStateNone);
    if (manager) manager->release();
}

// Runs with g_classLock held by sharedManager, possibly on the initialiser thread.
WAAudioManager::WAAudioManager(int mode) {
    if (g_sharedManager) log("Attempted to allocate a second instance of a singleton.");
    AudioSession::sharedInstance()->setDelegate(this);
    mode_ = mode;
    setMode(mode);
    // The manager may be made on its own thread (initAsynchronously), which must not
    // touch the main thread's autorelease pool.
    soundEngine_ = WASoundEngine::createOwned();
    platform::MusicOutput::open(soundEngine_->openALDevice());
    for (int i = 0; i < kChannelCount; ++i) {
        auto* channel = new WALongAudioSource();
        // Only channel 0 is marked as background music.
        channel->setBackgroundMusic(i == 0);
        audioSourceChannels_.push_back(channel);
    }
    backgroundMusic_ = audioSourceChannels_[0];
    backgroundMusic_->setDelegate(this);
    // The handler captures this, so the destructor has to remove the observer.
    NoticeBoard::getInstance()->observe(kWANBadAlContext, this, [this](void*) { badAlContextHandler(); });
}

WAAudioManager::~WAAudioManager() {
    stopBackgroundMusic();
    NoticeBoard::getInstance()->removeObserver(this);
    audioSessionSetActive(false);
    // Another delegate may have been set since; only our own registration is cleared.
    if (AudioSession::sharedInstance()->delegate() == this) AudioSession::sharedInstance()->setDelegate(nullptr);
    // The channels' players live in the music context on the engine's device, so they
    // and the music output go before the engine closes the device.
    for (WALongAudioSource* channel : audioSourceChannels_) channel->release();
    audioSourceChannels_.clear();
    backgroundMusic_ = nullptr;
    platform::MusicOutput::close();
    safeRelease(soundEngine_);
}

// ---- Session ----

void WAAudioManager::setMode(int mode) {
    mode_ = mode;
    AudioSession::Category category = AudioSession::Category::SoloAmbient;
    switch (mode) {
    case kAMModeEffectsOnly:
        category = AudioSession::Category::Ambient;
        willPlayBackgroundMusic_ = false;
        break;
    case kAMModeEffectsPlusMusic:
        category = AudioSession::Category::SoloAmbient;
        willPlayBackgroundMusic_ = true;
        break;
    case kAMModeMediaPlayback:
        category = AudioSession::Category::Playback;
        willPlayBackgroundMusic_ = true;
        break;
    case kAMModePlayAndRecord:
        category = AudioSession::Category::PlayAndRecord;
        willPlayBackgroundMusic_ = true;
        break;
    // Unknown mode values land here too. The other programs are asked on every call, so setting
    // the same mode again can give a different answer.
    default:
        // Music only when nobody else is playing; then effects mix in ambiently.
        if (isOtherAudioPlaying()) {
            category = AudioSession::Category::Ambient;
            willPlayBackgroundMusic_ = false;
        } else {
            category = AudioSession::Category::SoloAmbient;
            willPlayBackgroundMusic_ = true;
        }
        break;
    }
    audioSessionCategory_ = category;
    audioSessionSetCategory(category);
}

void WAAudioManager::audioSessionSetCategory(AudioSession::Category category) {
    AudioSession::sharedInstance()->setCategory(category);
}

bool WAAudioManager::audioSessionSetActive(bool active) {
    // The flag follows the session only on success; a refused change keeps the previous value.
    if (!AudioSession::sharedInstance()->setActive(active)) return false;
    audioSessionActive_ = active;
    return true;
}

bool WAAudioManager::isOtherAudioPlaying() const { return AudioSession::sharedInstance()->isOtherAudioPlaying(); }

bool WAAudioManager::isDeviceMuted() const { return AudioSession::sharedInstance()->audioRoute().empty(); }

// ---- Background music ----

void WAAudioManager::preloadBackgroundMusic(const std::string& path) { backgroundMusic_->load(path); }

void WAAudioManager::playBackgroundMusic(const std::string& path, bool loop) {
    // The track is loaded and its loop count set even when music may not play now; only the start
    // is withheld.
    backgroundMusic_->load(path);
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    if (willPlayBackgroundMusic_ && !mute_) backgroundMusic_->play();
}

void WAAudioManager::stopBackgroundMusic() {
    if (backgroundMusic_) backgroundMusic_->stop();
}

void WAAudioManager::pauseBackgroundMusic() { backgroundMusic_->pause(); }

void WAAudioManager::resumeBackgroundMusic() {
    // Resumes only music that is paused; stopped music needs playBackgroundMusic.
    if (!willPlayBackgroundMusic_ || mute_ || !backgroundMusic_->paused()) return;
    backgroundMusic_->resume();
}

void WAAudioManager::rewindBackgroundMusic() { backgroundMusic_->rewind(); }

bool WAAudioManager::isBackgroundMusicPlaying() const { return backgroundMusic_->isPlaying(); }

void WAAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener) {
    backgroundMusicCompletionListener_ = std::move(listener);
}

// The constructor sets this delegate on channel 0 alone, so the source needs no check.
void WAAudioManager::cdAudioSourceDidFinishPlaying(WALongAudioSource*) {
    if (backgroundMusicCompletionListener_) backgroundMusicCompletionListener_();
}

WALongAudioSource* WAAudioManager::audioSourceForChannel(int index) const {
    if (index < 0 || index >= static_cast<int>(audioSourceChannels_.size())) return nullptr;
    return audioSourceChannels_[index];
}

WALongAudioSource* WAAudioManager::audioSourceLoad(const std::string& path, int channel) {
    WALongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(path);
    return source;
}

// ---- Switches ----

void WAAudioManager::setMute(bool mute) {
    // A repeated value is not passed on, so a channel whose own switch was changed meanwhile keeps
    // it.
    if (mute == mute_) return;
    mute_ = mute;
    soundEngine_->setMute(mute);
    for (WALongAudioSource* channel : audioSourceChannels_) channel->setMute(mute);
}

void WAAudioManager::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    soundEngine_->setEnabled(enabled);
    for (WALongAudioSource* channel : audioSourceChannels_) channel->setEnabled(enabled);
}

// ---- Application events ----

void WAAudioManager::setResignBehavior(int behavior, bool autoHandle) {
    resignBehavior_ = behavior;
    // The behaviour can change on every call, but the observers are registered once. A later call
    // with autoHandle false does not remove them.
    if (!autoHandle || isObservingAppEvents_) return;
    isObservingAppEvents_ = true;
    NoticeBoard* board = NoticeBoard::getInstance();
    board->observe(platform::kApplicationWillResignActiveNotice, this,
                   [this](void*) { applicationWillResignActive(); });
    board->observe(platform::kApplicationDidBecomeActiveNotice, this,
                   [this](void*) { applicationDidBecomeActive(); });
    board->observe(platform::kApplicationWillTerminateNotice, this, [this](void*) { applicationWillTerminate(); });
}

void WAAudioManager::applicationWillResignActive() {
    resigned_ = true;
    // Goes straight to the session and leaves mode_ and audioSessionCategory_ alone, so
    // setMode(mode_) can restore the category on return.
    audioSessionSetCategory(AudioSession::Category::Ambient);
    if (resignBehavior_ == kAMResignStop) {
        for (WALongAudioSource* channel : audioSourceChannels_) channel->stop();
    } else if (resignBehavior_ == kAMResignStopAndResume) {
        for (WALongAudioSource* channel : audioSourceChannels_) {
            // Playing state and position are read before the stop below. A channel that was silent
            // gets its mark cleared, so it will not start on return.
            const bool playing = channel->isPlaying();
            channel->setSystemPaused(playing);
            if (playing && channel->audioSourcePlayer()) {
                channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
            }
            channel->stop();
        }
    }
}

void WAAudioManager::applicationDidBecomeActive() {
    if (!resigned_) return;
    resigned_ = false;
    // Comes before the test below because, in the default mode, it decides afresh whether music
    // may play. If another program began playing meanwhile, no channel restarts.
    setMode(mode_);
    if (resignBehavior_ != kAMResignStopAndResume || !willPlayBackgroundMusic_) return;
    for (WALongAudioSource* channel : audioSourceChannels_) {
        if (!channel->systemPaused()) continue;
        channel->setSystemPaused(false);
        // A stopped channel ignores resume: it starts again where it was stopped.
        if (channel->audioSourcePlayer()) channel->audioSourcePlayer()->setCurrentTime(channel->systemPauseLocation());
        channel->play();
    }
}

void WAAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

// ---- Interruptions ----

void WAAudioManager::beginInterruption() { audioSessionInterrupted(); }

void WAAudioManager::endInterruption() { audioSessionResumed(); }

void WAAudioManager::audioSessionInterrupted() {
    if (interrupted_) return;
    interrupted_ = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        // Clears any pending error while a context is still current; without one there is nothing
        // to query.
        alGetError();
        alcMakeContextCurrent(nullptr);
    }
}

void WAAudioManager::audioSessionResumed() {
    if (!interrupted_) return;
    interrupted_ = false;
    AudioSession* session = AudioSession::sharedInstance();
    bool active = audioSessionSetActive(true);
    // One attempt was made above, so there are at most 11 in all, with 10 waits of 0.5 seconds, or
    // 5 seconds, between them.
    for (int retry = 0; !active && retry < kActivationRetries; ++retry) {
        session->sleepBeforeRetry(kActivationRetrySeconds);
        active = audioSessionSetActive(true);
    }
    // Without the session the effects stay silent, but the context comes back anyway.
    if (!alcGetCurrentContext() && soundEngine_->openALContext()) {
        alcMakeContextCurrent(soundEngine_->openALContext());
        // Drops any error left on the restored context, so that a later check does not blame it on
        // its own call.
        alGetError();
    }
}

void WAAudioManager::badAlContextHandler() {
    // Lets a failed play bring audio back when the interruption has not been ended. Outside an
    // interruption, or with a context current, the notice is ignored.
    if (interrupted_ && !alcGetCurrentContext()) audioSessionResumed();
}

}  // namespace wren::audio
