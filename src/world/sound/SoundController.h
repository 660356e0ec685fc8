#pragma once

#include <cstdint>
#include <map>
#include <string>

class SoundOutput;

// The game's sounds by meaning: a sound type (what it is for), a race (0 any), a
// sound id (the hash id of a name, or of a record's name) and a language (-1 any),
// read from datafiles/sound.xml when the world loads, played as the background music
// or as effects while the player's switches allow. The scripts' global "sound".
// Main thread only.
class SoundController {
public:
    static constexpr const char* kTableFile = "datafiles/sound.xml";
    // The sound types, by number: the index of the group's "type" name.
    enum Type : int32_t {
        kUser = 0,      // a building the player selects
        kBgm = 1,       // background music
        kFight = 2,     // an attack, by record id
        kDead = 3,      // a death or destruction, by record id
        kTrap = 4,
        kScene = 5,
        kWarOver = 6,
        kFreshman = 7,  // the tutorial
        kBigMap = 8,
        kUntyped = 9,   // a group without a known type
    };
    static constexpr float kLoadedVolume = 0.8f;

    struct SoundId {
        uint32_t id = 0;
        int32_t race = 0;
        int32_t type = kUntyped;
        int32_t language = -1;

        // By type, language, id, then race.
        bool operator<(const SoundId& other) const;
    };
    struct SoundElement {
        SoundId key;
        // The engine's handle of the last play as an effect.
        uint32_t handle = 0;
        bool music = false;
        std::string file;
    };

    static SoundController* instance();

    // Reads the table (a missing file leaves it as it is) and takes the output,
    // setting both volumes to 0.8.
    void load(const char* path);
    // Stops everything and empties the table; the output is let go.
    void clear();

    void play(int32_t type, int32_t race, uint32_t id, bool loop = false);
    // In the application's language.
    void playBySystemLanguage(int32_t type, int32_t race, uint32_t id, bool loop = false);
    void stop(int32_t type, int32_t race, uint32_t id);
    void stopAll();
    // While held nothing starts or stops: a battle fought unseen between two frames
    // leaves the music and the effects as they were.
    void setHeld(bool held) { held_ = held; }
    bool isHeld() const { return held_; }

    // The player's switches: music off pauses the music, on starts the race's "home"
    // music when none plays; sound on resumes the effects, off stops them.
    void setPlayMusic(bool on);
    void setPlayAudio(bool on);
    bool isPlayMusic() const { return musicOn_; }
    bool isPlayAudio() const { return soundOn_; }
    void setMusicVolume(float volume);
    void setSoundVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    float soundVolume() const { return soundVolume_; }

    // Where `load` sends the sounds from then on; null: the audio engine.
    void setOutput(SoundOutput* output) { pendingOutput_ = output; }
    SoundOutput* output() const { return output_; }
    const std::map<SoundId, SoundElement>& sounds() const { return sounds_; }
    // The entry of that key, or of the same key for any race; null for none.
    SoundElement* find(int32_t type, int32_t race, uint32_t id, int32_t language);

private:
    SoundController() = default;

    void playElement(SoundElement& element, bool loop);
    static int32_t appLanguage();

    std::map<SoundId, SoundElement> sounds_;
    SoundOutput* output_ = nullptr;
    SoundOutput* pendingOutput_ = nullptr;
    bool held_ = false;
    bool musicOn_ = true;
    bool soundOn_ = true;
    float musicVolume_ = 1.0f;
    float soundVolume_ = 1.0f;
};
