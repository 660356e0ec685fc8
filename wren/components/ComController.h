#pragma once

#include "wren/base/Component.h"
#include "wren/components/InputDelegate.h"

namespace wrenkit {

// A per-frame controller of its node: joining the node switches the node's per-frame
// update on, so every component of the node is updated each frame.
class ComController : public wren::Component, public InputDelegate {
public:
    static ComController* create();
    static wren::Ref* createInstance();

    ~ComController() override = default;

    bool init() override { return true; }
    void onEnter() override;
    void onExit() override {}
    void update(float /*delta*/) override {}

protected:
    ComController();
};

}  // namespace wrenkit
