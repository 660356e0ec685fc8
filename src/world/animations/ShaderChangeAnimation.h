#pragma once

#include <cstdint>
#include <string>

#include "src/world/animations/AnimationPrototype.h"
#include "src/world/animations/BuildingAnimation.h"

// A pulsing highlight: the scripts draw the object's edge with one shader and then the
// other ("GameEntity.drawEdge"), switching every frameDelta ms, for `life` ms (0: until
// stopped).
class ShaderChangedAnimationPrototype : public AnimationPrototype {
public:
    bool parse(const pugi::xml_node& element) override;

    // Shown in frame 0, and at the end.
    std::string shader;
    // Shown in frame 1, at the start.
    std::string shaderto;
    uint32_t frameDelta = 0;
    uint32_t life = 0;
};

class ShaderChangeAnimation : public BuildingAnimation {
public:
    bool start(GameObject* object, const AnimationPrototype* prototype) override;
    void stop(GameObject* object) override;
    bool update(uint32_t milliseconds) override;
    void setFrame(int32_t frame);

    int32_t frame() const { return frame_; }

private:
    const ShaderChangedAnimationPrototype& shaders() const;

    int32_t frame_ = 0;
    uint32_t frameTime_ = 0;
    uint32_t lifeTime_ = 0;
};
