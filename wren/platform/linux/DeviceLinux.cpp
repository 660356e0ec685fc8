// The device services of wren::Device that this machine's stand-ins answer: screen
// density and the accelerometer. (Text bitmaps are drawn elsewhere.)
#include "wren/platform/Device.h"

#include "wren/platform/linux/Device.h"
#include "wren/platform/linux/WRAccelerometerDispatcher.h"

namespace wren {

namespace {

// Filled on the first call, on the main thread, and kept: a screen change is not noticed.
int g_dpi = -1;

}  // namespace

int Device::getDPI() {
    if (g_dpi == -1) g_dpi = platform::dotsPerInch(platform::screenScale(), platform::userInterfaceIdiom());
    return g_dpi;
}

void Device::setAccelerometerEnabled(bool enabled) {
    platform::WRAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(enabled);
}

void Device::setAccelerometerInterval(float seconds) {
    platform::WRAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(seconds);
}

}  // namespace wren
