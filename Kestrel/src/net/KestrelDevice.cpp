// The facade's device services.

#include <cctype>
#include <cstdint>
#include <deque>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/net/Network.h"
#include "Kestrel/src/net/WebUrl.h"
#include "wren/platform/Clock.h"
#include "wren/platform/DeviceIdentity.h"
#include "wren/platform/DeviceServices.h"

namespace kestrel {
namespace {

// Scripts open a page when the player asks for one (a store link, a forum): a few in a
// minute at the very most. A script that opens them in a loop would bury the player
// under browser windows, so past this many in a minute calls are dropped.
constexpr size_t kOpenedUrlsPerMinute = 4;
constexpr uint64_t kMinuteMillis = 60000;

// Whether another URL may be opened now; counts it when it may. Main thread only.
bool mayOpenAnotherUrl() {
    static std::deque<uint64_t> opened;  // when the URLs of the last minute were opened
    const uint64_t now = wren::getClock()->monotonicMilliseconds();
    // A time ahead of now is of another clock (tests swap clocks): it counts no more.
    while (!opened.empty() && (opened.front() > now || now - opened.front() >= kMinuteMillis)) opened.pop_front();
    if (opened.size() >= kOpenedUrlsPerMinute) return false;
    opened.push_back(now);
    return true;
}

}  // namespace

void Kestrel::openUrl(const char* url) {
    const std::string text = url ? url : "";
    // A script's file:// or custom-scheme URL would have the system open local files
    // or other programs.
    if (!isWebUrl(text)) {
        Logger::instance()->error("kestrel", "refused to open a URL that is not http or https: %s",
                                  urlForLog(text).c_str());
        return;
    }
    if (!mayOpenAnotherUrl()) {
        Logger::instance()->error("kestrel", "dropped a URL to open: %zu were opened in the last minute: %s",
                                  kOpenedUrlsPerMinute, urlForLog(text).c_str());
        return;
    }
    wren::openURL(text);
}

std::string Kestrel::getAdvertisingIndentifier() { return wren::advertisingIdentifier(); }

std::string Kestrel::getMacAddress() {
    std::string address = Network::macAddress();
    if (address.empty()) return Network::kHiddenAddress;
    for (char& c : address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return address;
}

void Kestrel::showActivityIndicator(bool show) { wren::showActivityIndicator(show); }

}  // namespace kestrel
