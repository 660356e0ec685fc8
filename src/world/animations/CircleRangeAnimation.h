#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/IBase.h"
#include "src/world/animations/AnimationPrototype.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "src/world/animations/BuildingAnimation.h"

// A coloured range circle under an object: the ellipse that its "AttackRange" (or
// "TriggerRadius") on the map becomes in the scene.
class CircleRangeAnimationPrototype : public AnimationPrototype {
public:
    bool parse(const pugi::xml_node& element) override;

    kestrel::ColorI colour = kestrel::ColorI::White;
    std::string texture;
    int32_t layer = 0;
};

// Runs until stopped or until its object is destroyed.
class CircleRangeAnimation : public BuildingAnimation {
public:
    static constexpr int32_t kVertices = 180;

    ~CircleRangeAnimation() override;

    bool start(GameObject* object, const AnimationPrototype* prototype) override;
    void stop(GameObject* object) override;
    bool update(uint32_t milliseconds) override;

    // A fan of 60 triangles of 6 degrees over the ellipse of a map circle of radius
    // 0.5 x `range`, the texture's bottom edge on the rim and its top middle at the
    // centre.
    static void buildCirlce(kestrel::ImageNode& node, float range);

    kestrel::ImageNode* circle() const { return circle_.get(); }

private:
    kestrel::ref_ptr<kestrel::ImageNode> circle_;
};
