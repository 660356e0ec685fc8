#pragma once

#include "wren/audio/linux/WAFloatInterpolator.h"
#include "wren/base/Ref.h"

namespace wren::audio {

class WASoundSource;
class WASoundEngine;
class WALongAudioSource;

// Moves one property of one target from a start to an end value, through an
// interpolator. Nothing advances it by itself: the owner calls modify with the
// elapsed fraction. The base class moves nothing; each subclass binds a property.
class WAPropertyModifier : public Ref {
public:
    // Retains the target.
    WAPropertyModifier(Ref* target, int interpolationType, float startValue, float endValue);
    ~WAPropertyModifier() override;

    // Below 1: the interpolated value. From 1 on: the end value, and the target's stop
    // action when asked for.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float value);
    float endValue() const { return endValue_; }
    void setEndValue(float value);
    int interpolationType() const { return interpolator_->interpolationType(); }
    void setInterpolationType(int type) { interpolator_->setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }

protected:
    virtual void setTargetProperty(float) {}
    virtual float getTargetProperty() { return 0.0f; }
    virtual void stopTarget() {}

    Ref* target() const { return target_; }

private:
    WAFloatInterpolator* interpolator_;
    float startValue_;
    float endValue_;
    Ref* target_;
    bool stopTargetWhenComplete_ = false;
};

// A WASoundSource's gain; stopping stops the source.
class WASoundSourceFader : public WAPropertyModifier {
public:
    WASoundSourceFader(WASoundSource* source, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
};

// A WASoundSource's pan.
class WASoundSourcePanner : public WAPropertyModifier {
public:
    WASoundSourcePanner(WASoundSource* source, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
};

// A WASoundSource's pitch.
class WASoundSourcePitchBender : public WAPropertyModifier {
public:
    WASoundSourcePitchBender(WASoundSource* source, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
};

// The sound engine's master gain; stopping stops every sound.
class WASoundEngineFader : public WAPropertyModifier {
public:
    WASoundEngineFader(WASoundEngine* engine, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
};

// A music channel's volume; stopping pauses the channel.
class WALongAudioSourceFader : public WAPropertyModifier {
public:
    WALongAudioSourceFader(WALongAudioSource* source, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
};

}  // namespace wren::audio
