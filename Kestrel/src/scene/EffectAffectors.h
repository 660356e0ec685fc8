#pragma once

// The kinds of effect tracks, one small class each, made by the effect manager's
// factory from the file's type names.

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/scene/EffectAffector.h"

namespace kestrel {

// Steps through the billboard frames from start to end.
class FrameAffector : public EffectAffector {
public:
    ref_ptr<EffectAffector> clone() const override;
    bool load(const pugi::xml_node& element) override;
    void apply(Effect* effect, float progress) override;

private:
    int32_t mStart = 0;
    int32_t mEnd = 0;
};

class ColorAffector : public EffectAffector {
public:
    ref_ptr<EffectAffector> clone() const override;
    bool load(const pugi::xml_node& element) override;
    void apply(Effect* effect, float progress) override;

private:
    ColorI mStart = ColorI::White;
    ColorI mEnd = ColorI::White;
};

// Degrees.
class RotationAffector : public EffectAffector {
public:
    ref_ptr<EffectAffector> clone() const override;
    bool load(const pugi::xml_node& element) override;
    void apply(Effect* effect, float progress) override;

private:
    float mStart = 0.0f;
    float mEnd = 0.0f;
};

// Grows the source along x (or y) to the length of the target, moving it half way
// there, so that a beam reaches from the effect to its target.
class StretchAffector : public EffectAffector {
public:
    ref_ptr<EffectAffector> clone() const override;
    bool load(const pugi::xml_node& element) override;
    void setTarget(const Vector2F& target) override;
    void apply(Effect* effect, float progress) override;

    float getLength() const { return mLength; }

private:
    float mLength = 1.0f;
    bool mStretchX = true;
    Vector2F mTarget;
    Vector2F mSize{1.0f, 1.0f};
};

class ScaleAffector : public EffectAffector {
public:
    ref_ptr<EffectAffector> clone() const override;
    bool load(const pugi::xml_node& element) override;
    void apply(Effect* effect, float progress) override;

private:
    Vector2F mStart{1.0f, 1.0f};
    Vector2F mEnd{1.0f, 1.0f};
};

// Moves the source's offset from start to end, straight or on a thrown arc that
// turns the effect along its path. Re-aimed, it keeps its speed: the time follows
// the distance.
class TranslateAffector : public EffectAffector {
public:
    enum Track : int32_t { STRAIGHT = 0, THROW = 1 };

    static int32_t toTrackType(const char* text);

    ref_ptr<EffectAffector> clone() const override;
    void reset() override;
    bool load(const pugi::xml_node& element) override;
    void setTarget(const Vector2F& target) override;
    void setDelay(int32_t ms) override;
    void apply(Effect* effect, float progress) override;

    float getTimePerDistance() const { return mTimePerDistance; }

private:
    int32_t mTrack = STRAIGHT;
    // Milliseconds per scene unit; 0 for a track that goes nowhere.
    float mTimePerDistance = 0.0f;
    Vector2F mStart;
    Vector2F mEnd{1.0f, 1.0f};
    Vector2F mLast;
    float mHeight = 0.0f;
    bool mRotate = false;  // read and copied; playback does not use it
};

// Only takes time.
class NullAffector : public EffectAffector {
public:
    ref_ptr<EffectAffector> clone() const override;
    void apply(Effect*, float) override {}
};

}  // namespace kestrel
