#pragma once

// The player's two sound switches, standing in for the sound table until it
// arrives: music and effects, both on at start.
class SoundController {
public:
    static SoundController* instance();

    void setPlayMusic(bool on) { playMusic_ = on; }
    void setPlayAudio(bool on) { playAudio_ = on; }
    bool isPlayMusic() const { return playMusic_; }
    bool isPlayAudio() const { return playAudio_; }

private:
    SoundController() = default;

    bool playMusic_ = true;
    bool playAudio_ = true;
};
