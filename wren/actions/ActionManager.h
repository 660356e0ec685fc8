#pragma once

#include "wren/base/Ref.h"

namespace wren {

// Runs the actions of every node. The director registers its `update` as the
// first per-frame update of each scheduler tick.
class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override = default;

    // Steps every running action by `dt` seconds.
    void update(float dt);
};

}  // namespace wren
