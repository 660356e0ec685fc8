#include "wren/platform/linux/DeviceServicesLinux.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "wren/base/Ref.h"

extern char** environ;

namespace wren {
namespace {

struct Record {
    std::vector<std::string> urls;
    int spinners = 0;
    int spinnerStarts = 0;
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

// The URL is one argument of the opener: no shell ever reads it.
void spawnOpener(const std::string& url) {
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        log("cannot start xdg-open");
        return;
    }
    // The opener hands the URL on and ends; its exit status is of no interest, but
    // it must not stay behind as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

void openURL(const std::string& url) {
    record().urls.push_back(url);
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
int activityIndicatorCount() { return record().spinners; }
int activityIndicatorStarts() { return record().spinnerStarts; }
void resetDeviceServices() { record() = Record(); }

}  // namespace platform
}  // namespace wren
