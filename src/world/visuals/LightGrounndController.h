#pragma once

#include <cstdint>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/TimeSystem.h"

namespace kestrel {
class ImageNode;
}

// Shows or hides the scene creator's light ground, the outline of the cells next to
// the buildings, in the attack scenes: showing rebuilds it from the grid as it is.
// Main thread only.
class LightGrounndController : public kestrel::ITimerCallBack {
public:
    static LightGrounndController* instance();

    // Every caller passes the second flag equal to the first.
    void show(bool visible, bool steady);
    // The light ground's colour; nothing before it was first shown.
    void setColor(const kestrel::ColorI& colour);
    // The scene creator lets its pieces go: so does this.
    void forget();
    bool onTimer(uint64_t milliseconds) override;

    kestrel::ImageNode* node() const { return node_.get(); }

private:
    LightGrounndController() = default;

    uint32_t elapsed_ = 0;
    kestrel::ref_ptr<kestrel::ImageNode> node_;
};
