/*
 * Gives scripts a device identity and HTTP requests that are already started. The identifier
 * starts as text, either the hardware address or a UUID from the keychain, and is then hashed, so
 * both sources end in the same form. init stores the result once, and the accessors return that
 * copy without touching the device again.
 */
#include "Kestrel/src/net/Network.h"

#include <cstdio>
#include <random>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "wren/platform/DeviceIdentity.h"

namespace kestrel {
namespace {

// A random (version 4) UUID in its canonical text: upper-case hexadecimal digits in
// groups of 8, 4, 4, 4 and 12.
std::string randomUuid() {
    std::random_device random;
    uint8_t bytes[16];
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        // Each 32-bit draw fills four bytes, lowest first, so the array's size must stay a
        // multiple of four.
        const uint32_t word = random();
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    // The high half becomes the version digit and the low half stays random: 0xAB turns into 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits become binary 10, the standard variant: 0xFF turns into 0xBF.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    // 32 digits, 4 hyphens and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace

Network* Network::instance() {
    static Network network;
    return &network;
}

bool Network::init() {
    deviceId_ = uniqueGlobalDeviceIdentifier();
    deviceName_ = wren::deviceModelName();
    return true;
}

std::string Network::makeMd5(const char* text) const { return MD5(std::string(text ? text : "")).toString(); }

WRHTTPRequest* Network::createHTTPRequest(WRHTTPRequestDelegate* delegate, const char* url, const char* session,
                                          int method) {
    WRHTTPRequest* request = WRHTTPRequest::createWithUrl(delegate, url, session, method);
    if (request) request->start();
    return request;
}

WRHTTPRequest* Network::createHTTPRequestLua(const char* callbackName, const char* url, const char* session,
                                             int method, lua_State* L) {
    WRHTTPRequest* request = WRHTTPRequest::createWithUrlLua(callbackName, url, session, method, L);
    if (request) request->start();
    return request;
}

std::string Network::macAddress() {
    wren::HardwareAddress address{};
    if (!wren::getHardwareAddressSource()->read(address)) return std::string();
    // 12 digits, 5 colons and the closing zero.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    return text;
}

std::string Network::uniqueGlobalDeviceIdentifier() {
    std::string text = macAddress();
    // An address that cannot be read at all gives no more to go on than a hidden one.
    if (text.empty() || text == kHiddenAddress || text == kHiddenAddressBare) {
        text = wren::readKeychainItem(kIdentifierItem);
        if (text.empty()) {
            text = randomUuid();
            // A failed write is not fatal: this run goes on with the new UUID.
            if (!wren::writeKeychainItem(kIdentifierItem, text)) {
                Logger::instance()->warn("kestrel", "the device identifier cannot be kept; it changes with each start");
            }
        }
    }
    // The hash covers the exact text, so changing its letter case or separators would change the
    // identifier of existing devices.
    return MD5(text).toString();
}

}  // namespace kestrel
