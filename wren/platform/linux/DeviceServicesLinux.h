#pragma once

#include <string>
#include <vector>

#include "wren/platform/DeviceServices.h"

namespace wren::platform {

// What the desktop stand-ins of the device services did, for tests. Main thread only.
// Every URL handed to openURL, in order. Where a display exists each one was also
// given to xdg-open (started directly, never through a shell).
const std::vector<std::string>& openedURLs();
// Spinners on the game view (0 or 1), and how often one was started.
int activityIndicatorCount();
int activityIndicatorStarts();
void resetDeviceServices();

}  // namespace wren::platform
