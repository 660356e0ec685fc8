#pragma once

#include <string>

struct lua_State;

namespace kestrel {

class WRHTTPRequest;
class WRHTTPRequestDelegate;

enum : int {
    kWRNetworkStatusNotReachable = 0,
    kWRNetworkStatusReachableViaWiFi = 1,
    kWRNetworkStatusReachableViaWWAN = 2,
};

// The scripts' entry to the network side of the device (the global "network"): the
// device identifier and model, MD5 and create-and-start shortcuts for HTTP requests.
// One per process through `instance`, made on first use; the engine layer initialises
// it when it starts. Main thread only.
class Network {
public:
    static Network* instance();

    // A facade of its own, as a fresh start of the program would make it (tests).
    Network() = default;

    // Reads the device identifier and the model name; true.
    bool init();
    // Nothing to close: the engine layer's shutdown ends the running requests.
    void close() {}

    // Fixed answers; none of them looks at the network.
    bool isLocalWiFiAvailable() const { return true; }
    bool isInternetConnectionAvailable() const { return true; }
    bool isHostNameReachable(const char*) const { return true; }
    int getInternetConnectionStatus() const { return kWRNetworkStatusNotReachable; }

    // Empty until `init`.
    const std::string& deviceId() const { return deviceId_; }
    // "pc-windows" until `init`, then the hardware model identifier.
    const std::string& deviceName() const { return deviceName_; }

    // 32 lower-case hexadecimal digits of the text's bytes (up to a zero byte); a
    // null text counts as empty.
    std::string makeMd5(const char* text) const;

    // createWithUrl or createWithUrlLua, then start: the request already runs (null when
    // the creation was refused).
    WRHTTPRequest* createHTTPRequest(WRHTTPRequestDelegate* delegate, const char* url, const char* session,
                                     int method);
    // The callback is called in the main state of the script system `L` belongs to
    // (null: the script system's), as createWithUrlLua does; null when that refuses it.
    WRHTTPRequest* createHTTPRequestLua(const char* callbackName, const char* url, const char* session, int method,
                                        lua_State* L = nullptr);

    // The device identifier: the MD5 of the Wi-Fi hardware address in upper-case colon
    // form or, where that address is hidden or unreadable, of a random UUID kept in
    // the keychain (made and stored on first need).
    static std::string uniqueGlobalDeviceIdentifier();
    // The Wi-Fi hardware address as "AA:BB:CC:DD:EE:0F"; empty when it cannot be read.
    static std::string macAddress();

    // The address a device shows when it hides its own, in both its forms.
    static constexpr const char* kHiddenAddress = "02:00:00:00:00:00";
    static constexpr const char* kHiddenAddressBare = "020000000000";
    // The keychain item holding the UUID.
    static constexpr const char* kIdentifierItem = "QM_RAV_IDENTIFIER";

private:
    std::string deviceId_;
    std::string deviceName_ = "pc-windows";
};

}  // namespace kestrel
