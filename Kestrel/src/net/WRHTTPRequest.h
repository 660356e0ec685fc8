#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wren/base/Ref.h"

struct lua_State;

namespace kestrel {

class LuaFunctor;
class WRHTTPRequest;

enum : int32_t {
    kWRHTTPRequestMethodGET = 0,  // any value other than POST means GET
    kWRHTTPRequestMethodPOST = 1,
};

enum : int32_t {
    kWRHTTPRequestAcceptEncodingIdentity = 0,  // any value other than 1 and 2 too
    kWRHTTPRequestAcceptEncodingGzip = 1,
    kWRHTTPRequestAcceptEncodingDeflate = 2,
};

enum : int32_t {
    kWRHTTPRequestStateUnknown = -1,
    kWRHTTPRequestStateIdle = 0,
    kWRHTTPRequestStateCleared = 1,
    kWRHTTPRequestStateInProgress = 2,
    kWRHTTPRequestStateCompleted = 3,  // whatever the HTTP status
    kWRHTTPRequestStateCancelled = 4,
    kWRHTTPRequestStateFailed = 5,  // the transfer itself failed
};

enum : int32_t {
    kWRHTTPRequestCURLStateIdle = 0,
    kWRHTTPRequestCURLStateBusy = 1,
    kWRHTTPRequestCURLStateClosed = 2,
};

// Receives finished requests, on the main thread. A request does not own its delegate:
// an owner that goes away first cancels its requests.
class WRHTTPRequestDelegate {
public:
    // The transfer ended without a transfer error, whatever the HTTP status.
    virtual void requestFinished(WRHTTPRequest* request) = 0;
    // Failed or cancelled.
    virtual void requestFailed(WRHTTPRequest* request) = 0;

protected:
    ~WRHTTPRequestDelegate() = default;
};

// One HTTP(S) request of the scripts. It is set up on the main thread, then `start`
// hands it to a worker thread that runs the whole transfer with libcurl; the main
// thread notices the end in its frame update and hands the request to its delegate
// and its script callback, each once. TLS peers are always verified, only http and
// https are spoken (redirects included), and bodies are capped.
//
// Threads: everything here is for the main thread. Workers are kept in a pool and
// reused, so a transfer starts without a thread start. From its hand-over (at the end
// of the scheduler tick in which `start` was called, or of the next one) until the
// worker closes, the worker owns the transfer: the settings are refused (logged) and
// the results read as empty; the state is the one value both threads touch. The
// worker shares what it touches with the request, so a request that goes while its
// transfer runs frees nothing under the worker: the transfer is aborted and cleans up
// after itself.
class WRHTTPRequest : public wren::Ref {
public:
    // The workers that run transfers; more transfers wait their turn in a queue.
    static constexpr size_t kMaxWorkers = 8;
    // Requests alive at once (each is native memory the scripts' cap does not see: its
    // handle, settings and body; the scripts make every request of the game).
    static constexpr size_t kMaxLiveRequests = 64;

    // The delegate is not owned; a null session is the empty text. Autoreleased, Idle.
    // Null (logged) past kMaxLiveRequests requests alive, or for a URL and session over
    // the cap of a request's settings (1 MiB).
    static WRHTTPRequest* createWithUrl(WRHTTPRequestDelegate* delegate, const char* url, const char* session,
                                        int method);
    // Completes through the script function of that dotted name, looked up when the
    // request is delivered in the main state of the script system that `L` belongs to
    // (null: the script system's): a request made in a coroutine outlives it. Null
    // (logged) as for createWithUrl, or for a name over kMaxCallbackNameBytes. Its delivery waits while the frame's budget for the
    // scripts' callbacks is spent (see admitScriptCallback).
    static WRHTTPRequest* createWithUrlLua(const char* callbackName, const char* url, const char* session,
                                           int method, lua_State* L = nullptr);

    ~WRHTTPRequest() override;

    // ---- settings, before the hand-over ----------------------------------------------
    void setRequestUrl(const char* url);
    const std::string& getRequestUrl() const;
    // A whole header line: "Name: value".
    void addRequestHeader(const char* line);
    // Sent URL-encoded in ascending key order; a later value replaces an earlier one.
    // With any value the request is a POST.
    void addPOSTValue(const char* key, const char* value);
    // A raw POST body (up to its first zero byte); forgets the values added so far.
    void setPOSTData(const char* data);
    // A multipart part sending a file of the writable folder (a name inside it, or an
    // absolute path there); anything else is refused with a log line. Multipart parts
    // are sent instead of POST values.
    void addFormFile(const char* name, const char* filePath, const char* contentType);
    void addFormContents(const char* name, const char* value);
    // Sent as the Cookie header.
    void setCookieString(const char* text);
    // 1 gzip, 2 deflate, anything else identity; the body is decoded accordingly.
    void setAcceptEncoding(int encoding);
    // Both the connect and the whole-transfer time-out, in seconds (300 at creation).
    void setTimeout(int seconds);
    void ignoreError() { ignoreError_ = true; }
    bool isIgnoreError() const { return ignoreError_; }

    // ---- running -----------------------------------------------------------------
    // Starts the transfer: the request keeps itself alive and is handed to a worker at
    // the end of the scheduler's tick (the current one when called from inside it), so
    // settings made right after `start` in the same turn (the usual pattern with
    // Network's create-and-start shortcuts) still go out. Only the first call starts;
    // later ones return false.
    bool start();
    // Forgets the delegate; an Idle or InProgress request becomes Cancelled, and a
    // running transfer is aborted.
    void cancel();
    // The per-frame poll registered by `start`: delivers the request once its worker
    // is done (or it was cancelled).
    virtual void update(float dt);
    // Every frame after delivery: drops the request's hold on itself once its worker
    // has closed.
    void checkCURLState(float dt);
    // What a script's `delete` (and the collector of a request the scripts own) does:
    // cancels and forgets both receivers. The scripts hold no reference of their own,
    // so none is given up: the request goes with its creator's autorelease, or, once
    // started, by its own checkCURLState after its worker has closed.
    void releaseFromScript();

    // ---- results, once delivered -----------------------------------------------------
    int32_t getState() const;
    int32_t getCURLState() const;
    long getResponseStatusCode() const;
    int32_t getErrorCode() const;
    const std::string& getErrorMessage() const;
    const std::string& getSession() const { return session_; }
    WRHTTPRequestDelegate* getDelegate() const { return delegate_; }
    // Each line as received, line end included (the status line and the final empty
    // line too).
    const std::vector<std::string>& getResponseHeaders() const;
    std::string getResponseHeadersString() const;
    // The text after `key` in the first line holding it (byte-exact), up to CR LF;
    // empty when no line holds it.
    std::string getResponseHeadersValue(const std::string& key) const;
    // The body up to its first zero byte.
    std::string getResponseString() const;
    // A copy of the whole body from allocMemory (the caller frees it with freeMemory);
    // null when the body is empty.
    void* getResponseData() const;
    // Pushes the whole body as one Lua string; returns its stack index.
    int getResponseDataLua(lua_State* L) const;
    size_t getResponseDataLength() const;
    // Writes the whole body to a file of the writable folder (a name inside it, or an
    // absolute path there) and returns the body length; 0 and nothing written when the
    // path is refused, the scripts' writes would pass their quota (admitScriptWrite,
    // ScriptFiles.h) or the file cannot be written.
    size_t saveResponseData(const char* path) const;
    // Every cookie the last transfer ended with, one cookie-file line each.
    const std::string& getCookieString() const;

    // ---- process-wide ------------------------------------------------------------------
    // Bodies larger than this fail their transfer (64 MiB at start).
    static void setMaxResponseBytes(size_t bytes);
    static size_t maxResponseBytes();
    // Requests alive now (main thread).
    static size_t liveCount();
    // The transfer workers alive now.
    static size_t workerCount();
    // Forgets the script callbacks made in `L` before that state is closed.
    static void forgetScriptCallbacks(lua_State* L);
    // The engine layer's shutdown: cancels every request, waits up to `wait` for the
    // running workers, drops the hold that delivery would have dropped from every
    // request whose worker has closed (nobody is told), and cleans up libcurl when no
    // request is left. False when a worker was still running.
    static bool closeAll(std::chrono::milliseconds wait);

protected:
    WRHTTPRequest();
    bool init(const char* url, int method);
    // Whether a new request for these may be made (logged when not).
    static bool admits(const char* url, const char* session);

private:
    // What the request shares with its worker (WRHTTPRequest.cpp).
    struct Transfer;

    void deliver();
    // True (logged) when the worker owns the transfer, or when the setting's `bytes`
    // would take the request's settings past their cap; otherwise counts them.
    bool refuseSetting(const char* what, size_t bytes) const;
    bool resultsReady() const;

    std::string session_;
    bool ignoreError_ = false;
    WRHTTPRequestDelegate* delegate_ = nullptr;
    std::unique_ptr<LuaFunctor> scriptCallback_;
    std::shared_ptr<Transfer> transfer_;

    // Main thread only.
    bool started_ = false;
    bool delivered_ = false;
    bool holdsItself_ = false;
    bool releasedByScript_ = false;
};

}  // namespace kestrel
