#pragma once

#include "wren/platform/linux/MotionManager.h"

namespace wren {
class Acceleration;
}

namespace wren::platform {

// Receives the motion samples, turns them to match how the interface is held and
// dispatches each as an acceleration event through the director's event dispatcher,
// on the main thread.
class WRAccelerometerDispatcher {
public:
    // Made on first use; the name keeps its old spelling, which callers use.
    static WRAccelerometerDispatcher* sharedAccelerometerDispather();
    // Switches the updates off and releases the shared dispatcher.
    static void destroyInstance();

    void setAccelerometerEnabled(bool enabled);
    void setAccelerometerInterval(float seconds);
    bool isAccelerometerEnabled() const;
    float accelerometerInterval() const;

    // One sample: x and y turned by the status-bar orientation, z and the time as
    // they came.
    void accelerometer(const MotionManager::Sample& sample);

private:
    WRAccelerometerDispatcher();
    ~WRAccelerometerDispatcher();

    Acceleration* acceleration_;
    MotionManager* motionManager_;
};

}  // namespace wren::platform
