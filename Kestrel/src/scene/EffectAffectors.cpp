/*
 * Turns a track's progress into a value between its start and end and writes it to the effect's
 * source as frame, colour, rotation, size or offset. Each load() here reads the common timing
 * first, then its own keys. A clone copies what was read and resets its progress, so the instances
 * of an effect run independently. An effect without a source is left alone.
 */
#include "Kestrel/src/scene/EffectAffectors.h"

#include <pugixml.hpp>

#include <cstring>

#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/scene/Effect.h"
#include "Kestrel/src/scene/EffectSource.h"
#include "Kestrel/src/scene/NodeXml.h"

namespace kestrel {
namespace {

void readColour(const pugi::xml_node& element, const char* name, ColorI& out) {
    if (const pugi::xml_attribute a = element.attribute(name)) out.fromStr(a.value());
}

template <typename T>
ref_ptr<EffectAffector> copyOf(const T& affector) {
    ref_ptr<T> copy(new T(affector));
    // Virtual, so a translate track also puts its last point back to the start.
    copy->reset();
    return copy;
}

}  // namespace

// ---- frame ---------------------------------------------------------------------------

ref_ptr<EffectAffector> FrameAffector::clone() const { return copyOf(*this); }

bool FrameAffector::load(const pugi::xml_node& element) {
    EffectAffector::load(element);
    mStart = xml::attrInt32(element, "start", 0);
    mEnd = xml::attrInt32(element, "end", 0);
    return true;
}

void FrameAffector::apply(Effect* effect, float progress) {
    if (EffectSource* source = effect->source()) {
        // From 0 to 4, progress 0.99 gives 3.96 and so frame 3; frame 4 shows only at progress 1.
        source->setFrame(truncToInt32(float(mStart) + (float(mEnd) - float(mStart)) * progress));
    }
}

// ---- colour --------------------------------------------------------------------------

ref_ptr<EffectAffector> ColorAffector::clone() const { return copyOf(*this); }

bool ColorAffector::load(const pugi::xml_node& element) {
    EffectAffector::load(element);
    readColour(element, "start", mStart);
    readColour(element, "end", mEnd);
    return true;
}

void ColorAffector::apply(Effect* effect, float progress) {
    EffectSource* source = effect->source();
    if (!source) return;
    ColorI colour;
    mStart.lerp(colour, mEnd, progress);
    source->setColor(colour);
}

// ---- rotation ------------------------------------------------------------------------

ref_ptr<EffectAffector> RotationAffector::clone() const { return copyOf(*this); }

bool RotationAffector::load(const pugi::xml_node& element) {
    EffectAffector::load(element);
    mStart = xml::attrFloat(element, "start", 0.0f);
    mEnd = xml::attrFloat(element, "end", 0.0f);
    return true;
}

void RotationAffector::apply(Effect* effect, float progress) {
    // A plain blend with no wrap at 360: from 350 to 10 it turns back through 180. If the effect's
    // rotation flag is set, its update then sets the effect's own rotation over this one.
    if (EffectSource* source = effect->source()) source->setRotation(mStart + (mEnd - mStart) * progress);
}

// ---- stretch -------------------------------------------------------------------------

ref_ptr<EffectAffector> StretchAffector::clone() const {
    ref_ptr<StretchAffector> copy(new StretchAffector(*this));
    copy->reset();
    copy->mTarget = Vector2F();
    return copy;
}

bool StretchAffector::load(const pugi::xml_node& element) {
    EffectAffector::load(element);
    xml::attrVector(element, "size", mSize);
    mStretchX = xml::attrBool(element, "stretchX", true);
    return true;
}

void StretchAffector::setTarget(const Vector2F& target) {
    mTarget = target;
    mLength = target.getLength();
}

void StretchAffector::apply(Effect* effect, float progress) {
    EffectSource* source = effect->source();
    if (!source) return;
    // Aimed at (30, 40), the length is 50: at progress 0.5 the stretched side is 25 and the offset
    // (15, 20); at progress 1 they are 50 and the whole target.
    const float length = mLength * progress;
    source->setSize(mStretchX ? Vector2F(length, mSize.y) : Vector2F(mSize.x, length));
    source->setOffset(Vector2F(mTarget.x * progress, mTarget.y * progress));
}

// ---- scale ---------------------------------------------------------------------------

ref_ptr<EffectAffector> ScaleAffector::clone() const { return copyOf(*this); }

bool ScaleAffector::load(const pugi::xml_node& element) {
    EffectAffector::load(element);
    xml::attrVector(element, "start", mStart);
    xml::attrVector(element, "end", mEnd);
    return true;
}

void ScaleAffector::apply(Effect* effect, float progress) {
    if (EffectSource* source = effect->source()) source->setSize(mStart + (mEnd - mStart) * progress);
}

// ---- translate -----------------------------------------------------------------------

int32_t TranslateAffector::toTrackType(const char* text) {
    // Null, empty or unknown text means a straight track.
    return text && std::strcmp(text, "throw") == 0 ? THROW : STRAIGHT;
}

ref_ptr<EffectAffector> TranslateAffector::clone() const { return copyOf(*this); }

void TranslateAffector::reset() {
    EffectAffector::reset();
    // A throw measures its first heading from here; a point kept from the last play would give a
    // false direction.
    mLast = mStart;
}

bool TranslateAffector::load(const pugi::xml_node& element) {
    EffectAffector::load(element);
    xml::attrVector(element, "start", mStart);
    xml::attrVector(element, "end", mEnd);
    mTrack = toTrackType(element.attribute("track").value());
    mHeight = xml::attrFloat(element, "height", 0.0f);
    mRotate = xml::attrBool(element, "rotate", false);
    // A track that goes nowhere has no speed to keep when it is re-aimed.
    const float distance = (mEnd - mStart).getLength();
    // Needs mTime from the common keys: 1000 ms over 100 units is 10 ms per unit.
    mTimePerDistance = distance > 0.0f ? float(mTime) / distance : 0.0f;
    mLast = mStart;
    return true;
}

void TranslateAffector::setTarget(const Vector2F& target) {
    mEnd = target;
    // At 10 ms per unit, a target 50 units from the start gives 500 ms. The rate stays as loaded,
    // so aiming repeatedly does not drift; a rate of 0 gives no time, and the run completes in one
    // step.
    mTime = truncToInt32(double((mEnd - mStart).getLength()) * double(mTimePerDistance));
}

void TranslateAffector::setDelay(int32_t ms) {
    EffectAffector::setDelay(ms);
    // Makes a running or done track wait again; mElapsed is kept and counts towards the new delay.
    mState = WAITING;
}

void TranslateAffector::apply(Effect* effect, float progress) {
    EffectSource* source = effect->source();
    if (!source) return;
    const float x = mStart.x + (mEnd.x - mStart.x) * progress;
    float y = mStart.y + (mEnd.y - mStart.y) * progress;
    if (mTrack != THROW) {
        source->setOffset(Vector2F(x, y));
        return;
    }
    // The arc adds nothing at either end and peaks half way at half of mHeight: a height of 100
    // gives 50 at progress 0.5 and 37.5 at 0.25.
    y += (1.0f - progress) * (2.0f * mHeight * progress);
    const Vector2F direction = Vector2F(x, y) - mLast;
    mLast = Vector2F(x, y);
    source->setOffset(mLast);
    // Effect::update passes this on to the source in the same tick, if the rotation flag is set.
    effect->setRotation(float(direction.getAngleTrig()) + 90.0f);
}

// ---- null ----------------------------------------------------------------------------

ref_ptr<EffectAffector> NullAffector::clone() const { return copyOf(*this); }

}  // namespace kestrel
