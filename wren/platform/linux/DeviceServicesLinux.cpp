#include "wren/platform/linux/DeviceServicesLinux.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "wren/base/Ref.h"

extern char** environ;

namespace wren {
namespace {

// The URLs kept for the tests: the newest ones, so that a long run keeps a few.
constexpr size_t kKeptUrls = 32;

struct Record {
    std::vector<std::string> urls;
    int spinners = 0;
    int spinnerStarts = 0;
    // The opener last started, until it is seen to have ended; 0 for none.
    pid_t opener = 0;
};

Record& record() {
    static Record r;
    return r;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Whether the opener last started still runs; one that ended is reaped here (its exit
// status is of no interest), so that at most one is ever left behind, as a zombie
// until the next look.
bool openerRuns() {
    pid_t& opener = record().opener;
    // 0: still running. Anything else: it ended, or was reaped by someone else.
    if (opener != 0 && waitpid(opener, nullptr, WNOHANG) != 0) opener = 0;
    return opener != 0;
}

// The URL is one argument of the opener: no shell ever reads it. One opener at a time:
// it hands the URL on and ends within moments, so one still running is stuck or
// flooded, and more of them would only pile up.
void spawnOpener(const std::string& url) {
    if (openerRuns()) {
        log("xdg-open still runs: a URL was not opened");
        return;
    }
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        log("cannot start xdg-open");
        return;
    }
    record().opener = pid;
}

}  // namespace

void openURL(const std::string& url) {
    std::vector<std::string>& urls = record().urls;
    if (urls.size() == kKeptUrls) urls.erase(urls.begin());
    urls.push_back(url);
    if (hasDisplay()) spawnOpener(url);
}

void showActivityIndicator(bool show) {
    Record& r = record();
    if (show) {
        r.spinners = 1;
        ++r.spinnerStarts;
    } else {
        r.spinners = 0;
    }
}

namespace platform {

const std::vector<std::string>& openedURLs() { return record().urls; }
bool openerRunning() { return openerRuns(); }
int activityIndicatorCount() { return record().spinners; }
int activityIndicatorStarts() { return record().spinnerStarts; }
void resetDeviceServices() {
    // An opener still running stays known: the next one waits for it all the same.
    const pid_t opener = record().opener;
    record() = Record();
    record().opener = opener;
}

}  // namespace platform
}  // namespace wren
