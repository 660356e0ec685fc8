#pragma once

#include <AL/al.h>

namespace wren::audio {

// No buffer id.
inline constexpr int kWABufferNone = -1;
// Sound ids that name no source: a play request that was not attempted (disabled,
// nothing loaded, group blocked), and one that found no source or failed to start.
inline constexpr ALuint kWAPlaySkipped = 0x0FEEDBAB;
inline constexpr ALuint kWASourceNone = 0x0FEEDFAC;

// Notices on the platform notice board.
// A play failed with no OpenAL context current (an interruption took it away).
inline constexpr const char* kWANBadAlContext = "kWAN_BadAlContext";
// The asynchronous buffer loader finished; posted on the main thread.
inline constexpr const char* kWANAsynchLoadComplete = "kWAN_AsynchLoadComplete";
// The shared audio manager was made; posted on the thread that made it.
inline constexpr const char* kWANAudioManagerInitialised = "kWAN_AudioManagerInitialised";

// A switch for everything that makes sound: muted objects keep playing silently,
// disabled ones stop and refuse to play.
class WAAudioInterruptProtocol {
public:
    virtual ~WAAudioInterruptProtocol() = default;
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

class WAAudioTransportProtocol {
public:
    virtual ~WAAudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

}  // namespace wren::audio
