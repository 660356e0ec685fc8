#pragma once

#include <string>

namespace wren {

// An object whose named properties a tween action drives: each step hands it the
// property's new value under the key the action was made with.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

}  // namespace wren
