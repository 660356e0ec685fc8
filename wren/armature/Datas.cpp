/*
 * Implements creation, copying and subtraction for the animation records. Each `create` returns an
 * autoreleased record, while the `copy` overrides first let the base class take its fields and
 * then use a dynamic_cast to add their own when the source has them. BaseData::subtract turns two
 * poses into the difference a tween runs through. Colour channels stay unrestricted ints
 * throughout and are limited to bytes only when getColor is called.
 */
#include "wren/armature/Datas.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace wrenkit {

namespace {

constexpr double kDataPi = 3.141592653589793;
constexpr float kDataTwoPi = 6.2831855f;

// A caller that wants to keep the record must retain it or put it in a container, since the pool
// will drop the reference from `new`.
template <typename T>
T* autoreleasedRecord() {
    auto* record = new T();
    record->autorelease();
    return record;
}

// Clamps before narrowing, because a bare cast would wrap: 300 would become 44 instead of 255.
uint8_t toByte(int channel) { return static_cast<uint8_t>(std::clamp(channel, 0, 255)); }

}  // namespace

// The subtraction is done in 64 bits because two ints can differ by more than an int holds;
// INT_MAX minus -1 gives INT_MAX.
int clampedDifference(int to, int from) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(to) - from, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

BaseData* BaseData::create() { return autoreleasedRecord<BaseData>(); }
DisplayData* DisplayData::create() { return autoreleasedRecord<DisplayData>(); }
SpriteDisplayData* SpriteDisplayData::create() { return autoreleasedRecord<SpriteDisplayData>(); }
ArmatureDisplayData* ArmatureDisplayData::create() { return autoreleasedRecord<ArmatureDisplayData>(); }
ParticleDisplayData* ParticleDisplayData::create() { return autoreleasedRecord<ParticleDisplayData>(); }
BoneData* BoneData::create() { return autoreleasedRecord<BoneData>(); }
ArmatureData* ArmatureData::create() { return autoreleasedRecord<ArmatureData>(); }
FrameData* FrameData::create() { return autoreleasedRecord<FrameData>(); }
MovementBoneData* MovementBoneData::create() { return autoreleasedRecord<MovementBoneData>(); }
MovementData* MovementData::create() { return autoreleasedRecord<MovementData>(); }
AnimationData* AnimationData::create() { return autoreleasedRecord<AnimationData>(); }
ContourData* ContourData::create() { return autoreleasedRecord<ContourData>(); }
TextureData* TextureData::create() { return autoreleasedRecord<TextureData>(); }

// Takes pose and colour only. BoneData has no override, so copying into a bone leaves its name,
// parent and displays alone.
void BaseData::copy(const BaseData* other) {
    if (!other || other == this) return;
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    skewX = other->skewX;
    skewY = other->skewY;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    tweenRotate = other->tweenRotate;
    isUseColorInfo = other->isUseColorInfo;
    a = other->a;
    r = other->r;
    g = other->g;
    b = other->b;
}

// Neither argument may be null. This record's own zOrder and tweenRotate are left as they were.
void BaseData::subtract(const BaseData* from, const BaseData* to, bool limit) {
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // This record's own flag counts too, so once set it stays set through later subtractions. When
    // no side uses colour, the differences are zero and a tween adds nothing.
    if (isUseColorInfo || from->isUseColorInfo || to->isUseColorInfo) {
        a = clampedDifference(to->a, from->a);
        r = clampedDifference(to->r, from->r);
        g = clampedDifference(to->g, from->g);
        b = clampedDifference(to->b, from->b);
        isUseColorInfo = true;
    } else {
        a = r = g = b = 0;
        isUseColorInfo = false;
    }

    // A difference of 6.0 becomes about -0.283, the short way round. Just one turn is taken off,
    // so 10 becomes about 3.72 and stays above pi.
    if (limit) {
        if (skewX > kDataPi) skewX -= kDataTwoPi;
        if (skewX < -kDataPi) skewX += kDataTwoPi;
        if (skewY > kDataPi) skewY -= kDataTwoPi;
        if (skewY < -kDataPi) skewY += kDataTwoPi;
    }

    // Has to follow the limit, which would otherwise take the added turn away again. One turn adds
    // 2 pi to skewX and subtracts it from skewY, matching the opposite signs of a rotation.
    if (to->tweenRotate != 0.0f) {
        skewX = static_cast<float>(skewX + to->tweenRotate * 2 * kDataPi);
        skewY = static_cast<float>(skewY - to->tweenRotate * 2 * kDataPi);
    }
}

// Does not touch isUseColorInfo, which decides whether subtract looks at the colour.
void BaseData::setColor(const wren::Color4B& color) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

wren::Color4B BaseData::getColor() const { return wren::Color4B(toByte(r), toByte(g), toByte(b), toByte(a)); }

void DisplayData::copy(const DisplayData* other) {
    if (!other || other == this) return;
    displayName = other->displayName;
    displayType = other->displayType;
}

void SpriteDisplayData::copy(const DisplayData* other) {
    DisplayData::copy(other);
    // The cast yields null for a null source or another kind of display, and the skin is then
    // kept.
    if (auto* sprite = dynamic_cast<const SpriteDisplayData*>(other)) skinData.copy(&sprite->skinData);
}

FrameData::~FrameData() { delete[] easingParams; }

// The frame owns its array. A negative count is treated as 0, and a null `params` with a positive
// count gives that many zeros.
void FrameData::setEasingParams(const float* params, int count) {
    delete[] easingParams;
    easingParams = nullptr;
    easingParamCount = std::max(count, 0);
    if (easingParamCount == 0) return;
    easingParams = new float[static_cast<size_t>(easingParamCount)];
    if (params) {
        std::memcpy(easingParams, params, sizeof(float) * static_cast<size_t>(easingParamCount));
    } else {
        std::fill(easingParams, easingParams + easingParamCount, 0.0f);
    }
}

void FrameData::copy(const BaseData* other) {
    // The self check also protects the easing array, which setEasingParams frees before it reads
    // the source.
    if (!other || other == this) return;
    BaseData::copy(other);
    const auto* frame = dynamic_cast<const FrameData*>(other);
    if (!frame) return;
    duration = frame->duration;
    displayIndex = frame->displayIndex;
    tweenEasing = frame->tweenEasing;
    setEasingParams(frame->easingParams, frame->easingParams ? frame->easingParamCount : 0);
    blendFunc = frame->blendFunc;
    isTween = frame->isTween;
}

// The name must be final by now, since it serves as the key and is copied into the list of names.
void AnimationData::addMovement(MovementData* movementData) {
    if (!movementData) return;
    movementDataDic.insert(movementData->name, movementData);
    movementNames.push_back(movementData->name);
}

}  // namespace wrenkit
