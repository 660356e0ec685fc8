/*
 * Hands each audio call to one of three helpers: the audio manager for music, mute and enabling,
 * the sound engine for effects, and the buffer manager for turning effect files into buffer ids.
 * The helpers sit in file-level pointers that the constructor fills, so the methods use them
 * without null checks and must not be called after end. Playing an effect takes two steps, from
 * path to buffer id and from id to a source.
 */
#include "wren/audio/linux/SimpleAudioEngine.h"

#include <mutex>

#include "wren/audio/linux/WAAudioManager.h"
#include "wren/audio/linux/WABufferManager.h"
#include "wren/audio/linux/WALongAudioSource.h"
#include "wren/audio/linux/WASoundEngine.h"
#include "wren/audio/linux/WASoundSource.h"

namespace wren::audio {

namespace {

// Guards creation and teardown only; the forwarding methods read the pointers without it.
std::mutex g_engineLock;
SimpleAudioEngine* g_sharedEngine = nullptr;
WAAudioManager* g_audioManager = nullptr;
WASoundEngine* g_soundEngine = nullptr;
WABufferManager* g_bufferManager = nullptr;

}  // namespace

// The constructor runs with the lock held, and std::mutex is not recursive, so nothing it calls
// may come back here.
SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::mutex> lock(g_engineLock);
    if (!g_sharedEngine) g_sharedEngine = new SimpleAudioEngine();
    return g_sharedEngine;
}

void SimpleAudioEngine::end() {
    std::lock_guard<std::mutex> lock(g_engineLock);
    g_audioManager = nullptr;
    // The buffer manager names buffers of the manager's engine: it goes first.
    safeRelease(g_bufferManager);
    WAAudioManager::end();
    SimpleAudioEngine* engine = g_sharedEngine;
    // Cleared before the release, so a later sharedEngine call builds a new engine and refills the
    // pointers.
    g_sharedEngine = nullptr;
    if (engine) engine->release();
}

SimpleAudioEngine::SimpleAudioEngine() {
    // sharedEngine assigns the pointer only after construction, so the normal path does not log.
    if (g_sharedEngine) log("Attempted to allocate a second instance of a singleton.");
    // The order matters: the sound engine comes from the manager, and the buffer manager is built
    // on the sound engine.
    g_audioManager = WAAudioManager::sharedManager();
    g_soundEngine = g_audioManager->soundEngine();
    g_bufferManager = new WABufferManager(g_soundEngine);
}

SimpleAudioEngine::~SimpleAudioEngine() {
    g_audioManager = nullptr;
    g_soundEngine = nullptr;
    safeRelease(g_bufferManager);
}

WAAudioManager* SimpleAudioEngine::audioManager() const { return g_audioManager; }
WASoundEngine* SimpleAudioEngine::soundEngine() const { return g_soundEngine; }
WABufferManager* SimpleAudioEngine::bufferManager() const { return g_bufferManager; }

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& path) { g_audioManager->preloadBackgroundMusic(path); }

// Music loops unless told otherwise here, while the facade's default is to play once.
void SimpleAudioEngine::playBackgroundMusic(const std::string& path) { playBackgroundMusic(path, true); }

void SimpleAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    g_audioManager->playBackgroundMusic(path, loop);
}

void SimpleAudioEngine::stopBackgroundMusic() { g_audioManager->stopBackgroundMusic(); }
void SimpleAudioEngine::pauseBackgroundMusic() { g_audioManager->pauseBackgroundMusic(); }
void SimpleAudioEngine::resumeBackgroundMusic() { g_audioManager->resumeBackgroundMusic(); }
void SimpleAudioEngine::rewindBackgroundMusic() { g_audioManager->rewindBackgroundMusic(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() const { return g_audioManager->isBackgroundMusicPlaying(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() const { return g_audioManager->willPlayBackgroundMusic(); }

float SimpleAudioEngine::backgroundMusicVolume() const { return g_audioManager->backgroundMusic()->volume(); }

// The volume is passed on as given; the facade limits it to 0..1 beforehand.
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    g_audioManager->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine::effectsVolume() const { return g_soundEngine->masterGain(); }

void SimpleAudioEngine::setEffectsVolume(float volume) { g_soundEngine->setMasterGain(volume); }

ALuint SimpleAudioEngine::playEffect(const std::string& path, bool loop) {
    return playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

ALuint SimpleAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    // An unloadable file ends here, before a source is asked for, and the returned id tells that
    // case from having no free source.
    const int id = g_bufferManager->bufferForFile(path, true);
    if (id == kWABufferNone) return kWAPlaySkipped;
    // Every effect shares group 0, which holds all the engine's sources.
    return g_soundEngine->playSound(id, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(ALuint soundId) { g_soundEngine->stopSound(soundId); }
void SimpleAudioEngine::pauseEffect(ALuint soundId) { g_soundEngine->pauseSound(soundId); }
void SimpleAudioEngine::resumeEffect(ALuint soundId) { g_soundEngine->resumeSound(soundId); }
void SimpleAudioEngine::pauseAllEffects() { g_soundEngine->pauseAllSounds(); }
void SimpleAudioEngine::resumeAllEffects() { g_soundEngine->resumeAllSounds(); }
void SimpleAudioEngine::stopAllEffects() { g_soundEngine->stopAllSounds(); }

// The same lookup as playEffect with the id dropped, so the loading cost is paid before the first
// play.
void SimpleAudioEngine::preloadEffect(const std::string& path) { g_bufferManager->bufferForFile(path, true); }

void SimpleAudioEngine::unloadEffect(const std::string& path) { g_bufferManager->releaseBufferForFile(path); }

// Unlike playEffect, this starts nothing and reports both failures as null.
WASoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& path) {
    const int id = g_bufferManager->bufferForFile(path, true);
    if (id == kWABufferNone) return nullptr;
    return g_soundEngine->soundSourceForSound(id, 0);
}

// Only changes are forwarded: mute_ starts false, so setMute(false) on a new engine does not reach
// the manager. setEnabled works likewise from true.
void SimpleAudioEngine::setMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    g_audioManager->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    g_audioManager->setEnabled(enabled);
}

}  // namespace wren::audio
