#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wren/audio/linux/WAAudioProtocols.h"
#include "wren/base/Ref.h"
#include "wren/base/Value.h"

namespace wren::audio {

class WASoundSource;

// One file to load into one buffer id, for the asynchronous loader.
struct WABufferLoadRequest {
    std::string filePath;
    int soundId = kWABufferNone;
};

// Short sounds through OpenAL: the device and context, a table of buffers (decoded
// files by a small integer id), at most 32 sources shared out among source groups,
// a master gain with mute and an enabled switch. Playing takes a source of a group
// round robin, attaches the buffer, sets pitch, pan, gain and looping, starts it and
// returns the OpenAL source name as the sound id.
//
// Main thread only, except that buffers may be loaded from the asynchronous loader's
// thread at the same time (the buffer and source tables are guarded).
class WASoundEngine : public Ref, public WAAudioInterruptProtocol {
public:
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferTotalIncrement = 16;
    static constexpr float kDefaultMixerSampleRate = 44100.0f;

    enum BufferState { kWABufferEmpty = 0, kWABufferLoaded = 1, kWABufferFailed = 2 };

    // Takes effect for engines made afterwards; until set, 44100 Hz.
    static void setMixerSampleRate(float rate);
    static float mixerSampleRate();

    // Opens the device and context. Always an engine; functioning() says whether
    // OpenAL came up.
    static WASoundEngine* create();
    // The same, owned by the caller (one reference, not autoreleased): for makers that may
    // run off the main thread, since the autorelease pool is the main thread's alone.
    static WASoundEngine* createOwned();
    ~WASoundEngine() override;

    // Groups: consecutive runs of the source table, in order.
    bool defineSourceGroups(const int* sizes, int count);
    // Numbers give their integer value, anything else 0.
    bool defineSourceGroups(const ValueVector& sizes);
    void setSourceGroupNonInterruptible(int group, bool nonInterruptible);
    // A disabled group stops its sounds and refuses to play until enabled again.
    void setSourceGroupEnabled(int group, bool enabled);
    bool sourceGroupEnabled(int group) const;
    int sourceGroupTotal() const;
    int sourceTotal() const { return sourceTotal_; }
    void stopSourceGroup(int group);

    // Buffers.
    bool loadBuffer(int id, const std::string& path);
    bool loadBufferFromData(int id, const void* data, ALenum format, ALsizei size, ALsizei frequency);
    // Loads on a thread of its own; the progress rises by 1/n per request, and at the
    // end "kWAN_AsynchLoadComplete" is posted on the main thread. Call on the main thread.
    void loadBuffersAsynchronously(std::vector<WABufferLoadRequest> requests);
    bool unloadBuffer(int id);
    bool validateBufferId(int id) const;
    // -1 for an id that holds no loaded buffer.
    float bufferDurationInSeconds(int id) const;
    ALsizei bufferSizeInBytes(int id) const;
    ALsizei bufferFrequencyInHertz(int id) const;
    int bufferTotal() const;
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }

    // Playing; sound ids are OpenAL source names or one of the two markers.
    ALuint playSound(int id, int group, float pitch, float pan, float gain, bool loop);
    void stopSound(ALuint soundId);
    void pauseSound(ALuint soundId);
    // Only a paused source plays on; a stopped one stays stopped.
    void resumeSound(ALuint soundId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    // A source of the group held for the caller's own control (autoreleased); while
    // it lives no play request is given its slot. Null when none is free.
    WASoundSource* soundSourceForSound(int id, int group);

    // The listener gain, or while muted the gain that unmuting brings back.
    float masterGain() const;
    void setMasterGain(float gain);

    bool mute() const override { return mute_; }
    // Muted sounds keep playing at listener gain 0.
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    // Disabling stops every sound.
    void setEnabled(bool enabled) override;

    ALCcontext* openALContext() const { return context_; }
    ALCdevice* openALDevice() const { return device_; }
    ALenum lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    bool getGainWorks() const { return getGainWorks_; }

    // For WASoundSource.
    bool _soundSourceAttachToBuffer(WASoundSource* source, int id);
    void _soundSourcePreRelease(WASoundSource* source);

private:
    struct BufferInfo {
        ALuint alBufferName = 0;
        int state = kWABufferEmpty;
        ALenum format = 0;
        ALsizei sizeInBytes = 0;
        ALsizei frequency = 0;
    };
    struct SourceInfo {
        bool usable = false;
        ALuint alSourceName = 0;
        ALuint attachedBuffer = 0;
    };
    struct SourceGroup {
        int nextIndex = 0;
        int currentIndex = 0;
        int totalSources = 0;
        bool blocked = false;
        bool nonInterruptible = false;
        // Source-table index shifted left by one; bit 0 set while a WASoundSource
        // holds the slot.
        std::vector<int> statuses;
    };

    WASoundEngine() = default;
    void init();
    bool initOpenAL();
    void generateBuffers(int start, int end);
    void generateSources();
    bool resizeBuffers(int increment);
    bool setUpSourceGroups(const int* sizes, int count);
    bool redefineSourceGroups(const int* sizes, int count);
    int getSourceIndexForSourceGroup(int group);
    void lockSource(int index, bool locked);
    void testGetGain();
    bool validGroup(int group) const { return group >= 0 && group < static_cast<int>(sourceGroups_.size()); }
    bool unloadBufferLocked(int id);
    bool validateBufferIdLocked(int id) const;
    const SourceInfo* sourceByName(ALuint name) const;

    // Guards the buffer and source tables (buffers may load on the loader's thread).
    mutable std::mutex mutexBufferLoad_;
    std::vector<BufferInfo> buffers_;
    SourceInfo sources_[kMaxSources];
    std::vector<SourceGroup> sourceGroups_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    float preMuteGain_ = 1.0f;
    bool mute_ = false;
    bool enabled_ = false;
    ALenum lastErrorCode_ = AL_NO_ERROR;
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;

    // The engine's own lock, held while a loader is queued. The loaders' threads are
    // joined before the engine goes.
    std::mutex lock_;
    std::vector<std::thread> loaders_;
};

}  // namespace wren::audio
