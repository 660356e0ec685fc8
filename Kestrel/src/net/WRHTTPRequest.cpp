#include "Kestrel/src/net/WRHTTPRequest.h"

#include <curl/curl.h>
#include <lua.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/net/WebUrl.h"
#include "Kestrel/src/script/LuaFunctor.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptFiles.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/TrustStore.h"

namespace kestrel {
namespace {

constexpr const char* kHttpTag = "http";
constexpr long kDefaultTimeoutSeconds = 300;
// The body grows in steps of this many bytes (libcurl hands over at most 16 KiB at a
// time), which keeps reallocations few.
constexpr size_t kBodyStep = 32768;
constexpr size_t kDefaultMaxResponseBytes = size_t{64} << 20;
// Only the web: a script's file:// or other URL would reach local files or services.
constexpr const char* kProtocols = "http,https";

// What every request shares: libcurl's global state, the requests alive (main thread)
// and the count of running workers, which the shutdown waits for. Never destroyed: a
// worker may still be on its way out when the process ends.
struct Transfers {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    bool curlReady = false;
    std::vector<WRHTTPRequest*> live;
    std::atomic<size_t> maxResponseBytes{kDefaultMaxResponseBytes};
    // Each request has a handle of its own, but they share open connections, resolved
    // names and TLS sessions: the scripts talk to the same few servers again and again,
    // and a new connection (and handshake) for each request would cost more than the
    // request itself. Cookies stay with each request.
    CURLSH* share = nullptr;
    std::mutex shareLocks[CURL_LOCK_DATA_LAST];
};

Transfers& transfers() {
    static Transfers* shared = new Transfers();
    return *shared;
}

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Transfers*>(user)->shareLocks[data].lock();
}

void unlockShare(CURL*, curl_lock_data data, void* user) { static_cast<Transfers*>(user)->shareLocks[data].unlock(); }

// libcurl's global state and the share, once before any handle.
CURLSH* ensureCurl() {
    Transfers& t = transfers();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.curlReady) t.curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (t.curlReady && !t.share) {
        t.share = curl_share_init();
        if (t.share) {
            curl_share_setopt(t.share, CURLSHOPT_LOCKFUNC, lockShare);
            curl_share_setopt(t.share, CURLSHOPT_UNLOCKFUNC, unlockShare);
            curl_share_setopt(t.share, CURLSHOPT_USERDATA, &t);
            for (curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
                curl_share_setopt(t.share, CURLSHOPT_SHARE, data);
            }
        }
    }
    return t.share;
}

wren::Scheduler* scheduler() { return wren::Director::getInstance()->getScheduler(); }

const std::string& emptyHttpText() {
    static const std::string empty;
    return empty;
}

const std::vector<std::string>& emptyLines() {
    static const std::vector<std::string> empty;
    return empty;
}

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

// The form's name for a missing one.
const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// libcurl's callbacks, run on the worker.
struct TransferCallbacks {
    static size_t body(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<WRHTTPRequest*>(user);
        const size_t bytes = size * count;
        if (bytes > WRHTTPRequest::maxResponseBytes() - std::min(request->length_, WRHTTPRequest::maxResponseBytes())) {
            request->bodyTooLarge_ = true;
            return 0;  // fails the transfer; nothing past the cap is kept
        }
        return request->appendBody(data, bytes) ? bytes : 0;
    }

    static size_t header(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<WRHTTPRequest*>(user);
        const size_t bytes = size * count;
        // Kept as a zero-terminated text would keep it.
        request->responseHeaders_.emplace_back(data, strnlen(data, bytes));
        return bytes;
    }

    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* request = static_cast<WRHTTPRequest*>(user);
        return request->state_.load(std::memory_order_acquire) == kWRHTTPRequestStateCancelled ? 1 : 0;
    }
};

// ---- creation -----------------------------------------------------------------------

WRHTTPRequest::WRHTTPRequest() { transfers().live.push_back(this); }

WRHTTPRequest::~WRHTTPRequest() {
    state_.store(kWRHTTPRequestStateCleared, std::memory_order_relaxed);
    std::free(body_);
    body_ = nullptr;
    capacity_ = length_ = 0;
    if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
    if (form_) curl_mime_free(static_cast<curl_mime*>(form_));
    scriptCallback_.reset();
    if (started_) scheduler()->unscheduleAllForTarget(static_cast<wren::Ref*>(this));
    std::erase(transfers().live, this);
    forgetScriptOwnership(this);
}

WRHTTPRequest* WRHTTPRequest::createWithUrl(WRHTTPRequestDelegate* delegate, const char* url, const char* session,
                                            int method) {
    auto* request = new WRHTTPRequest();
    request->delegate_ = delegate;
    request->session_ = textOf(session);
    request->init(url, method);
    request->autorelease();
    return request;
}

WRHTTPRequest* WRHTTPRequest::createWithUrlLua(const char* callbackName, const char* url, const char* session,
                                               int method, lua_State* L) {
    auto* request = new WRHTTPRequest();
    request->scriptCallback_ =
        std::make_unique<LuaFunctor>(L ? L : ScriptSystem::instance().state(), textOf(callbackName));
    request->session_ = textOf(session);
    request->init(url, method);
    request->autorelease();
    return request;
}

bool WRHTTPRequest::init(const char* url, int method) {
    CURLSH* share = ensureCurl();
    url_ = textOf(url);
    CURL* curl = curl_easy_init();
    handle_ = curl;
    if (!curl) {
        Logger::instance()->error(kHttpTag, "cannot make a transfer for %s", urlForLog(url_).c_str());
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "libcurl");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kDefaultTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kDefaultTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (share) curl_easy_setopt(curl, CURLOPT_SHARE, share);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string authorities = wren::trustedCertificatesFile();
    if (!authorities.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.c_str());
    if (method == kWRHTTPRequestMethodPOST) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, "");
    }
    return true;
}

// ---- settings -------------------------------------------------------------------------

bool WRHTTPRequest::refuseSetting(const char* what) const {
    if (launched_ || !handle_) {
        Logger::instance()->warn(kHttpTag, "%s ignored: the transfer of %s has begun", what, urlForLog(url_).c_str());
        return true;
    }
    return false;
}

void WRHTTPRequest::setRequestUrl(const char* url) {
    if (refuseSetting("setRequestUrl")) return;
    url_ = textOf(url);
    curl_easy_setopt(static_cast<CURL*>(handle_), CURLOPT_URL, url_.c_str());
}

void WRHTTPRequest::addRequestHeader(const char* line) {
    if (refuseSetting("addRequestHeader")) return;
    requestHeaders_.push_back(textOf(line));
}

void WRHTTPRequest::addPOSTValue(const char* key, const char* value) {
    if (refuseSetting("addPOSTValue")) return;
    postValues_[textOf(key)] = textOf(value);
}

void WRHTTPRequest::setPOSTData(const char* data) {
    if (refuseSetting("setPOSTData")) return;
    postValues_.clear();
    CURL* curl = static_cast<CURL*>(handle_);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, orEmpty(data));
}

void WRHTTPRequest::addFormFile(const char* name, const char* filePath, const char* contentType) {
    if (refuseSetting("addFormFile")) return;
    const std::string path = scriptWritablePath(filePath, "upload");
    if (path.empty()) return;
    if (!form_) form_ = curl_mime_init(static_cast<CURL*>(handle_));
    curl_mimepart* part = curl_mime_addpart(static_cast<curl_mime*>(form_));
    curl_mime_name(part, orEmpty(name));
    // Read at the transfer, under its own base name, as a file part always was.
    if (curl_mime_filedata(part, path.c_str()) != CURLE_OK) {
        Logger::instance()->warn(kHttpTag, "the file to upload is not readable: %s", path.c_str());
    }
    if (contentType) curl_mime_type(part, contentType);
}

void WRHTTPRequest::addFormContents(const char* name, const char* value) {
    if (refuseSetting("addFormContents")) return;
    if (!form_) form_ = curl_mime_init(static_cast<CURL*>(handle_));
    curl_mimepart* part = curl_mime_addpart(static_cast<curl_mime*>(form_));
    curl_mime_name(part, orEmpty(name));
    curl_mime_data(part, orEmpty(value), CURL_ZERO_TERMINATED);
}

void WRHTTPRequest::setCookieString(const char* text) {
    if (refuseSetting("setCookieString")) return;
    // No text sends no Cookie header at all rather than an empty one.
    curl_easy_setopt(static_cast<CURL*>(handle_), CURLOPT_COOKIE, text && *text ? text : nullptr);
}

void WRHTTPRequest::setAcceptEncoding(int encoding) {
    if (refuseSetting("setAcceptEncoding")) return;
    const char* name = encoding == kWRHTTPRequestAcceptEncodingDeflate ? "deflate"
                       : encoding == kWRHTTPRequestAcceptEncodingGzip  ? "gzip"
                                                                       : "identity";
    curl_easy_setopt(static_cast<CURL*>(handle_), CURLOPT_ACCEPT_ENCODING, name);
}

void WRHTTPRequest::setTimeout(int seconds) {
    if (refuseSetting("setTimeout")) return;
    CURL* curl = static_cast<CURL*>(handle_);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(seconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(seconds));
}

// ---- running --------------------------------------------------------------------------

bool WRHTTPRequest::start() {
    if (started_ || releasedByScript_ || !handle_) {
        Logger::instance()->warn(kHttpTag, "start ignored: %s was started before or cannot run", urlForLog(url_).c_str());
        return false;
    }
    started_ = true;
    state_.store(kWRHTTPRequestStateInProgress, std::memory_order_relaxed);
    curlState_.store(kWRHTTPRequestCURLStateBusy, std::memory_order_relaxed);
    retain();
    holdsItself_ = true;

    CURL* curl = static_cast<CURL*>(handle_);
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TransferCallbacks::body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &TransferCallbacks::header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Turns the cookie engine on without reading any file.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");

    scheduler()->scheduleUpdate(this, 0, false);
    return true;
}

void WRHTTPRequest::launch() {
    launched_ = true;
    Transfers& t = transfers();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        ++t.running;
    }
    try {
        std::thread([this] { perform(); }).detach();
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> lock(t.mutex);
            --t.running;
        }
        errorCode_ = CURLE_FAILED_INIT;
        errorMessage_ = "no thread for the transfer";
        Logger::instance()->error(kHttpTag, "the network is timeout: url<%s> code<%d>, %s", urlForLog(url_).c_str(),
                                  errorCode_, errorMessage_.c_str());
        state_.store(kWRHTTPRequestStateFailed, std::memory_order_release);
        curlState_.store(kWRHTTPRequestCURLStateClosed, std::memory_order_release);
    }
}

bool WRHTTPRequest::appendBody(const char* data, size_t size) {
    const size_t needed = length_ + size + 1;
    if (capacity_ < needed) {
        const size_t capacity = capacity_ + (needed - capacity_ + kBodyStep - 1) / kBodyStep * kBodyStep;
        char* grown = static_cast<char*>(std::realloc(body_, capacity));
        if (!grown) {
            outOfMemory_ = true;
            return false;
        }
        body_ = grown;
        capacity_ = capacity;
    }
    std::memcpy(body_ + length_, data, size);
    length_ += size;
    body_[length_] = '\0';
    return true;
}

void WRHTTPRequest::perform() {
    CURL* curl = static_cast<CURL*>(handle_);
    if (!postValues_.empty()) {
        std::string body;
        for (const auto& [key, value] : postValues_) {
            char* k = curl_easy_escape(curl, key.c_str(), static_cast<int>(key.size()));
            char* v = curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size()));
            body.append(k ? k : "").append("=").append(v ? v : "").append("&");
            curl_free(k);
            curl_free(v);
        }
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : requestHeaders_) {
        if (curl_slist* grown = curl_slist_append(headers, line.c_str())) headers = grown;
    }
    // With both, the multipart form is what goes out.
    if (form_) curl_easy_setopt(curl, CURLOPT_MIMEPOST, static_cast<curl_mime*>(form_));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // A declared length over the cap fails before any byte of the body arrives.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxResponseBytes()));

    CURLcode result = curl_easy_perform(curl);
    if (bodyTooLarge_) result = CURLE_FILESIZE_EXCEEDED;
    if (outOfMemory_) result = CURLE_OUT_OF_MEMORY;

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    responseStatusCode_ = status;
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &cookies) == CURLE_OK && cookies) {
        cookieText_.clear();
        for (curl_slist* entry = cookies; entry; entry = entry->next) cookieText_.append(entry->data).append("\n");
        curl_slist_free_all(cookies);
    }
    curl_easy_cleanup(curl);
    handle_ = nullptr;
    curl_mime_free(static_cast<curl_mime*>(form_));
    form_ = nullptr;
    curl_slist_free_all(headers);

    errorCode_ = result;
    errorMessage_ = result == CURLE_OK ? std::string() : std::string(curl_easy_strerror(result));
    if (result != CURLE_OK) {
        Logger::instance()->error(kHttpTag, "the network is timeout: url<%s> code<%d>, %s", urlForLog(url_).c_str(),
                                  errorCode_, errorMessage_.c_str());
    }
    // The hand-over: everything above is published by the state, and the transfer
    // state tells the main thread that this thread is done with the request.
    state_.store(result == CURLE_OK ? kWRHTTPRequestStateCompleted : kWRHTTPRequestStateFailed,
                 std::memory_order_release);
    curlState_.store(kWRHTTPRequestCURLStateClosed, std::memory_order_release);

    Transfers& t = transfers();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        --t.running;
    }
    t.idle.notify_all();
}

void WRHTTPRequest::cancel() {
    delegate_ = nullptr;
    int32_t state = kWRHTTPRequestStateIdle;
    if (!state_.compare_exchange_strong(state, kWRHTTPRequestStateCancelled, std::memory_order_acq_rel)) {
        state = kWRHTTPRequestStateInProgress;
        state_.compare_exchange_strong(state, kWRHTTPRequestStateCancelled, std::memory_order_acq_rel);
    }
}

void WRHTTPRequest::update(float) {
    if (!started_ || delivered_) return;
    if (!launched_) {
        if (getState() == kWRHTTPRequestStateInProgress) {
            launch();
            return;
        }
        // Cancelled before its hand-over: no worker ever ran.
        curlState_.store(kWRHTTPRequestCURLStateClosed, std::memory_order_relaxed);
    } else if (getState() == kWRHTTPRequestStateInProgress) {
        return;
    }
    wren::Scheduler* s = scheduler();
    s->unscheduleAllForTarget(static_cast<wren::Ref*>(this));
    s->schedule(wren::scheduleSelector(&WRHTTPRequest::checkCURLState), this, 0, false);
    // A receiver may drop the request's hold on itself (checkCURLState is bound).
    retain();
    deliver();
    release();
}

void WRHTTPRequest::deliver() {
    delivered_ = true;
    const int32_t state = getState();
    // Taken out first: a script callback may delete the request while it runs.
    std::unique_ptr<LuaFunctor> callback = std::move(scriptCallback_);
    if (WRHTTPRequestDelegate* delegate = delegate_) {
        if (state == kWRHTTPRequestStateCompleted) {
            delegate->requestFinished(this);
        } else {
            delegate->requestFailed(this);
        }
    }
    if (callback && !releasedByScript_) callback->call(state, "kestrel::WRHTTPRequest", this);
}

void WRHTTPRequest::checkCURLState(float) {
    if (getCURLState() == kWRHTTPRequestCURLStateBusy || !holdsItself_) return;
    scheduler()->unscheduleAllForTarget(static_cast<wren::Ref*>(this));
    holdsItself_ = false;
    release();
}

void WRHTTPRequest::releaseFromScript() {
    if (releasedByScript_) return;
    releasedByScript_ = true;
    cancel();
    scriptCallback_.reset();
    // The creator's reference still sits in this frame's pool, which drops it; and the
    // request's hold on itself is dropped by checkCURLState once its worker has
    // closed. A reference beyond those is the one the scripts were handed.
    if (wren::PoolManager::getInstance()->isObjectInPools(this)) return;
    if (getReferenceCount() > (holdsItself_ ? 1u : 0u)) release();
}

// ---- results --------------------------------------------------------------------------

// The worker writes the results and then publishes them with its final state; until
// then they read as empty. A request that never reached a worker has only its own.
bool WRHTTPRequest::resultsReady() const {
    if (!launched_) return true;
    const int32_t state = getState();
    return state == kWRHTTPRequestStateCompleted || state == kWRHTTPRequestStateFailed;
}

long WRHTTPRequest::getResponseStatusCode() const { return resultsReady() ? responseStatusCode_ : 0; }

int32_t WRHTTPRequest::getErrorCode() const { return resultsReady() ? errorCode_ : 0; }

const std::string& WRHTTPRequest::getErrorMessage() const {
    return resultsReady() ? errorMessage_ : emptyHttpText();
}

const std::vector<std::string>& WRHTTPRequest::getResponseHeaders() const {
    return resultsReady() ? responseHeaders_ : emptyLines();
}

std::string WRHTTPRequest::getResponseHeadersString() const {
    std::string text;
    for (const std::string& line : getResponseHeaders()) text += line;
    return text;
}

std::string WRHTTPRequest::getResponseHeadersValue(const std::string& key) const {
    for (const std::string& line : getResponseHeaders()) {
        const size_t at = line.find(key);
        if (at == std::string::npos) continue;
        const size_t start = at + key.size();
        const size_t end = line.find("\r\n", start);
        return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return std::string();
}

const std::string& WRHTTPRequest::getCookieString() const { return resultsReady() ? cookieText_ : emptyHttpText(); }

size_t WRHTTPRequest::getResponseDataLength() const { return resultsReady() ? length_ : 0; }

std::string WRHTTPRequest::getResponseString() const {
    const size_t length = getResponseDataLength();
    return length ? std::string(body_, strnlen(body_, length)) : std::string();
}

void* WRHTTPRequest::getResponseData() const {
    const size_t length = getResponseDataLength();
    if (length == 0) return nullptr;
    void* copy = allocMemory(length);
    if (copy) std::memcpy(copy, body_, length);
    return copy;
}

int WRHTTPRequest::getResponseDataLua(lua_State* L) const {
    const size_t length = getResponseDataLength();
    lua_pushlstring(L, length ? body_ : "", length);
    return lua_gettop(L);
}

size_t WRHTTPRequest::saveResponseData(const char* path) const {
    const std::string file = scriptWritablePath(path, "write");
    if (file.empty()) return 0;
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        Logger::instance()->error(kHttpTag, "cannot write the response to %s", file.c_str());
        return 0;
    }
    const size_t length = getResponseDataLength();
    bool ok = length == 0 || std::fwrite(body_, 1, length, out) == length;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) Logger::instance()->error(kHttpTag, "cannot write the response to %s", file.c_str());
    return ok ? length : 0;
}

// ---- process-wide ---------------------------------------------------------------------

void WRHTTPRequest::setMaxResponseBytes(size_t bytes) {
    transfers().maxResponseBytes.store(bytes, std::memory_order_relaxed);
}

size_t WRHTTPRequest::maxResponseBytes() { return transfers().maxResponseBytes.load(std::memory_order_relaxed); }

size_t WRHTTPRequest::liveCount() { return transfers().live.size(); }

void WRHTTPRequest::forgetScriptCallbacks(lua_State* L) {
    for (WRHTTPRequest* request : transfers().live) {
        // Requests made by the scripts of another state keep theirs.
        if (request->scriptCallback_ && request->scriptCallback_->state() == L) request->scriptCallback_.reset();
    }
}

bool WRHTTPRequest::closeAll(std::chrono::milliseconds wait) {
    Transfers& t = transfers();
    const std::vector<WRHTTPRequest*> live = t.live;
    for (WRHTTPRequest* request : live) {
        request->cancel();
        request->scriptCallback_.reset();
    }
    bool idle = false;
    int running = 0;
    {
        std::unique_lock<std::mutex> lock(t.mutex);
        idle = t.idle.wait_for(lock, wait, [&t] { return t.running == 0; });
        running = t.running;
    }
    for (WRHTTPRequest* request : live) {
        if (request->started_ && !request->launched_) {
            request->curlState_.store(kWRHTTPRequestCURLStateClosed, std::memory_order_relaxed);
        }
        if (!request->holdsItself_ || request->getCURLState() == kWRHTTPRequestCURLStateBusy) continue;
        scheduler()->unscheduleAllForTarget(static_cast<wren::Ref*>(request));
        request->delivered_ = true;
        request->holdsItself_ = false;
        // May free the request; the others in the list are not touched by that.
        request->release();
    }
    if (!idle) {
        Logger::instance()->warn(kHttpTag, "transfers still running at shutdown: %d", running);
        return false;
    }
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.live.empty() && t.curlReady) {
        // No handle uses the share any more: its connections close with it.
        if (t.share) curl_share_cleanup(t.share);
        t.share = nullptr;
        curl_global_cleanup();
        t.curlReady = false;
    }
    return true;
}

}  // namespace kestrel
