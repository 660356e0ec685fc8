#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wren/audio/linux/WAAudioProtocols.h"
#include "wren/base/Ref.h"
#include "wren/platform/linux/AudioPlayer.h"

namespace wren::audio {

class WALongAudioSource;

class WALongAudioSourceDelegate {
public:
    virtual ~WALongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(WALongAudioSource*) {}
    virtual void cdAudioSourceFileDidChange(WALongAudioSource*) {}
};

// One music channel: a whole file played through the platform's audio player, with
// a volume kept across files, a loop count, mute and enable switches. Main thread only.
class WALongAudioSource : public Ref, public WAAudioInterruptProtocol, public platform::AudioPlayer::Delegate {
public:
    WALongAudioSource() = default;
    ~WALongAudioSource() override;

    // Loading the file that is loaded already puts it back to the start, without
    // playing; another file replaces the player. A file the player cannot open leaves
    // the channel loaded without a player: it then stays silent.
    void load(const std::string& path);
    // Nothing while disabled.
    void play();
    void stop();
    void pause();
    // Nothing after stop.
    void resume();
    // Back to the start, and playing when enabled.
    void rewind();
    bool isPlaying() const;
    bool paused() const { return paused_; }

    float volume() const { return volume_; }
    void setVolume(float volume);
    int64_t numberOfLoops() const { return numberOfLoops_; }
    // -1 repeats until stopped, 0 plays once.
    void setNumberOfLoops(int64_t loops);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    // Disabling pauses the channel and puts it back to the start.
    void setEnabled(bool enabled) override;

    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
    WALongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(WALongAudioSourceDelegate* delegate) { delegate_ = delegate; }
    platform::AudioPlayer* audioSourcePlayer() const { return audioSourcePlayer_.get(); }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    // 0 until the first load, then 1.
    int state() const { return state_; }

    // What the application-event handling of the audio manager keeps.
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool paused) { systemPaused_ = paused; }
    double systemPauseLocation() const { return systemPauseLocation_; }
    void setSystemPauseLocation(double seconds) { systemPauseLocation_ = seconds; }

    void audioPlayerDidFinishPlaying(platform::AudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(platform::AudioPlayer* player) override;
    void audioPlayerEndInterruption(platform::AudioPlayer* player) override;

private:
    std::unique_ptr<platform::AudioPlayer> audioSourcePlayer_;
    std::string audioSourceFilePath_;
    int64_t numberOfLoops_ = 0;
    float volume_ = 1.0f;
    WALongAudioSourceDelegate* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool paused_ = false;
    bool stopped_ = false;
    bool systemPaused_ = false;
    double systemPauseLocation_ = 0.0;
    int state_ = 0;
};

}  // namespace wren::audio
