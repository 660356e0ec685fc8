#include "Kestrel/src/net/HttpHandles.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "wren/platform/TrustStore.h"

namespace kestrel {
namespace {

constexpr const char* kWebProtocols = "http,https";
// Event loops kept for the next transfers.
constexpr size_t kSpareLoops = 8;
// How long a transfer's loop sleeps at most before it looks again.
constexpr int kLoopWaitMillis = 1000;

// libcurl's global state, the share and the kept loops. Never destroyed: a worker may
// still be on its way out when the process ends.
struct CurlState {
    std::mutex mutex;
    bool ready = false;
    // Handles not yet freed: the global state and the share stay while any lives.
    std::atomic<size_t> handles{0};
    // The program talks to the same few servers again and again, and a full handshake
    // for each transfer would cost more than the transfer itself: resolved names and
    // TLS sessions are shared. Open connections are not: libcurl does not support a
    // shared connection cache used by transfers on several threads at once; the kept
    // loops keep theirs instead.
    CURLSH* share = nullptr;
    std::mutex shareLocks[CURL_LOCK_DATA_LAST];
    // Under `mutex`.
    std::vector<CURLM*> spareLoops;
};

CurlState& curlState() {
    static CurlState* state = new CurlState();
    return *state;
}

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<CurlState*>(user)->shareLocks[data].lock();
}

void unlockShare(CURL*, curl_lock_data data, void* user) { static_cast<CurlState*>(user)->shareLocks[data].unlock(); }

// The global state and the share, once before any handle; null share when libcurl
// cannot start.
CURLSH* ensureCurl(CurlState& s) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.ready) s.ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (s.ready && !s.share) {
        s.share = curl_share_init();
        if (s.share) {
            curl_share_setopt(s.share, CURLSHOPT_LOCKFUNC, lockShare);
            curl_share_setopt(s.share, CURLSHOPT_UNLOCKFUNC, unlockShare);
            curl_share_setopt(s.share, CURLSHOPT_USERDATA, &s);
            for (curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
                curl_share_setopt(s.share, CURLSHOPT_SHARE, data);
            }
        }
    }
    return s.share;
}

CURLM* takeLoop() {
    CurlState& s = curlState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.spareLoops.empty()) {
            CURLM* loop = s.spareLoops.back();
            s.spareLoops.pop_back();
            return loop;
        }
    }
    return curl_multi_init();
}

void giveBackLoop(CURLM* loop) {
    CurlState& s = curlState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.ready && s.spareLoops.size() < kSpareLoops) {
            s.spareLoops.push_back(loop);
            return;
        }
    }
    curl_multi_cleanup(loop);
}

}  // namespace

CURL* newHttpHandle(const char* url) {
    CurlState& s = curlState();
    // Counted before the global state is looked at: a shutdown running meanwhile then
    // leaves it alone.
    s.handles.fetch_add(1, std::memory_order_acq_rel);
    CURLSH* share = ensureCurl(s);
    CURL* curl = s.ready ? curl_easy_init() : nullptr;
    if (!curl) {
        s.handles.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url ? url : "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (share) curl_easy_setopt(curl, CURLOPT_SHARE, share);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string authorities = wren::trustedCertificatesFile();
    if (!authorities.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.c_str());
    return curl;
}

void freeHttpHandle(CURL* handle) {
    if (!handle) return;
    curl_easy_cleanup(handle);
    curlState().handles.fetch_sub(1, std::memory_order_acq_rel);
}

CURLcode performHttpTransfer(CURL* handle) {
    CURLM* loop = takeLoop();
    if (!loop || curl_multi_add_handle(loop, handle) != CURLM_OK) {
        if (loop) giveBackLoop(loop);
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(loop, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(loop, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle) result = message->data.result;
            }
            break;
        }
        if (curl_multi_poll(loop, nullptr, 0, kLoopWaitMillis, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(loop, handle);
    giveBackLoop(loop);
    return result;
}

bool releaseHttpWhenIdle() {
    CurlState& s = curlState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.handles.load(std::memory_order_acquire) != 0) return false;
    if (!s.ready) return true;
    // The kept loops close their connections first; then nothing uses the share.
    for (CURLM* loop : s.spareLoops) curl_multi_cleanup(loop);
    s.spareLoops.clear();
    if (s.share) curl_share_cleanup(s.share);
    s.share = nullptr;
    curl_global_cleanup();
    s.ready = false;
    return true;
}

}  // namespace kestrel
