#pragma once

#include <curl/curl.h>

namespace kestrel {

// Where every libcurl transfer of the program gets its handle, so that all of them
// speak with the same safety: only http and https, redirects included (a file:// or
// other URL from a script or a server would reach local files or services); the TLS
// peer and its host name always verified, against the system's store or the file
// wren::setTrustedCertificatesFile names; no signals (transfers run on worker
// threads); resolved names and TLS sessions shared between transfers. Any thread.

// An easy handle for one transfer of `url`, with the options above set. Handles are
// never reused: one reused carries a stale header of its last transfer into the next,
// which a response opening with a folded header line then reads after it was freed.
// Null when libcurl cannot start.
CURL* newHttpHandle(const char* url);
// Frees a handle of newHttpHandle; null does nothing.
void freeHttpHandle(CURL* handle);
// What curl_easy_perform does, in an event loop kept from earlier transfers: it holds
// their open connections and the loaded trust store, which a loop made for each
// transfer would build again.
CURLcode performHttpTransfer(CURL* handle);
// When no handle is left: closes the kept loops and the share and cleans libcurl up
// (the engine layer's shutdown). False, changing nothing, while any handle lives.
bool releaseHttpWhenIdle();

}  // namespace kestrel
