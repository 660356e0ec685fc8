/*
 * Keeps one shared listener on the motion manager and turns its samples into acceleration events.
 * Enabling it hands the motion manager a callback; each sample then goes to accelerometer(), which
 * copies it into one reused Acceleration, turns x and y by the status-bar orientation and
 * dispatches the event. destroyInstance() clears the shared pointer, so a later request makes a
 * fresh dispatcher.
 */
#include "wren/platform/linux/WRAccelerometerDispatcher.h"

#include "wren/base/Director.h"
#include "wren/base/EventAcceleration.h"
#include "wren/base/EventDispatcher.h"
#include "wren/platform/linux/Device.h"

namespace wren::platform {

namespace {

WRAccelerometerDispatcher* g_sharedAccelerometer = nullptr;

}  // namespace

WRAccelerometerDispatcher* WRAccelerometerDispatcher::sharedAccelerometerDispather() {
    if (!g_sharedAccelerometer) g_sharedAccelerometer = new WRAccelerometerDispatcher();
    return g_sharedAccelerometer;
}

void WRAccelerometerDispatcher::destroyInstance() {
    delete g_sharedAccelerometer;
    g_sharedAccelerometer = nullptr;
}

WRAccelerometerDispatcher::WRAccelerometerDispatcher()
    : acceleration_(new Acceleration()), motionManager_(new MotionManager()) {}

WRAccelerometerDispatcher::~WRAccelerometerDispatcher() {
    // The callback captured this dispatcher's address, so updates stop before the objects it uses
    // are freed.
    motionManager_->stopAccelerometerUpdates();
    delete motionManager_;
    acceleration_->release();
}

void WRAccelerometerDispatcher::setAccelerometerEnabled(bool enabled) {
    if (enabled) {
        motionManager_->startAccelerometerUpdates([this](const MotionManager::Sample& sample) { accelerometer(sample); });
    } else {
        motionManager_->stopAccelerometerUpdates();
    }
}

void WRAccelerometerDispatcher::setAccelerometerInterval(float seconds) {
    motionManager_->setAccelerometerUpdateInterval(seconds);
}

bool WRAccelerometerDispatcher::isAccelerometerEnabled() const { return motionManager_->isAccelerometerActive(); }

float WRAccelerometerDispatcher::accelerometerInterval() const {
    return static_cast<float>(motionManager_->accelerometerUpdateInterval());
}

void WRAccelerometerDispatcher::accelerometer(const MotionManager::Sample& sample) {
    acceleration_->x = sample.x;
    acceleration_->y = sample.y;
    acceleration_->z = sample.z;
    acceleration_->timestamp = sample.timestamp;
    const double x = sample.x;
    const double y = sample.y;
    // The fields already hold the raw sample, so portrait changes nothing and an unknown
    // orientation sends x and y unturned.
    switch (statusBarOrientation()) {
    case kOrientationPortrait:
        break;
    case kOrientationPortraitUpsideDown:
        // A half turn negates both axes; they stay where they are.
        acceleration_->x = -x;
        acceleration_->y = -y;
        break;
    case kOrientationLandscapeRight:
        // A quarter turn swaps the axes and negates one: a sample of (0.2, -0.9) becomes (0.9,
        // 0.2) here and (-0.9, -0.2) in landscape left.
        acceleration_->x = -y;
        acceleration_->y = x;
        break;
    case kOrientationLandscapeLeft:
        acceleration_->x = y;
        acceleration_->y = -x;
        break;
    default:
        log("unknow orientation");
        break;
    }
    // The event lives on the stack and is gone when this call returns, so listeners must not keep
    // a pointer to it.
    EventAcceleration event(*acceleration_);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace wren::platform
