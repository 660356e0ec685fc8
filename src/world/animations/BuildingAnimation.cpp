/*
 * Allocates animations from the engine's memory and picks the animation class that fits a
 * prototype's dynamic type. The result is owned by the caller and shows nothing until start
 * succeeds.
 */
#include "src/world/animations/BuildingAnimation.h"

#include "Kestrel/src/common/Allocator.h"
#include "src/world/animations/AnimationPrototype.h"
#include "src/world/animations/CircleRangeAnimation.h"
#include "src/world/animations/ShaderChangeAnimation.h"
#include "src/world/animations/SpriteNodeAnimation.h"

void* BuildingAnimation::operator new(size_t size) { return kestrel::allocMemory(size); }

// Must stay paired with operator new above, since both use the engine's allocator.
void BuildingAnimation::operator delete(void* block) { kestrel::freeMemory(block); }

BuildingAnimation* BuildingAnimation::create(const AnimationPrototype& prototype) {
    if (dynamic_cast<const CircleRangeAnimationPrototype*>(&prototype)) return new CircleRangeAnimation();
    if (dynamic_cast<const ShaderChangedAnimationPrototype*>(&prototype)) return new ShaderChangeAnimation();
    if (dynamic_cast<const SpriteAnimationPrototype*>(&prototype)) return new SpriteNodeAnimation();
    return nullptr;
}
