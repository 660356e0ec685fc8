#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wren/audio/linux/WAAudioProtocols.h"
#include "wren/audio/linux/WALongAudioSource.h"
#include "wren/base/Ref.h"
#include "wren/platform/linux/AudioSession.h"

namespace wren::audio {

class WASoundEngine;

enum WAAudioManagerMode : int {
    kAMModeEffectsOnly = 0,
    kAMModeEffectsPlusMusic = 1,
    // The default: music only when no other program is playing.
    kAMModeMusicIfNoOtherAudio = 2,
    kAMModeMediaPlayback = 3,
    kAMModePlayAndRecord = 4,
};

enum WAAudioManagerResignBehavior : int { kAMResignNothing = 0, kAMResignStopAndResume = 1, kAMResignStop = 2 };

enum WAAudioManagerState : int { kAMStateNone = 0, kAMStateStarting = 1, kAMStateReady = 2 };

// The owner of the audio stack, one per process: it picks the audio session's
// category from an operating mode, makes the sound-effect engine, owns two music
// channels (0 is the background music), and keeps the audio going across session
// interruptions by dropping and restoring the OpenAL context. Main thread only,
// except for its creation.
class WAAudioManager : public Ref,
                       public WAAudioInterruptProtocol,
                       public WALongAudioSourceDelegate,
                       public platform::AudioSession::Delegate {
public:
    static constexpr int kChannelCount = 2;
    // How often, and how far apart, a session that will not come back is asked again.
    static constexpr int kActivationRetries = 10;
    static constexpr double kActivationRetrySeconds = 0.5;

    // Made on first use, in the configured mode (2 when none was configured).
    static WAAudioManager* sharedManager();
    // The shared manager when one exists; never makes one.
    static WAAudioManager* existingManager();
    static void configure(int mode);
    // Makes the shared manager on a thread of its own; only from state kAMStateNone.
    static void initAsynchronously(int mode);
    static int sharedManagerState();
    // Releases the shared manager; the next sharedManager makes a new one.
    static void end();

    void setMode(int mode);
    int mode() const { return mode_; }
    platform::AudioSession::Category audioSessionCategory() const { return audioSessionCategory_; }
    void audioSessionSetCategory(platform::AudioSession::Category category);
    bool audioSessionSetActive(bool active);
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;

    // Background music, all on channel 0.
    void preloadBackgroundMusic(const std::string& path);
    // Loads (the loaded file goes back to its start) and plays when music may play.
    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }
    WALongAudioSource* backgroundMusic() const { return backgroundMusic_; }
    // Called when channel 0 plays out.
    void setBackgroundMusicCompletionListener(std::function<void()> listener);

    WALongAudioSource* audioSourceForChannel(int index) const;
    // Loads `path` on the channel and returns the channel; null for a bad index.
    WALongAudioSource* audioSourceLoad(const std::string& path, int channel);
    WASoundEngine* soundEngine() const { return soundEngine_; }

    bool mute() const override { return mute_; }
    // Reaches the sound engine and every channel.
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // Application events; handled only after setResignBehavior(..., true).
    void setResignBehavior(int behavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // Interruptions.
    void beginInterruption() override;
    void endInterruption() override;
    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();
    bool isInterrupted() const { return interrupted_; }

    void cdAudioSourceDidFinishPlaying(WALongAudioSource* source) override;

private:
    explicit WAAudioManager(int mode);
    ~WAAudioManager() override;

    WASoundEngine* soundEngine_ = nullptr;
    WALongAudioSource* backgroundMusic_ = nullptr;
    std::vector<WALongAudioSource*> audioSourceChannels_;
    platform::AudioSession::Category audioSessionCategory_ = platform::AudioSession::Category::SoloAmbient;
    int mode_ = kAMModeMusicIfNoOtherAudio;
    std::function<void()> backgroundMusicCompletionListener_;
    bool willPlayBackgroundMusic_ = false;
    bool mute_ = false;
    bool resigned_ = false;
    bool interrupted_ = false;
    bool audioSessionActive_ = false;
    bool enabled_ = true;
    bool isObservingAppEvents_ = false;
    int resignBehavior_ = kAMResignNothing;
};

}  // namespace wren::audio
