#pragma once

#include <string>

namespace wren {

// Hands the URL to the system, which switches to the browser or to the application
// that handles it. Main thread only.
void openURL(const std::string& url);

// The busy spinner centred over the game view: showing it again restarts the one
// already there; hiding it when none is shown does nothing. Main thread only.
void showActivityIndicator(bool show);

}  // namespace wren
