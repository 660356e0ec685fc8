/*
 * Carries a changing value from an interpolator into an audio object. modify turns a fraction into
 * a value and passes it to setTargetProperty, which the subclasses point at one setter of their
 * target. The target is stored as a plain Ref; the subclass constructors accept just their own
 * target type, and the static_casts in the overrides rely on that.
 */
#include "wren/audio/linux/WAPropertyModifier.h"

#include "wren/audio/linux/WALongAudioSource.h"
#include "wren/audio/linux/WASoundEngine.h"
#include "wren/audio/linux/WASoundSource.h"

namespace wren::audio {

WAPropertyModifier::WAPropertyModifier(Ref* target, int interpolationType, float startValue, float endValue)
    : interpolator_(new WAFloatInterpolator(interpolationType, startValue, endValue)),
      startValue_(startValue),
      endValue_(endValue),
      target_(target) {
    // The target is shared, so it gets its own reference and outlives a running fade. The
    // interpolator comes from new, and that first reference is the one the destructor releases.
    safeRetain(target_);
}

WAPropertyModifier::~WAPropertyModifier() {
    interpolator_->release();
    safeRelease(target_);
}

void WAPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        setTargetProperty(interpolator_->interpolate(t));
        return;
    }
    // The end value is set directly, so a late call such as t = 1.2 lands exactly on it. It comes
    // before the stop, and both happen again if modify is called again with t at 1 or more.
    setTargetProperty(endValue_);
    if (stopTargetWhenComplete_) stopTarget();
}

void WAPropertyModifier::setStartValue(float value) {
    startValue_ = value;
    interpolator_->setStart(value);
}

void WAPropertyModifier::setEndValue(float value) {
    // Both copies must change together: modify reads the interpolator's below 1 and endValue_ from
    // 1 on, so a difference would make the value jump at the finish.
    endValue_ = value;
    interpolator_->setEnd(value);
}

WASoundSourceFader::WASoundSourceFader(WASoundSource* source, int type, float startValue, float endValue)
    : WAPropertyModifier(source, type, startValue, endValue) {}
void WASoundSourceFader::setTargetProperty(float value) { static_cast<WASoundSource*>(target())->setGain(value); }
float WASoundSourceFader::getTargetProperty() { return static_cast<WASoundSource*>(target())->gain(); }
void WASoundSourceFader::stopTarget() { static_cast<WASoundSource*>(target())->stop(); }

WASoundSourcePanner::WASoundSourcePanner(WASoundSource* source, int type, float startValue, float endValue)
    : WAPropertyModifier(source, type, startValue, endValue) {}
void WASoundSourcePanner::setTargetProperty(float value) { static_cast<WASoundSource*>(target())->setPan(value); }
float WASoundSourcePanner::getTargetProperty() { return static_cast<WASoundSource*>(target())->pan(); }
void WASoundSourcePanner::stopTarget() { static_cast<WASoundSource*>(target())->stop(); }

WASoundSourcePitchBender::WASoundSourcePitchBender(WASoundSource* source, int type, float startValue, float endValue)
    : WAPropertyModifier(source, type, startValue, endValue) {}
void WASoundSourcePitchBender::setTargetProperty(float value) {
    static_cast<WASoundSource*>(target())->setPitch(value);
}
float WASoundSourcePitchBender::getTargetProperty() { return static_cast<WASoundSource*>(target())->pitch(); }
void WASoundSourcePitchBender::stopTarget() { static_cast<WASoundSource*>(target())->stop(); }

WASoundEngineFader::WASoundEngineFader(WASoundEngine* engine, int type, float startValue, float endValue)
    : WAPropertyModifier(engine, type, startValue, endValue) {}
void WASoundEngineFader::setTargetProperty(float value) {
    // On a muted engine this moves the gain kept for unmuting, so the fade is silent but its level
    // holds afterwards.
    static_cast<WASoundEngine*>(target())->setMasterGain(value);
}
float WASoundEngineFader::getTargetProperty() { return static_cast<WASoundEngine*>(target())->masterGain(); }
void WASoundEngineFader::stopTarget() { static_cast<WASoundEngine*>(target())->stopAllSounds(); }

WALongAudioSourceFader::WALongAudioSourceFader(WALongAudioSource* source, int type, float startValue, float endValue)
    : WAPropertyModifier(source, type, startValue, endValue) {}
void WALongAudioSourceFader::setTargetProperty(float value) {
    static_cast<WALongAudioSource*>(target())->setVolume(value);
}
float WALongAudioSourceFader::getTargetProperty() { return static_cast<WALongAudioSource*>(target())->volume(); }
// Pausing leaves the channel resumable from where it was. Its volume stays at the end value, so
// after a fade to 0 it must be raised before the music is heard again.
void WALongAudioSourceFader::stopTarget() { static_cast<WALongAudioSource*>(target())->pause(); }

}  // namespace wren::audio
