#pragma once

#include <cstdint>

namespace WrenAudio {

// All the game's sound: one background-music track (looping or once) and short
// effects with pitch, pan and gain, through one process-wide object. Paths are
// resolved by the file utilities (the writable folder first, then the bundle).
// Volumes are 0..1. A sound id is what playEffect returned; 0x0FEEDBAB (the file
// could not be loaded) and 0x0FEEDFAC (no source) address nothing when handed back.
// Main thread only.
class SimpleAudioEngine {
public:
    // Made on first use, never destroyed; the first call of any operation brings the
    // audio stack up.
    static SimpleAudioEngine* getInstance();

    virtual ~SimpleAudioEngine();

    virtual void preloadBackgroundMusic(const char* path);
    virtual void playBackgroundMusic(const char* path, bool loop = false);
    // The flag is accepted and not used.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    // False while the operating mode keeps music silent (another program playing).
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);
    virtual uint32_t playEffect(const char* path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                float gain = 1.0f);
    virtual void pauseEffect(uint32_t soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(uint32_t soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(uint32_t soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* path);
    virtual void unloadEffect(const char* path);

protected:
    SimpleAudioEngine() = default;
};

}  // namespace WrenAudio
