#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace wren {

// Six bytes of a network interface's hardware address.
using HardwareAddress = std::array<uint8_t, 6>;

// Where the device's Wi-Fi hardware address is read. Tests install their own.
class HardwareAddressSource {
public:
    virtual ~HardwareAddressSource() = default;
    // False when the address cannot be read; `out` is then left alone.
    virtual bool read(HardwareAddress& out) = 0;
};

// The installed source, else the platform's.
HardwareAddressSource* getHardwareAddressSource();
// Installs `source` (not owned); null goes back to the platform's.
void setHardwareAddressSource(HardwareAddressSource* source);

// The device keychain: one text per item identifier, kept when the application is
// removed and installed again. Empty when the item holds nothing (or cannot be read).
std::string readKeychainItem(const std::string& item);
// False when the text could not be stored; the item keeps what it held.
bool writeKeychainItem(const std::string& item, const std::string& value);

// The hardware model identifier (a phone's model code, the machine type here).
std::string deviceModelName();
// The identifier the device offers to advertisers; empty where it has none.
std::string advertisingIdentifier();

}  // namespace wren
