#pragma once

#include <string>

namespace kestrel {

// URLs as the network code reads them, with libcurl's parser, so that what is
// checked here is what a transfer would use.

// An absolute http or https URL.
bool isWebUrl(const std::string& url);

// The URL as a log line may show it: scheme, host, port and path. The query and the
// fragment can carry session data and the user part a password: they are left out.
std::string urlForLog(const std::string& url);

}  // namespace kestrel
