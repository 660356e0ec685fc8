#pragma once

namespace kestrel {

// Shakes the camera when an effect marked "shake" finishes. The game's camera
// controller registers itself with the effect manager and takes itself off again
// before it goes.
class CameraShakerInstance {
public:
    virtual void onShakeStart() = 0;

protected:
    ~CameraShakerInstance() = default;
};

}  // namespace kestrel
