#pragma once

#include <AL/al.h>

#include <string>

#include "wren/audio/linux/WAAudioProtocols.h"
#include "wren/base/Ref.h"

namespace wren::audio {

class WAAudioManager;
class WASoundEngine;
class WABufferManager;
class WASoundSource;

// The platform half of the engine's audio: it owns nothing of its own but reaches
// the shared audio manager (session and music), its sound engine (effects) and a
// buffer manager (effect files to buffer ids). The first call of sharedEngine brings
// the whole audio stack up. Main thread only, apart from sharedEngine.
class SimpleAudioEngine : public Ref, public WAAudioInterruptProtocol {
public:
    static SimpleAudioEngine* sharedEngine();
    // Releases the engine and ends the audio manager; nothing in the game calls it.
    static void end();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

    ALuint playEffect(const std::string& path, bool loop);
    // The sound id: a source name, kWAPlaySkipped when the file cannot be loaded, or
    // kWASourceNone when no source is free.
    ALuint playEffect(const std::string& path, bool loop, float pitch, float pan, float gain);
    void stopEffect(ALuint soundId);
    void pauseEffect(ALuint soundId);
    void resumeEffect(ALuint soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    // A source held for the caller with the file's buffer attached; null when the
    // file cannot be loaded or no source is free.
    WASoundSource* soundSourceForFile(const std::string& path);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    WAAudioManager* audioManager() const;
    WASoundEngine* soundEngine() const;
    WABufferManager* bufferManager() const;

private:
    SimpleAudioEngine();
    ~SimpleAudioEngine() override;

    bool mute_ = false;
    bool enabled_ = true;
};

}  // namespace wren::audio
