#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace wren::platform {

// The stand-in for the phone's audio session: which kind of audio the program makes
// (its category), whether it is active, whether another program is playing, the
// output route, and the interruptions (a call, an alarm) that take the audio away
// and give it back. On this machine nothing outside the program changes these;
// the settings are made by the program's options and by tests.
class AudioSession {
public:
    enum class Category {
        // Mixes with other programs' audio, silenced by the ring switch.
        Ambient,
        // Silences other programs' audio.
        SoloAmbient,
        Playback,
        PlayAndRecord,
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void beginInterruption() = 0;
        virtual void endInterruption() = 0;
    };

    // Posted on the notice board after the delegate heard of an interruption; the
    // music players observe them.
    static constexpr const char* kInterruptionBeganNotice = "AudioSessionInterruptionBegan";
    static constexpr const char* kInterruptionEndedNotice = "AudioSessionInterruptionEnded";

    static AudioSession* sharedInstance();

    void setCategory(Category category);
    Category category() const;

    // False (and no change) while activations are made to fail.
    bool setActive(bool active);
    bool isActive() const;

    void setOtherAudioPlaying(bool playing);
    bool isOtherAudioPlaying() const;
    // The next `count` activations fail; a negative count makes every one fail.
    void setActivationFailures(int count);
    // The output route's name; empty means no route (the device counts as muted).
    void setAudioRoute(const std::string& route);
    std::string audioRoute() const;

    // How a caller waits before retrying an activation; tests replace the real sleep.
    void setRetrySleep(std::function<void(double seconds)> sleep);
    void sleepBeforeRetry(double seconds);

    void setDelegate(Delegate* delegate);
    Delegate* delegate() const;

    // What the platform reports: the delegate hears first, then the notice board.
    void beginInterruption();
    void endInterruption();

    // Every setting back to how the process starts (tests).
    void reset();

private:
    AudioSession() = default;

    mutable std::mutex mutex_;
    Category category_ = Category::SoloAmbient;
    bool active_ = false;
    bool otherAudioPlaying_ = false;
    int activationFailures_ = 0;
    std::string route_ = "Speaker";
    std::function<void(double)> sleep_;
    Delegate* delegate_ = nullptr;
};

}  // namespace wren::platform
