// The facade's operations, forwarded to the platform audio engine.
#include "wren/audio/SimpleAudioEngine.h"

#include <string>

#include "wren/audio/linux/SimpleAudioEngine.h"
#include "wren/platform/FileUtils.h"

namespace WrenAudio {

namespace {

// Asked for anew on each call instead of being cached, so the facade holds no pointer that could
// outlive the platform engine. The first call builds the audio stack.
wren::audio::SimpleAudioEngine* platformEngine() { return wren::audio::SimpleAudioEngine::sharedEngine(); }

// A null path becomes an empty name before it reaches the file utilities. Preload, play and unload
// all resolve through here, so the same name leads to the same file as long as the search result
// does not change.
std::string fullPath(const char* path) {
    return wren::FileUtils::getInstance()->fullPathForFilename(path ? path : "");
}

// -0.2 becomes 0, 1.5 becomes 1 and 0.4 passes unchanged.
float clampVolume(float volume) {
    if (volume <= 0.0f) return 0.0f;
    if (volume >= 1.0f) return 1.0f;
    return volume;
}

}  // namespace

// The local static makes creation happen once even with concurrent first calls. Being on the heap,
// the object has no destructor run at exit. Creating it does not start the audio stack.
SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    static SimpleAudioEngine* instance = new SimpleAudioEngine();
    return instance;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* path) {
    platformEngine()->preloadBackgroundMusic(fullPath(path));
}

void SimpleAudioEngine::playBackgroundMusic(const char* path, bool loop) {
    platformEngine()->playBackgroundMusic(fullPath(path), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool) { platformEngine()->stopBackgroundMusic(); }
void SimpleAudioEngine::pauseBackgroundMusic() { platformEngine()->pauseBackgroundMusic(); }
void SimpleAudioEngine::resumeBackgroundMusic() { platformEngine()->resumeBackgroundMusic(); }
void SimpleAudioEngine::rewindBackgroundMusic() { platformEngine()->rewindBackgroundMusic(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() { return platformEngine()->willPlayBackgroundMusic(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() { return platformEngine()->isBackgroundMusicPlaying(); }
float SimpleAudioEngine::getBackgroundMusicVolume() { return platformEngine()->backgroundMusicVolume(); }

// The limit is applied here because the platform engine hands the number straight to the music
// track.
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    platformEngine()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() { return platformEngine()->effectsVolume(); }

void SimpleAudioEngine::setEffectsVolume(float volume) { platformEngine()->setEffectsVolume(clampVolume(volume)); }

// The id goes back unchanged, failure values included, and is what the pause, resume and stop
// calls expect.
uint32_t SimpleAudioEngine::playEffect(const char* path, bool loop, float pitch, float pan, float gain) {
    return platformEngine()->playEffect(fullPath(path), loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(uint32_t soundId) { platformEngine()->pauseEffect(soundId); }
void SimpleAudioEngine::pauseAllEffects() { platformEngine()->pauseAllEffects(); }
void SimpleAudioEngine::resumeEffect(uint32_t soundId) { platformEngine()->resumeEffect(soundId); }
void SimpleAudioEngine::resumeAllEffects() { platformEngine()->resumeAllEffects(); }
void SimpleAudioEngine::stopEffect(uint32_t soundId) { platformEngine()->stopEffect(soundId); }
void SimpleAudioEngine::stopAllEffects() { platformEngine()->stopAllEffects(); }
void SimpleAudioEngine::preloadEffect(const char* path) { platformEngine()->preloadEffect(fullPath(path)); }
// Takes the name given to playEffect or preloadEffect, not a sound id.
void SimpleAudioEngine::unloadEffect(const char* path) { platformEngine()->unloadEffect(fullPath(path)); }

}  // namespace WrenAudio
