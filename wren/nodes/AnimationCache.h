#pragma once

#include <string>
#include <unordered_map>

#include "wren/base/Ref.h"

namespace wren {

class Animation;

// The process-wide registry of frame animations by name; animations are built
// in code and added here.
class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    ~AnimationCache() override;

    // Replaces (and releases) any animation held under the name. A null animation
    // only removes the old one.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    Animation* getAnimation(const std::string& name) const;

private:
    AnimationCache() = default;

    std::unordered_map<std::string, Animation*> animations_;
};

}  // namespace wren
