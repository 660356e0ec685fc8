#pragma once

#include <string>
#include <vector>

#include "wren/platform/DeviceServices.h"

namespace wren::platform {

// What the desktop stand-ins of the device services did, for tests. Main thread only.
// The URLs handed to openURL, in order: the newest 32. Where a display exists each one
// was also given to xdg-open (started directly, never through a shell), unless the
// xdg-open started before still ran: one runs at a time.
const std::vector<std::string>& openedURLs();
// An xdg-open that openURL started still runs.
bool openerRunning();
// Spinners on the game view (0 or 1), and how often one was started.
int activityIndicatorCount();
int activityIndicatorStarts();
void resetDeviceServices();

}  // namespace wren::platform
