#include "wren/platform/TrustStore.h"

#include <mutex>

namespace wren {
namespace {

// The desktop has no trust store of the device's: the system's CA bundle serves,
// unless a file is named here.
std::mutex s_mutex;
std::string s_file;

}  // namespace

std::string trustedCertificatesFile() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_file;
}

void setTrustedCertificatesFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_file = path;
}

}  // namespace wren
