#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "src/world/animations/AnimationPrototype.h"
#include "src/world/animations/BuildingAnimation.h"

// A node hung on an object (a fire, a marker): the object's child of that id, or one
// kept by the scene manager for reuse, or one loaded from the node file; placed above
// the object's top ("BOX") or scaled to its footprint ("FIT_BUILDING").
class SpriteAnimationPrototype : public AnimationPrototype {
public:
    enum Placement : int32_t { kNone = 0, kBox = 1, kFitBuilding = 2 };

    bool parse(const pugi::xml_node& element) override;

    kestrel::HashString node;
    std::string file;
    std::string pos;
    Placement placement = kNone;
    int32_t layer = 0;
    uint32_t life = 0;
};

// Runs for its life (0: until stopped); stopping hands the node back for reuse.
class SpriteNodeAnimation : public BuildingAnimation {
public:
    bool start(GameObject* object, const AnimationPrototype* prototype) override;
    void stop(GameObject* object) override;
    bool update(uint32_t milliseconds) override;

private:
    const SpriteAnimationPrototype& sprite() const;

    uint32_t lifeTime_ = 0;
};
