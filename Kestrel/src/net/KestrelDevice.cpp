// The facade's device services.

#include <cctype>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/net/Network.h"
#include "Kestrel/src/net/WebUrl.h"
#include "wren/platform/DeviceIdentity.h"
#include "wren/platform/DeviceServices.h"

namespace kestrel {

void Kestrel::openUrl(const char* url) {
    const std::string text = url ? url : "";
    // A script's file:// or custom-scheme URL would have the system open local files
    // or other programs.
    if (!isWebUrl(text)) {
        Logger::instance()->error("kestrel", "refused to open a URL that is not http or https: %s",
                                  urlForLog(text).c_str());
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
