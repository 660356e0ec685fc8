#pragma once

#include <cstddef>
#include <cstdint>

class AnimationPrototype;
class GameObject;

// One running effect of a prototype on a game object; the building animator owns it,
// advances it every 60 ms and deletes it when it has finished or is stopped.
class BuildingAnimation {
public:
    // Animations live in the engine layer's memory.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    virtual ~BuildingAnimation() = default;

    // False when the effect cannot show on that object (nothing is left running).
    virtual bool start(GameObject* object, const AnimationPrototype* prototype) = 0;
    virtual void stop(GameObject* object) = 0;
    // The object is going: the animation lets it go without touching it further (no
    // script hears of it any more).
    void abandon() { target_ = nullptr; }
    // False when finished.
    virtual bool update(uint32_t milliseconds) = 0;
    const AnimationPrototype* prototype() const { return prototype_; }
    GameObject* target() const { return target_; }

    // The animation of a prototype's type; null for an unknown type.
    static BuildingAnimation* create(const AnimationPrototype& prototype);

protected:
    GameObject* target_ = nullptr;
    const AnimationPrototype* prototype_ = nullptr;
};
