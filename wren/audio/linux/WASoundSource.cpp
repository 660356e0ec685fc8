/*
 * Steers one OpenAL source for a caller, turning requests into AL calls on sourceId_ and keeping
 * the latest alGetError result in lastError_. Mute and the enabled switch live here rather than in
 * OpenAL: mute swaps the source's gain for 0, and the switch makes play() refuse. Buffers stay the
 * engine's business, so changing the sound or asking its length goes through engine_, which is
 * retained for the whole life of the object.
 */
#include "wren/audio/linux/WASoundSource.h"

#include <AL/alc.h>

#include "wren/audio/linux/WASoundEngine.h"
#include "wren/platform/linux/NoticeBoard.h"

namespace wren::audio {

WASoundSource::WASoundSource(WASoundEngine* engine, ALuint sourceId, ALuint sourceIndex)
    : sourceId_(sourceId), sourceIndex_(sourceIndex), engine_(engine) {
    engine_->retain();
    alGetSourcef(sourceId_, AL_GAIN, &preMuteGain_);
    lastError_ = alGetError();
}

WASoundSource::~WASoundSource() {
    // The slot goes back before the reference is dropped, because release() may destroy the
    // engine.
    engine_->_soundSourcePreRelease(this);
    engine_->release();
}

bool WASoundSource::play() {
    if (!enabled_) return false;
    alSourcePlay(sourceId_);
    lastError_ = alGetError();
    if (lastError_ == AL_NO_ERROR) return true;
    // A failed start is announced on the notice board only when no context is current; other
    // errors just stay in lastError_.
    if (!alcGetCurrentContext()) platform::NoticeBoard::getInstance()->post(kWANBadAlContext);
    return false;
}

bool WASoundSource::pause() {
    alSourcePause(sourceId_);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

bool WASoundSource::stop() {
    alSourceStop(sourceId_);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

bool WASoundSource::rewind() {
    alSourceRewind(sourceId_);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

void WASoundSource::setMute(bool mute) {
    // A repeated mute must stop here, or it would read back the gain of 0 and save it over the
    // real one. With gain 0.8, muting saves 0.8, setGain(0.5) then changes only the saved value,
    // and unmuting applies 0.5.
    if (mute == mute_) return;
    if (mute) {
        alGetSourcef(sourceId_, AL_GAIN, &preMuteGain_);
        alSourcef(sourceId_, AL_GAIN, 0.0f);
        lastError_ = alGetError();
        mute_ = true;
    } else {
        mute_ = false;
        alSourcef(sourceId_, AL_GAIN, preMuteGain_);
        lastError_ = alGetError();
    }
}

void WASoundSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Enabling again does not restart the sound; the caller has to play() it.
    if (!enabled) stop();
}

float WASoundSource::pitch() {
    ALfloat value = 0.0f;
    alGetSourcef(sourceId_, AL_PITCH, &value);
    lastError_ = alGetError();
    return value;
}

void WASoundSource::setPitch(float pitch) {
    alSourcef(sourceId_, AL_PITCH, pitch);
    lastError_ = alGetError();
}

float WASoundSource::pan() {
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(sourceId_, AL_POSITION, &x, &y, &z);
    lastError_ = alGetError();
    return x;
}

void WASoundSource::setPan(float pan) {
    alSource3f(sourceId_, AL_POSITION, pan, 0.0f, 0.0f);
    lastError_ = alGetError();
}

float WASoundSource::gain() {
    if (mute_) return preMuteGain_;
    ALfloat value = 0.0f;
    alGetSourcef(sourceId_, AL_GAIN, &value);
    lastError_ = alGetError();
    return value;
}

void WASoundSource::setGain(float gain) {
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    alSourcef(sourceId_, AL_GAIN, gain);
    lastError_ = alGetError();
}

bool WASoundSource::looping() {
    ALint value = 0;
    alGetSourcei(sourceId_, AL_LOOPING, &value);
    lastError_ = alGetError();
    return value != 0;
}

void WASoundSource::setLooping(bool looping) {
    alSourcei(sourceId_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    lastError_ = alGetError();
}

bool WASoundSource::isPlaying() {
    // Starting from AL_STOPPED makes a failed query read as not playing. A paused source counts as
    // not playing too.
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
    lastError_ = alGetError();
    return state == AL_PLAYING;
}

void WASoundSource::setSoundId(int id) { engine_->_soundSourceAttachToBuffer(this, id); }

float WASoundSource::durationInSeconds() const { return engine_->bufferDurationInSeconds(soundId_); }

}  // namespace wren::audio
