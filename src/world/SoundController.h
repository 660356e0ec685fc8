#pragma once

#include <cstdint>
#include <string>

#include "src/app/StandInCalls.h"

// The player's two sound switches, standing in for the sound table until it
// arrives: music and effects, both on at start; what is asked to play or stop is
// noted (StandInCalls).
class SoundController {
public:
    static SoundController* instance();

    void play(int32_t type, int32_t race, uint32_t id, bool loop) {
        StandInCalls::record("SoundController::play " + std::to_string(type) + " " + std::to_string(race) + " " +
                             std::to_string(id) + " " + (loop ? "loop" : "once"));
    }
    void stopAll() { StandInCalls::record("SoundController::stopAll"); }

    void setPlayMusic(bool on) { playMusic_ = on; }
    void setPlayAudio(bool on) { playAudio_ = on; }
    bool isPlayMusic() const { return playMusic_; }
    bool isPlayAudio() const { return playAudio_; }

private:
    SoundController() = default;

    bool playMusic_ = true;
    bool playAudio_ = true;
};
