#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/TimeSystem.h"
#include "src/world/animations/AnimationPrototype.h"
#include "src/world/objects/GameObjectWatcher.h"

class BuildingAnimation;
class GameObject;

// Short named effects on game objects (a range circle under a tower, a pulsing edge, a
// fire over a building), each described once in datafiles/BuildingAnimator.xml and
// started and stopped by name; the running ones advance on a 60 ms timer. The same
// effect may run several times on one object. An object that goes ends its effects.
// Main thread only.
class BuildingAnimator : public kestrel::ITimerCallBack, public GameObjectWatcher {
public:
    static constexpr const char* kFile = "datafiles/BuildingAnimator.xml";
    static constexpr uint64_t kTickMs = 60;

    static BuildingAnimator* instance();

    // Reads the effects (a missing file leaves none, and no timer).
    void load(const char* path);
    // Starts the named effect on the object; false for an unknown name or an effect
    // that cannot show there.
    bool play(GameObject* object, const std::string& name);
    // Ends the first running effect of that name on that object.
    void stop(GameObject* object, const std::string& name);
    void stopAll();
    // The timer goes, every effect ends and every prototype is let go.
    void clear();

    bool onTimer(uint64_t milliseconds) override;
    void onGameObjectGone(GameObject* object) override;

    const AnimationPrototype* prototype(const std::string& name) const;
    size_t prototypeCount() const { return prototypes_.size(); }
    // Running effects, in start order (those already ended excluded).
    std::vector<BuildingAnimation*> running() const;

private:
    struct Running {
        BuildingAnimation* animation;
        bool ended;
    };

    BuildingAnimator();
    ~BuildingAnimator();

    // Marks the entry ended: deleted at once, or after the walk of the timer when one
    // is under way.
    void end(std::list<Running>::iterator entry);
    void sweep();

    std::map<std::string, std::unique_ptr<AnimationPrototype>> prototypes_;
    std::list<Running> running_;
    // Prototypes let go while the timer walked the effects: kept until it is done.
    std::vector<std::unique_ptr<AnimationPrototype>> retired_;
    int walking_ = 0;
};
