#pragma once

#include <cstdint>

#include "wren/base/Ref.h"
#include "wren/base/Value.h"
#include "wren/base/Vector.h"

namespace wren {

class SpriteFrame;

// One entry of a frame animation: a sprite frame, how many time units it shows,
// and data announced when it is shown.
class AnimationFrame : public Ref, public Clonable {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    AnimationFrame() = default;
    ~AnimationFrame() override;

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    // A copy with a copy of the sprite frame; null when there is no sprite frame.
    AnimationFrame* clone() const override;

    SpriteFrame* getSpriteFrame() const { return spriteFrame_; }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return delayUnits_; }
    void setDelayUnits(float delayUnits) { delayUnits_ = delayUnits; }
    const ValueMap& getUserInfo() const { return userInfo_; }
    ValueMap& getUserInfo() { return userInfo_; }
    void setUserInfo(const ValueMap& userInfo) { userInfo_ = userInfo; }

private:
    SpriteFrame* spriteFrame_ = nullptr;
    float delayUnits_ = 0.0f;
    ValueMap userInfo_;
};

// An ordered list of frames, each shown for its delay units times `delayPerUnit`
// seconds, played `loops` times.
class Animation : public Ref, public Clonable {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit = 0.0f,
                                             uint32_t loops = 1);
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, uint32_t loops = 1);

    Animation() = default;
    ~Animation() override = default;

    // Appends the frame with one delay unit.
    void addSpriteFrame(SpriteFrame* frame);

    // The length of one pass: total delay units times the delay per unit.
    float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }

    // Shares the frames.
    Animation* clone() const override;

    float getTotalDelayUnits() const { return totalDelayUnits_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float delayPerUnit) { delayPerUnit_ = delayPerUnit; }
    const Vector<AnimationFrame*>& getFrames() const { return frames_; }
    void setFrames(const Vector<AnimationFrame*>& frames) { frames_ = frames; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    uint32_t getLoops() const { return loops_; }
    void setLoops(uint32_t loops) { loops_ = loops; }

private:
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, uint32_t loops);

    float totalDelayUnits_ = 0.0f;
    float delayPerUnit_ = 0.0f;
    Vector<AnimationFrame*> frames_;
    bool restoreOriginalFrame_ = false;
    uint32_t loops_ = 1;
};

}  // namespace wren
