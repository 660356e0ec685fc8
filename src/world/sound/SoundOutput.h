#pragma once

#include <cstdint>

// Where the sound table's sounds go: the few audio operations it uses, so that its
// choices can be followed without a sound device. `engine()` forwards to the audio
// engine's facade (WrenAudio::SimpleAudioEngine).
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    virtual void playBackgroundMusic(const char* file, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    virtual float getBackgroundMusicVolume() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getEffectsVolume() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    // Pitch 1, pan 0, gain 1; the engine's handle of the sound.
    virtual uint32_t playEffect(const char* file, bool loop) = 0;
    virtual void stopEffect(uint32_t handle) = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;

    // The audio engine's, for the process.
    static SoundOutput* engine();
};
