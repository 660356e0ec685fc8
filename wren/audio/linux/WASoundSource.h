#pragma once

#include <AL/al.h>

#include "wren/audio/linux/WAAudioProtocols.h"
#include "wren/base/Ref.h"

namespace wren::audio {

class WASoundEngine;

// One source of the sound engine held for the caller's direct control (a looping
// engine hum, a voice line). While it lives, its slot is kept from play requests;
// releasing it gives the slot back. Obtained from WASoundEngine::soundSourceForSound.
class WASoundSource : public Ref, public WAAudioTransportProtocol, public WAAudioInterruptProtocol {
public:
    WASoundSource(WASoundEngine* engine, ALuint sourceId, ALuint sourceIndex);
    ~WASoundSource() override;

    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    float pitch();
    void setPitch(float pitch);
    // The x of the source position; the listener stays at the origin.
    float pan();
    void setPan(float pan);
    // While muted, the gain that unmuting brings back.
    float gain();
    void setGain(float gain);
    bool looping();
    void setLooping(bool looping);
    bool isPlaying();

    int soundId() const { return soundId_; }
    // Attaches another buffer through the engine.
    void setSoundId(int id);
    float durationInSeconds() const;

    ALenum lastError() const { return lastError_; }
    ALuint sourceId() const { return sourceId_; }
    ALuint sourceIndex() const { return sourceIndex_; }

    // For the engine, once the buffer is attached.
    void setSoundIdFromEngine(int id) { soundId_ = id; }

private:
    ALenum lastError_ = AL_NO_ERROR;
    ALuint sourceId_;
    ALuint sourceIndex_;
    // Kept alive while the source is held: releasing the source gives its slot back
    // to the engine.
    WASoundEngine* engine_;
    int soundId_ = kWABufferNone;
    float preMuteGain_ = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

}  // namespace wren::audio
