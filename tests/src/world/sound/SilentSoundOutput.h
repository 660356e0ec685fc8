#pragma once

#include <cstdint>

#include "src/world/sound/SoundOutput.h"

// A sound output that plays nothing: it counts the sounds it is asked to play and keeps
// the file of the last (valid during that call only). Music never plays.
class SilentSoundOutput : public SoundOutput {
public:
    void playBackgroundMusic(const char* file, bool) override { note(file); }
    void stopBackgroundMusic(bool) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() override { return false; }
    float getBackgroundMusicVolume() override { return 1.0f; }
    void setBackgroundMusicVolume(float) override {}
    float getEffectsVolume() override { return 1.0f; }
    void setEffectsVolume(float) override {}
    uint32_t playEffect(const char* file, bool) override {
        note(file);
        return played;
    }
    void stopEffect(uint32_t) override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}

    uint32_t played = 0;
    const char* lastFile = nullptr;

private:
    void note(const char* file) {
        ++played;
        lastFile = file;
    }
};
