#pragma once

#include <functional>
#include <memory>

namespace wren::platform {

// The stand-in for the phone's motion sensors. This machine has none: samples come
// from whoever injects them (tests, a tool), from any thread, and reach every
// manager whose updates are on, on the main thread, as the phone delivers them on
// the queue that started the updates.
class MotionManager {
public:
    struct Sample {
        double x = 0;
        double y = 0;
        double z = 0;
        // Seconds, as the sensor stamps it.
        double timestamp = 0;
    };
    using Handler = std::function<void(const Sample&)>;

    static constexpr double kDefaultUpdateInterval = 0.1;

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    // Kept for the sensor; injected samples come when they are injected.
    void setAccelerometerUpdateInterval(double seconds);
    double accelerometerUpdateInterval() const;

    // Call on the main thread. A second start replaces the handler.
    void startAccelerometerUpdates(Handler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const;

    // One sample of the device, for every manager whose updates are on.
    static void injectSample(const Sample& sample);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace wren::platform
