#include "Kestrel/src/net/WebUrl.h"

#include <curl/curl.h>

namespace kestrel {
namespace {

// One parsed URL; parts are read as libcurl gives them.
class ParsedUrl {
public:
    ParsedUrl(const std::string& url, unsigned int flags) : handle_(curl_url()) {
        ok_ = handle_ && curl_url_set(handle_, CURLUPART_URL, url.c_str(), flags) == CURLUE_OK;
    }
    ~ParsedUrl() { curl_url_cleanup(handle_); }
    ParsedUrl(const ParsedUrl&) = delete;
    ParsedUrl& operator=(const ParsedUrl&) = delete;

    bool ok() const { return ok_; }
    std::string part(CURLUPart which) const {
        char* text = nullptr;
        if (curl_url_get(handle_, which, &text, 0) != CURLUE_OK || !text) return std::string();
        std::string out(text);
        curl_free(text);
        return out;
    }

private:
    CURLU* handle_;
    bool ok_ = false;
};

}  // namespace

bool isWebUrl(const std::string& url) {
    const ParsedUrl parsed(url, CURLU_NON_SUPPORT_SCHEME);
    if (!parsed.ok()) return false;
    const std::string scheme = parsed.part(CURLUPART_SCHEME);
    return scheme == "http" || scheme == "https";
}

std::string urlForLog(const std::string& url) {
    // A transfer takes a URL without a scheme as http: the log reads it the same way.
    const ParsedUrl parsed(url, CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME);
    if (!parsed.ok()) return "(not a URL)";
    std::string text = parsed.part(CURLUPART_SCHEME) + "://" + parsed.part(CURLUPART_HOST);
    const std::string port = parsed.part(CURLUPART_PORT);
    if (!port.empty()) text += ":" + port;
    return text + parsed.part(CURLUPART_PATH);
}

}  // namespace kestrel
