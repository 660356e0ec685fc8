#pragma once

#include <string>

#include "wren/platform/DeviceIdentity.h"

namespace wren::platform {

// The hardware address as the kernel shows it under /sys/class/net: the interface
// named by SKYFORT_NET_INTERFACE when that is set, else the first interface in name
// order that has a six-byte address other than all zeros (the loopback's).
class SysfsHardwareAddress : public HardwareAddressSource {
public:
    // `root` holds one folder per interface; an empty `interfaceName` takes the
    // first one as above.
    explicit SysfsHardwareAddress(std::string root = "/sys/class/net", std::string interfaceName = {});

    bool read(HardwareAddress& out) override;

    // "aa:bb:cc:dd:ee:0f" (either case, an optional line end after it).
    static bool parse(const std::string& text, HardwareAddress& out);

private:
    bool readInterface(const std::string& name, HardwareAddress& out) const;

    std::string root_;
    std::string interfaceName_;
};

// There is no keychain on this desktop: each item is a file of the writable folder,
// readable by the owner only, replaced as a whole. This is its path; empty for an
// item name that is not a plain file name.
std::string keychainItemPath(const std::string& item);

}  // namespace wren::platform
