#pragma once

#include <cstdint>
#include <vector>

#include "wren/actions/ActionInterval.h"
#include "wren/base/Value.h"

namespace wren {

class Animation;
class EventCustom;
class Sprite;
class SpriteFrame;

// Plays a frame animation on a sprite. Frames that carry user information are
// announced with the custom event "WRAnimationFrameDisplayedNotification" each time
// they are shown; its user data is an `AnimationFrameDisplayedInfo`. Started on a node
// that is not a sprite, it logs that once and shows nothing.
class Animate : public ActionInterval {
public:
    static constexpr const char* AnimationFrameDisplayedNotification = "WRAnimationFrameDisplayedNotification";

    struct AnimationFrameDisplayedInfo {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    // Null for a null animation.
    static Animate* create(Animation* animation);

    ~Animate() override;

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Animation* getAnimation() const { return animation_; }
    void setAnimation(Animation* animation);
    const std::vector<float>& getSplitTimes() const { return *splitTimes_; }
    int32_t getNextFrame() const { return nextFrame_; }
    uint32_t getExecutedLoops() const { return executedLoops_; }

protected:
    Animate();
    bool initWithAnimation(Animation* animation);

    std::vector<float>* splitTimes_;
    Sprite* sprite_ = nullptr;  // the target, when it is a sprite
    int32_t nextFrame_ = 0;
    SpriteFrame* origFrame_ = nullptr;
    uint32_t executedLoops_ = 0;
    Animation* animation_ = nullptr;
    EventCustom* frameDisplayedEvent_ = nullptr;
    AnimationFrameDisplayedInfo frameDisplayedEventInfo_;
};

}  // namespace wren
