/*
 * Supplies the SoundOutput that plays through the audio engine. Each call is passed straight on to
 * the engine's facade, and no state is kept here, so volumes, handles and playing music are the
 * engine's own.
 */
#include "src/world/sound/SoundOutput.h"

#include "wren/audio/SimpleAudioEngine.h"

namespace {

class EngineSoundOutput : public SoundOutput {
public:
    void playBackgroundMusic(const char* file, bool loop) override { audio()->playBackgroundMusic(file, loop); }
    void stopBackgroundMusic(bool releaseData) override { audio()->stopBackgroundMusic(releaseData); }
    void pauseBackgroundMusic() override { audio()->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() override { audio()->resumeBackgroundMusic(); }
    bool isBackgroundMusicPlaying() override { return audio()->isBackgroundMusicPlaying(); }
    float getBackgroundMusicVolume() override { return audio()->getBackgroundMusicVolume(); }
    void setBackgroundMusicVolume(float volume) override { audio()->setBackgroundMusicVolume(volume); }
    float getEffectsVolume() override { return audio()->getEffectsVolume(); }
    void setEffectsVolume(float volume) override { audio()->setEffectsVolume(volume); }
    // The handle is returned unchanged, as stopEffect hands it back to the same engine.
    uint32_t playEffect(const char* file, bool loop) override { return audio()->playEffect(file, loop, 1.0f, 0.0f, 1.0f); }
    void stopEffect(uint32_t handle) override { audio()->stopEffect(handle); }
    void resumeAllEffects() override { audio()->resumeAllEffects(); }
    void stopAllEffects() override { audio()->stopAllEffects(); }

private:
    // Asked each time: the engine's facade may have been ended and made again.
    static WrenAudio::SimpleAudioEngine* audio() { return WrenAudio::SimpleAudioEngine::getInstance(); }
};

}  // namespace

// Made on the first call and kept until the process exits; callers share this one object and must
// not delete it.
SoundOutput* SoundOutput::engine() {
    static EngineSoundOutput output;
    return &output;
}
