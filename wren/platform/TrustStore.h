#pragma once

#include <string>

namespace wren {

// The certificate authorities that TLS peers are checked against, process-wide: a
// PEM file, or empty for the system's own store. Verification itself is never
// switched off. Any thread.
std::string trustedCertificatesFile();
void setTrustedCertificatesFile(const std::string& path);

}  // namespace wren
