#include "Kestrel/src/net/WRHTTPRequest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>
#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/net/HttpHandles.h"
#include "Kestrel/src/net/TransferPool.h"
#include "Kestrel/src/net/WebUrl.h"
#include "Kestrel/src/script/LuaFunctor.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptFiles.h"
#include "Kestrel/src/script/ScriptLimits.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"

namespace kestrel {
namespace {

constexpr const char* kHttpTag = "http";
constexpr long kDefaultTimeoutSeconds = 300;
// The body grows in steps of this many bytes (libcurl hands over at most 16 KiB at a
// time), which keeps reallocations few.
constexpr size_t kBodyStep = 32768;
constexpr size_t kDefaultMaxResponseBytes = size_t{64} << 20;
// The bodies of all requests together, held in native memory the scripts' cap does not
// see: a transfer that would take them past this fails as one over its own cap does.
constexpr size_t kMaxResponseBytesHeld = size_t{256} << 20;
// What a request's settings (URL, header lines, POST values and data, multipart parts,
// cookie text) may hold in all: a script adding header lines in a loop would otherwise
// grow native memory without bound.
constexpr size_t kMaxSettingsBytes = size_t{1} << 20;

// What every request shares: the requests alive (main thread) and the workers. Never
// destroyed: a worker may still be on its way out when the process ends.
struct Transfers {
    std::vector<WRHTTPRequest*> live;
    std::atomic<size_t> maxResponseBytes{kDefaultMaxResponseBytes};
    // Bytes of every body received and not yet freed (workers and main thread).
    std::atomic<size_t> bodyBytesHeld{0};
    // Past kMaxWorkers transfers wait their turn: a listener that never answers holds
    // a worker for the request's time-out at most, never a new thread for each request.
    TransferPool pool{WRHTTPRequest::kMaxWorkers};
};

Transfers& transfers() {
    static Transfers* shared = new Transfers();
    return *shared;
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

size_t lengthOfText(const char* text) { return text ? std::strlen(text) : 0; }

// The form's name for a missing one.
const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// Everything a worker touches. The settings are the main thread's until the hand-over
// and the worker's from then on, until it closes the transfer; the results are the
// worker's until its final state publishes them. The request and the worker each hold
// the transfer, so whichever lets go last frees it.
struct WRHTTPRequest::Transfer {
    CURL* handle = nullptr;
    curl_mime* form = nullptr;
    std::string url;
    std::map<std::string, std::string> postValues;
    std::vector<std::string> requestHeaders;

    // The hand-over points: stored with release ordering after what they publish.
    std::atomic<int32_t> state{kWRHTTPRequestStateIdle};
    std::atomic<int32_t> curlState{kWRHTTPRequestCURLStateIdle};

    int32_t errorCode = 0;
    std::string errorMessage;
    long responseStatusCode = 0;
    std::vector<std::string> responseHeaders;
    char* body = nullptr;
    size_t capacity = 0;
    size_t length = 0;
    bool bodyTooLarge = false;
    bool outOfMemory = false;
    std::string cookieText;

    // Main thread only: handed to a worker; what the settings took in all.
    bool launched = false;
    size_t settingsBytes = 0;

    Transfer() = default;
    ~Transfer() {
        std::free(body);
        transfers().bodyBytesHeld.fetch_sub(capacity, std::memory_order_relaxed);
        dropHandle();
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Runs on the worker.
    void perform();
    // False when memory runs out.
    bool appendBody(const char* data, size_t size);
    // Publishes the outcome: the error code and text (a failure's log line too), then
    // the final state, from which the main thread may deliver.
    void publish(int32_t code, const char* message);
    // The transfer state tells the main thread that this thread is done with the
    // transfer (and may let the request go): the worker's last touch.
    void close();
    // Both, for a transfer with nothing to clean up.
    void finish(int32_t code, const char* message);
    // Frees the handle and the form: the main thread's once the transfer is closed.
    void dropHandle();
    // The hand-over to a worker, on the main thread.
    void launch(const std::shared_ptr<Transfer>& self);

    // libcurl's callbacks, on the worker.
    static size_t bodyArrived(char* data, size_t size, size_t count, void* user);
    static size_t headerArrived(char* data, size_t size, size_t count, void* user);
    static int progressed(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

size_t WRHTTPRequest::Transfer::bodyArrived(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const size_t cap = WRHTTPRequest::maxResponseBytes();
    if (bytes > cap - std::min(transfer->length, cap)) {
        transfer->bodyTooLarge = true;
        return 0;  // fails the transfer; nothing past the cap is kept
    }
    return transfer->appendBody(data, bytes) ? bytes : 0;
}

size_t WRHTTPRequest::Transfer::headerArrived(char* data, size_t size, size_t count, void* user) {
    const size_t bytes = size * count;
    // Kept as a zero-terminated text would keep it.
    static_cast<Transfer*>(user)->responseHeaders.emplace_back(data, strnlen(data, bytes));
    return bytes;
}

// Aborts once the owner cancelled the request or let it go.
int WRHTTPRequest::Transfer::progressed(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(user);
    return transfer->state.load(std::memory_order_acquire) == kWRHTTPRequestStateInProgress ? 0 : 1;
}

bool WRHTTPRequest::Transfer::appendBody(const char* data, size_t size) {
    const size_t needed = length + size + 1;
    if (capacity < needed) {
        const size_t grownCapacity = capacity + (needed - capacity + kBodyStep - 1) / kBodyStep * kBodyStep;
        std::atomic<size_t>& held = transfers().bodyBytesHeld;
        const size_t step = grownCapacity - capacity;
        if (held.fetch_add(step, std::memory_order_relaxed) + step > kMaxResponseBytesHeld) {
            held.fetch_sub(step, std::memory_order_relaxed);
            bodyTooLarge = true;
            return false;
        }
        char* grown = static_cast<char*>(std::realloc(body, grownCapacity));
        if (!grown) {
            held.fetch_sub(step, std::memory_order_relaxed);
            outOfMemory = true;
            return false;
        }
        body = grown;
        capacity = grownCapacity;
    }
    std::memcpy(body + length, data, size);
    length += size;
    body[length] = '\0';
    return true;
}

void WRHTTPRequest::Transfer::perform() {
    CURL* curl = handle;
    if (!postValues.empty()) {
        std::string fields;
        for (const auto& [key, value] : postValues) {
            char* k = curl_easy_escape(curl, key.c_str(), static_cast<int>(key.size()));
            char* v = curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size()));
            fields.append(k ? k : "").append("=").append(v ? v : "").append("&");
            curl_free(k);
            curl_free(v);
        }
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, fields.c_str());
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : requestHeaders) {
        if (curl_slist* grown = curl_slist_append(headers, line.c_str())) headers = grown;
    }
    // With both, the multipart form is what goes out.
    if (form) curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // A declared length over the cap fails before any byte of the body arrives.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxResponseBytes()));

    CURLcode result = performHttpTransfer(curl);
    if (bodyTooLarge) result = CURLE_FILESIZE_EXCEEDED;
    if (outOfMemory) result = CURLE_OUT_OF_MEMORY;

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    responseStatusCode = status;
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &cookies) == CURLE_OK && cookies) {
        cookieText.clear();
        for (curl_slist* entry = cookies; entry; entry = entry->next) cookieText.append(entry->data).append("\n");
        curl_slist_free_all(cookies);
    }
    publish(result, result == CURLE_OK ? "" : curl_easy_strerror(result));
    // The handle and the form go on the main thread, which made them (see
    // dropHandle): freed here, their memory would go back to the main thread's
    // allocator arena under its lock, and the main thread, busy making the next
    // request, would hold it. What this thread made goes here.
    curl_slist_free_all(headers);
    close();
}

void WRHTTPRequest::Transfer::dropHandle() {
    // The handle unbinds the form it was given: it goes first.
    freeHttpHandle(handle);
    handle = nullptr;
    curl_mime_free(form);
    form = nullptr;
}

void WRHTTPRequest::Transfer::finish(int32_t code, const char* message) {
    publish(code, message);
    close();
}

void WRHTTPRequest::Transfer::publish(int32_t code, const char* message) {
    errorCode = code;
    errorMessage = message;
    if (code != CURLE_OK) {
        Logger::instance()->error(kHttpTag, "the network is timeout: url<%s> code<%d>, %s", urlForLog(url).c_str(),
                                  errorCode, errorMessage.c_str());
    }
    // The hand-over of the outcome: everything above is published by the state.
    state.store(code == CURLE_OK ? kWRHTTPRequestStateCompleted : kWRHTTPRequestStateFailed,
                std::memory_order_release);
}

void WRHTTPRequest::Transfer::close() {
    curlState.store(kWRHTTPRequestCURLStateClosed, std::memory_order_release);
}

// ---- creation -----------------------------------------------------------------------

WRHTTPRequest::WRHTTPRequest() : transfer_(std::make_shared<Transfer>()) { transfers().live.push_back(this); }

WRHTTPRequest::~WRHTTPRequest() {
    // A worker still running sees this and aborts; it frees the transfer when done.
    transfer_->state.store(kWRHTTPRequestStateCleared, std::memory_order_release);
    scriptCallback_.reset();
    if (started_) scheduler()->unscheduleAllForTarget(static_cast<wren::Ref*>(this));
    std::erase(transfers().live, this);
    forgetScriptOwnership(this);
}

bool WRHTTPRequest::admits(const char* url, const char* session) {
    const size_t given = lengthOfText(url) + lengthOfText(session);
    if (given > kMaxSettingsBytes) {
        Logger::instance()->error(kHttpTag, "refused: a request whose URL and session take %zu bytes (at most %zu)",
                                  given, kMaxSettingsBytes);
        return false;
    }
    if (liveCount() >= kMaxLiveRequests) {
        Logger::instance()->error(kHttpTag, "refused: a request for %s, past %zu requests alive",
                                  urlForLog(textOf(url)).c_str(), kMaxLiveRequests);
        return false;
    }
    return true;
}

WRHTTPRequest* WRHTTPRequest::createWithUrl(WRHTTPRequestDelegate* delegate, const char* url, const char* session,
                                            int method) {
    if (!admits(url, session)) return nullptr;
    auto* request = new WRHTTPRequest();
    request->transfer_->settingsBytes = lengthOfText(url) + lengthOfText(session);
    request->delegate_ = delegate;
    request->session_ = textOf(session);
    request->init(url, method);
    request->autorelease();
    return request;
}

WRHTTPRequest* WRHTTPRequest::createWithUrlLua(const char* callbackName, const char* url, const char* session,
                                               int method, lua_State* L) {
    const std::string name = textOf(callbackName);
    if (name.size() > kMaxCallbackNameBytes) {
        Logger::instance()->error(kHttpTag, "refused: a request whose callback's name has %zu bytes (at most %zu)",
                                  name.size(), kMaxCallbackNameBytes);
        return nullptr;
    }
    if (!admits(url, session)) return nullptr;
    auto* request = new WRHTTPRequest();
    request->transfer_->settingsBytes = lengthOfText(url) + lengthOfText(session);
    // The state the function is called in must live as long as the request: a
    // coroutine that made the request may be long gone when it is delivered.
    lua_State* state = L ? mainScriptState(L) : ScriptSystem::instance().state();
    request->scriptCallback_ = std::make_unique<LuaFunctor>(state, name);
    request->session_ = textOf(session);
    request->init(url, method);
    request->autorelease();
    return request;
}

bool WRHTTPRequest::init(const char* url, int method) {
    transfer_->url = textOf(url);
    CURL* curl = newHttpHandle(transfer_->url.c_str());
    transfer_->handle = curl;
    if (!curl) {
        Logger::instance()->error(kHttpTag, "cannot make a transfer for %s", urlForLog(transfer_->url).c_str());
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "libcurl");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kDefaultTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kDefaultTimeoutSeconds);
    if (method == kWRHTTPRequestMethodPOST) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, "");
    }
    return true;
}

const std::string& WRHTTPRequest::getRequestUrl() const { return transfer_->url; }

// ---- settings -------------------------------------------------------------------------

bool WRHTTPRequest::refuseSetting(const char* what, size_t bytes) const {
    if (transfer_->launched || !transfer_->handle) {
        Logger::instance()->warn(kHttpTag, "%s ignored: the transfer of %s has begun", what,
                                 urlForLog(transfer_->url).c_str());
        return true;
    }
    // Counted as given, a value replaced included: the sum only bounds what was kept.
    if (bytes > kMaxSettingsBytes - std::min(transfer_->settingsBytes, kMaxSettingsBytes)) {
        Logger::instance()->error(kHttpTag, "refused: %s of %zu bytes, past %zu bytes of settings for %s", what, bytes,
                                  kMaxSettingsBytes, urlForLog(transfer_->url).c_str());
        return true;
    }
    transfer_->settingsBytes += bytes;
    return false;
}

void WRHTTPRequest::setRequestUrl(const char* url) {
    if (refuseSetting("setRequestUrl", lengthOfText(url))) return;
    transfer_->url = textOf(url);
    curl_easy_setopt(transfer_->handle, CURLOPT_URL, transfer_->url.c_str());
}

void WRHTTPRequest::addRequestHeader(const char* line) {
    if (refuseSetting("addRequestHeader", lengthOfText(line))) return;
    transfer_->requestHeaders.push_back(textOf(line));
}

void WRHTTPRequest::addPOSTValue(const char* key, const char* value) {
    if (refuseSetting("addPOSTValue", lengthOfText(key) + lengthOfText(value))) return;
    transfer_->postValues[textOf(key)] = textOf(value);
}

void WRHTTPRequest::setPOSTData(const char* data) {
    if (refuseSetting("setPOSTData", lengthOfText(data))) return;
    transfer_->postValues.clear();
    CURL* curl = transfer_->handle;
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, orEmpty(data));
}

void WRHTTPRequest::addFormFile(const char* name, const char* filePath, const char* contentType) {
    if (refuseSetting("addFormFile", lengthOfText(name) + lengthOfText(filePath) + lengthOfText(contentType))) return;
    const std::string path = scriptWritablePath(filePath, "upload");
    if (path.empty()) return;
    if (!transfer_->form) transfer_->form = curl_mime_init(transfer_->handle);
    curl_mimepart* part = curl_mime_addpart(transfer_->form);
    curl_mime_name(part, orEmpty(name));
    // Read at the transfer, under its own base name, as a file part always was.
    if (curl_mime_filedata(part, path.c_str()) != CURLE_OK) {
        Logger::instance()->warn(kHttpTag, "the file to upload is not readable: %s", path.c_str());
    }
    if (contentType) curl_mime_type(part, contentType);
}

void WRHTTPRequest::addFormContents(const char* name, const char* value) {
    if (refuseSetting("addFormContents", lengthOfText(name) + lengthOfText(value))) return;
    if (!transfer_->form) transfer_->form = curl_mime_init(transfer_->handle);
    curl_mimepart* part = curl_mime_addpart(transfer_->form);
    curl_mime_name(part, orEmpty(name));
    curl_mime_data(part, orEmpty(value), CURL_ZERO_TERMINATED);
}

void WRHTTPRequest::setCookieString(const char* text) {
    if (refuseSetting("setCookieString", lengthOfText(text))) return;
    // No text sends no Cookie header at all rather than an empty one.
    curl_easy_setopt(transfer_->handle, CURLOPT_COOKIE, text && *text ? text : nullptr);
}

void WRHTTPRequest::setAcceptEncoding(int encoding) {
    if (refuseSetting("setAcceptEncoding", 0)) return;
    const char* name = encoding == kWRHTTPRequestAcceptEncodingDeflate ? "deflate"
                       : encoding == kWRHTTPRequestAcceptEncodingGzip  ? "gzip"
                                                                       : "identity";
    curl_easy_setopt(transfer_->handle, CURLOPT_ACCEPT_ENCODING, name);
}

void WRHTTPRequest::setTimeout(int seconds) {
    if (refuseSetting("setTimeout", 0)) return;
    CURL* curl = transfer_->handle;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(seconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(seconds));
}

// ---- running --------------------------------------------------------------------------

void WRHTTPRequest::Transfer::launch(const std::shared_ptr<Transfer>& self) {
    if (launched || curlState.load(std::memory_order_relaxed) != kWRHTTPRequestCURLStateBusy) return;
    if (state.load(std::memory_order_acquire) != kWRHTTPRequestStateInProgress) {
        // Cancelled (or let go) before its hand-over: no worker ever runs.
        curlState.store(kWRHTTPRequestCURLStateClosed, std::memory_order_relaxed);
        return;
    }
    launched = true;
    if (!transfers().pool.submit([self] { self->perform(); })) finish(CURLE_FAILED_INIT, "no thread for the transfer");
}

bool WRHTTPRequest::start() {
    if (started_ || releasedByScript_ || !transfer_->handle) {
        Logger::instance()->warn(kHttpTag, "start ignored: %s was started before or cannot run",
                                 urlForLog(transfer_->url).c_str());
        return false;
    }
    started_ = true;
    transfer_->state.store(kWRHTTPRequestStateInProgress, std::memory_order_relaxed);
    transfer_->curlState.store(kWRHTTPRequestCURLStateBusy, std::memory_order_relaxed);
    retain();
    holdsItself_ = true;

    CURL* curl = transfer_->handle;
    Transfer* user = transfer_.get();
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::bodyArrived);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, user);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::headerArrived);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, user);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::progressed);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, user);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Turns the cookie engine on without reading any file.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");

    wren::Scheduler* s = scheduler();
    s->scheduleUpdate(this, 0, false);
    // The hand-over waits for the end of the tick, not for the next frame: the caller
    // finishes its settings first. Held weakly: a request gone by then launches nothing.
    s->performFunctionInMainThread([weak = std::weak_ptr<Transfer>(transfer_)] {
        if (std::shared_ptr<Transfer> transfer = weak.lock()) transfer->launch(transfer);
    });
    return true;
}

void WRHTTPRequest::cancel() {
    delegate_ = nullptr;
    int32_t state = kWRHTTPRequestStateIdle;
    if (!transfer_->state.compare_exchange_strong(state, kWRHTTPRequestStateCancelled, std::memory_order_acq_rel)) {
        state = kWRHTTPRequestStateInProgress;
        transfer_->state.compare_exchange_strong(state, kWRHTTPRequestStateCancelled, std::memory_order_acq_rel);
    }
}

void WRHTTPRequest::update(float) {
    if (!started_ || delivered_) return;
    // Running, or waiting for its hand-over at the end of the tick.
    if (getState() == kWRHTTPRequestStateInProgress) return;
    // The frame's budget for the scripts' callbacks is spent: delivered in a later frame.
    if (scriptCallback_ && !releasedByScript_ &&
        admitScriptCallback(scriptCallback_->state(), scriptCallback_->name().c_str()) == CallbackAdmission::Wait) {
        return;
    }
    if (!transfer_->launched) {
        // Cancelled before its hand-over: no worker ever runs.
        transfer_->curlState.store(kWRHTTPRequestCURLStateClosed, std::memory_order_relaxed);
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
    // The worker is done with them; a script may keep the request long after.
    transfer_->dropHandle();
    scheduler()->unscheduleAllForTarget(static_cast<wren::Ref*>(this));
    holdsItself_ = false;
    release();
}

void WRHTTPRequest::releaseFromScript() {
    if (releasedByScript_) return;
    releasedByScript_ = true;
    cancel();
    scriptCallback_.reset();
}

// ---- results --------------------------------------------------------------------------

int32_t WRHTTPRequest::getState() const { return transfer_->state.load(std::memory_order_acquire); }

int32_t WRHTTPRequest::getCURLState() const { return transfer_->curlState.load(std::memory_order_acquire); }

// The worker writes the results and then publishes them with its final state; until
// then they read as empty. A request that never reached a worker has only its own.
bool WRHTTPRequest::resultsReady() const {
    if (!transfer_->launched) return true;
    const int32_t state = getState();
    return state == kWRHTTPRequestStateCompleted || state == kWRHTTPRequestStateFailed;
}

long WRHTTPRequest::getResponseStatusCode() const { return resultsReady() ? transfer_->responseStatusCode : 0; }

int32_t WRHTTPRequest::getErrorCode() const { return resultsReady() ? transfer_->errorCode : 0; }

const std::string& WRHTTPRequest::getErrorMessage() const {
    return resultsReady() ? transfer_->errorMessage : emptyHttpText();
}

const std::vector<std::string>& WRHTTPRequest::getResponseHeaders() const {
    return resultsReady() ? transfer_->responseHeaders : emptyLines();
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

const std::string& WRHTTPRequest::getCookieString() const {
    return resultsReady() ? transfer_->cookieText : emptyHttpText();
}

size_t WRHTTPRequest::getResponseDataLength() const { return resultsReady() ? transfer_->length : 0; }

std::string WRHTTPRequest::getResponseString() const {
    const size_t length = getResponseDataLength();
    return length ? std::string(transfer_->body, strnlen(transfer_->body, length)) : std::string();
}

void* WRHTTPRequest::getResponseData() const {
    const size_t length = getResponseDataLength();
    if (length == 0) return nullptr;
    void* copy = allocMemory(length);
    if (copy) std::memcpy(copy, transfer_->body, length);
    return copy;
}

int WRHTTPRequest::getResponseDataLua(lua_State* L) const {
    const size_t length = getResponseDataLength();
    lua_pushlstring(L, length ? transfer_->body : "", length);
    return lua_gettop(L);
}

size_t WRHTTPRequest::saveResponseData(const char* path) const {
    const std::string file = scriptWritablePath(path, "write");
    if (file.empty() || !admitScriptWrite(file, getResponseDataLength())) return 0;
    // The name was checked for links; one put at it since is not followed either.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out) {
        if (fd >= 0) ::close(fd);
        Logger::instance()->error(kHttpTag, "cannot write the response to %s", file.c_str());
        return 0;
    }
    const size_t length = getResponseDataLength();
    bool ok = length == 0 || std::fwrite(transfer_->body, 1, length, out) == length;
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

size_t WRHTTPRequest::workerCount() { return transfers().pool.workers(); }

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
    const bool idle = t.pool.waitIdle(wait);
    for (WRHTTPRequest* request : live) {
        if (request->started_ && !request->transfer_->launched) {
            request->transfer_->curlState.store(kWRHTTPRequestCURLStateClosed, std::memory_order_relaxed);
        }
        if (!request->holdsItself_ || request->getCURLState() == kWRHTTPRequestCURLStateBusy) continue;
        request->transfer_->dropHandle();
        scheduler()->unscheduleAllForTarget(static_cast<wren::Ref*>(request));
        request->delivered_ = true;
        request->holdsItself_ = false;
        // May free the request; the others in the list are not touched by that.
        request->release();
    }
    if (!idle) {
        Logger::instance()->warn(kHttpTag, "transfers still running at shutdown: %zu", t.pool.pending());
        return false;
    }
    // Other transfers of the program may still hold handles: libcurl then stays.
    if (t.live.empty()) releaseHttpWhenIdle();
    return true;
}

}  // namespace kestrel
