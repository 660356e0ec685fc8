#pragma once

#include <string>

namespace kestrel {

// The scripts' entry to the network side of the device (the global "network"). One
// per process, made on first use and kept to the end.
class Network {
public:
    static Network* instance();

    const std::string& deviceId() const { return deviceId_; }
    const std::string& deviceName() const { return deviceName_; }

private:
    Network() = default;

    std::string deviceId_;
    std::string deviceName_ = "pc-windows";
};

}  // namespace kestrel
