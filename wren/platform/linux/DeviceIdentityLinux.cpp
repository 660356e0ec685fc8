/*
 * Supplies what identifies this device: a hardware address, small stored items and the machine
 * name. Address reads go to an installed source if there is one, else to a reader of the kernel's
 * per-interface files, which picks an interface and parses its text. Stored items are looked up by
 * a checked name that becomes a file path; reading and writing share that path, so they agree on
 * where an item lies.
 */
#include "wren/platform/linux/DeviceIdentityLinux.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "wren/platform/FileUtils.h"
#include "wren/platform/PrivateFile.h"

namespace wren {
namespace {

// Borrowed, not owned: nothing here deletes it, so it must outlive its use or be replaced first.
HardwareAddressSource* s_installed = nullptr;

// At most `limit` bytes of a small file; empty when it cannot be read.
std::string readSmallFile(const std::string& path, size_t limit) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::string();
    std::string text(limit, '\0');
    // Shrinks the buffer to the bytes really read, since the file may be shorter than the limit.
    text.resize(std::fread(text.data(), 1, limit, file));
    std::fclose(file);
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string configuredInterface() {
    const char* name = std::getenv("SKYFORT_NET_INTERFACE");
    return name ? name : "";
}

}  // namespace

HardwareAddressSource* getHardwareAddressSource() {
    if (s_installed) return s_installed;
    // Built on the first call that finds no installed source; the interface name is read from the
    // environment then and kept for the rest of the run.
    static platform::SysfsHardwareAddress device("/sys/class/net", configuredInterface());
    return &device;
}

// Null brings back the device's own source.
void setHardwareAddressSource(HardwareAddressSource* source) { s_installed = source; }

std::string readKeychainItem(const std::string& item) {
    const std::string path = platform::keychainItemPath(item);
    // An item is a short text; anything longer is not one of ours.
    return path.empty() ? std::string() : readSmallFile(path, 1024);
}

bool writeKeychainItem(const std::string& item, const std::string& value) {
    const std::string path = platform::keychainItemPath(item);
    return !path.empty() && writePrivateFile(path, value);
}

std::string deviceModelName() {
    struct utsname names {};
    return uname(&names) == 0 ? std::string(names.machine) : std::string();
}

// This platform offers no such identifier, so callers get an empty string.
std::string advertisingIdentifier() { return std::string(); }

namespace platform {

SysfsHardwareAddress::SysfsHardwareAddress(std::string root, std::string interfaceName)
    : root_(std::move(root)), interfaceName_(std::move(interfaceName)) {}

bool SysfsHardwareAddress::parse(const std::string& text, HardwareAddress& out) {
    std::string trimmed = text;
    if (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    // Six pairs of digits and five colons make 17 characters.
    if (trimmed.size() != 17) return false;
    HardwareAddress address{};
    for (size_t i = 0; i < address.size(); ++i) {
        const int high = hexDigit(trimmed[i * 3]);
        const int low = hexDigit(trimmed[i * 3 + 1]);
        // Pair i starts at 3 * i, with its colon at 3 * i + 2; the last pair, at 15 and 16, has
        // none, hence i < 5.
        if (high < 0 || low < 0 || (i < 5 && trimmed[i * 3 + 2] != ':')) return false;
        address[i] = static_cast<uint8_t>(high * 16 + low);
    }
    out = address;
    return true;
}

bool SysfsHardwareAddress::readInterface(const std::string& name, HardwareAddress& out) const {
    return parse(readSmallFile(root_ + "/" + name + "/address", 64), out);
}

bool SysfsHardwareAddress::read(HardwareAddress& out) {
    // A configured interface is the only one tried: if it fails there is no fallback, and an
    // all-zero address is accepted from it.
    if (!interfaceName_.empty()) return readInterface(interfaceName_, out);
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a root that cannot be opened gives an empty range instead of an
    // exception, and the search then returns false.
    for (const auto& entry : std::filesystem::directory_iterator(root_, ec)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting keeps the choice the same from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        HardwareAddress address{};
        if (readInterface(name, address) && address != HardwareAddress{}) {
            out = address;
            return true;
        }
    }
    return false;
}

std::string keychainItemPath(const std::string& item) {
    // Names with a slash, and the two dot names, are refused so that an item stays directly in the
    // writable folder.
    if (item.empty() || item == "." || item == ".." || item.find('/') != std::string::npos) return std::string();
    // No separator is added, so the writable path has to end in one.
    return FileUtils::getInstance()->getWritablePath() + item + ".keychain";
}

}  // namespace platform
}  // namespace wren
