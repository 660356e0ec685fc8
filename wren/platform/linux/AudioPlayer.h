#pragma once

#include <AL/alc.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wren {
class Scheduler;
}

namespace wren::platform {

class AudioPlayer;

// The music's own OpenAL context on the audio engine's device: its sources lie
// outside the effects' 32 and outside their listener gain. A small thread keeps the
// players' buffer queues filled (tests turn it off and call refill themselves).
// One output at a time; players are made on the open one. Open and close on the
// main thread.
class MusicOutput {
public:
    // Null when no context can be made on `device`. Closes any output open before.
    static MusicOutput* open(ALCdevice* device);
    static void close();
    static MusicOutput* current();

    // Whether outputs opened from now on start their refill thread (default true).
    static void setRefillThreadEnabled(bool enabled);

    ALCcontext* context() const { return context_; }
    // One refill step for every player: finished buffers are refilled and queued
    // again, a source starved of data is restarted, a track that played out is
    // reported to its player's delegate on the main thread.
    void refill();

    struct Stream;

private:
    friend class AudioPlayer;
    MusicOutput() = default;
    ~MusicOutput();

    void add(const std::shared_ptr<Stream>& stream);
    void remove(Stream* stream);
    std::vector<std::shared_ptr<Stream>> streams() const;
    // Runs `function` on the main thread at the next scheduler tick.
    void toMainThread(std::function<void()> function);
    void captureScheduler();
    void interruptionBegan();
    void interruptionEnded();
    void refillLoop();

    ALCcontext* context_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Stream>> streams_;
    Scheduler* scheduler_ = nullptr;
    std::thread thread_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

// The stand-in for the phone's audio player: one sound file, decoded as it plays and
// streamed through queued OpenAL buffers on the music output, with a volume, a loop
// count and a play position. Main thread only, apart from the refill step.
class AudioPlayer {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // On the main thread, once per time the track plays out.
        virtual void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) = 0;
        virtual void audioPlayerBeginInterruption(AudioPlayer* player) = 0;
        virtual void audioPlayerEndInterruption(AudioPlayer* player) = 0;
    };

    // Null when there is no music output or the file cannot be decoded (a missing
    // file, an unknown format, more than 2 channels).
    static std::unique_ptr<AudioPlayer> create(const std::string& path);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Fills the buffer queue so that play starts at once.
    bool prepareToPlay();
    // From the current position; a paused player continues at the sample it paused on.
    bool play();
    void pause();
    // Stops and lets the buffers go; the position stays.
    void stop();
    bool isPlaying() const;

    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;
    int sampleRate() const;
    int channels() const;

    float volume() const;
    void setVolume(float volume);
    // 0 plays once, n plays n + 1 times, a negative count repeats until stopped.
    int64_t numberOfLoops() const;
    void setNumberOfLoops(int64_t loops);

    void setDelegate(Delegate* delegate);
    Delegate* delegate() const;

private:
    AudioPlayer(MusicOutput* output, std::shared_ptr<MusicOutput::Stream> stream);

    MusicOutput* output_;
    std::shared_ptr<MusicOutput::Stream> stream_;
};

}  // namespace wren::platform
