#pragma once

#include <cstdint>

#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {
class Node2D;
class ProgressNode;
}  // namespace kestrel

// One hit-point bar, lent by the bar controller to an object that took damage: the
// scene creator's progress node under the object's scene node, and the time since
// the bar last changed.
class Bloodbar {
public:
    // The object showing the bar, told when the controller takes the bar back on its
    // own (the object then forgets it).
    class Listener {
    public:
        virtual void onBloodbarReleased() = 0;

    protected:
        ~Listener() = default;
    };

    // An elapsed time that counts as long gone.
    static constexpr int32_t kReleasedElapsed = 100000;

    // The node (null: the bar shows nothing) hangs under the parent at the offset,
    // shown; the countdown starts again.
    void attach(kestrel::Node2D* parent, kestrel::ProgressNode* node, const kestrel::Vector2F& offset);
    // Out of the scene; the listener is told and forgotten.
    void detach();
    // Shows the fraction of hit points left; the countdown starts again.
    void setValue(float fraction);

    // Lent by the scene creator's pool; null while the bar is free.
    kestrel::ProgressNode* node = nullptr;
    // Milliseconds since the bar last changed.
    int32_t elapsed = 0;
    Listener* listener = nullptr;
};
