// HTTP requests against the local test server, each beside what libcurl does alone in
// the same run: sequential small GETs delivered by the frame loop (a handle of its own
// per request, run by a pooled worker) against one reused handle, also paired in one
// benchmark that prints their ratio and taken apart in another; a 10 MiB body against
// libcurl writing into a buffer made for it; and the main thread's cost of a frame
// while 100 requests are in flight.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/net/HttpHandles.h"
#include "Kestrel/src/net/TransferPool.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "tests/support/HttpTestServer.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/base/Scheduler.h"

namespace {

constexpr int kSequentialGets = 100;
constexpr size_t kSmallBody = 1024;
constexpr size_t kLargeBody = size_t{10} << 20;
// As many requests as may be alive at once.
constexpr int kInFlight = static_cast<int>(kestrel::WRHTTPRequest::kMaxLiveRequests);

// The server makes each body once; the first request of a size pays for it, outside
// the measurements.
wren::test::HttpTestServer& server() {
    static wren::test::HttpTestServer s;
    static const bool warm = [] {
        for (size_t size : {kSmallBody, kLargeBody}) {
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_URL, s.url("/bytes/" + std::to_string(size)).c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t n, size_t m, void*) { return n * m; });
            curl_easy_perform(curl);
            curl_easy_cleanup(curl);
        }
        return true;
    }();
    (void)warm;
    return s;
}

void frame() {
    wren::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
}

class CountingDelegate : public kestrel::WRHTTPRequestDelegate {
public:
    void requestFinished(kestrel::WRHTTPRequest* request) override {
        ++delivered;
        bytes += request->getResponseDataLength();
    }
    void requestFailed(kestrel::WRHTTPRequest*) override { ++failed; }
    int delivered = 0;
    int failed = 0;
    size_t bytes = 0;
};

// A frame loop without a display to wait for: it gives the processor up between
// frames, as waiting for the display would, rather than take it from the transfer.
void idleFrame() {
    frame();
    std::this_thread::yield();
}

// Starts a GET and runs frames until it is delivered; false on a failure.
bool fetchThroughFrames(const std::string& url, CountingDelegate& delegate) {
    const int before = delegate.delivered + delegate.failed;
    kestrel::WRHTTPRequest::createWithUrl(&delegate, url.c_str(), nullptr, kestrel::kWRHTTPRequestMethodGET)->start();
    while (delegate.delivered + delegate.failed == before) idleFrame();
    return delegate.failed == 0;
}

// Frames until every request has freed itself.
void drain() {
    while (kestrel::WRHTTPRequest::liveCount() > 0) idleFrame();
}

size_t appendTo(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Buffer {
    std::vector<char> bytes;
    size_t length = 0;
};

size_t copyInto(char* data, size_t size, size_t count, void* user) {
    auto* buffer = static_cast<Buffer*>(user);
    const size_t n = size * count;
    if (buffer->length + n > buffer->bytes.size()) return 0;
    std::memcpy(buffer->bytes.data() + buffer->length, data, n);
    buffer->length += n;
    return n;
}

// One reused handle, as a program doing nothing but these GETs would have it.
class ReusedHandle {
public:
    explicit ReusedHandle(const std::string& url) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        curl_ = curl_easy_init();
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, appendTo);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
    }
    ~ReusedHandle() { curl_easy_cleanup(curl_); }
    ReusedHandle(const ReusedHandle&) = delete;
    ReusedHandle& operator=(const ReusedHandle&) = delete;

    bool fetch() {
        body_.clear();
        return curl_easy_perform(curl_) == CURLE_OK && body_.size() == kSmallBody;
    }

private:
    CURL* curl_ = nullptr;
    std::string body_;
};

void BM_SequentialGetsThroughFrames(benchmark::State& state) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string url = server().url("/bytes/" + std::to_string(kSmallBody));
    CountingDelegate delegate;
    for (auto _ : state) {
        for (int i = 0; i < kSequentialGets; ++i) {
            if (!fetchThroughFrames(url, delegate)) state.SkipWithError("request failed");
        }
    }
    drain();
    state.counters["requests"] = benchmark::Counter(static_cast<double>(delegate.delivered), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SequentialGetsThroughFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SequentialGetsReusedHandle(benchmark::State& state) {
    ReusedHandle handle(server().url("/bytes/" + std::to_string(kSmallBody)));
    for (auto _ : state) {
        for (int i = 0; i < kSequentialGets; ++i) {
            if (!handle.fetch()) state.SkipWithError("perform failed");
        }
    }
}
BENCHMARK(BM_SequentialGetsReusedHandle)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both of the above in each iteration, taking turns at going first, so that the
// machine's load falls on both alike. `ratio` is the median over the iterations of
// the frame loop's time over the reused handle's (a burst of load elsewhere moves a
// few iterations, not the median); the mean times are there too.
void BM_SequentialGetsPaired(benchmark::State& state) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string url = server().url("/bytes/" + std::to_string(kSmallBody));
    CountingDelegate delegate;
    ReusedHandle handle(url);
    using Clock = std::chrono::steady_clock;
    auto timeFrames = [&] {
        const auto begin = Clock::now();
        for (int i = 0; i < kSequentialGets; ++i) {
            if (!fetchThroughFrames(url, delegate)) state.SkipWithError("request failed");
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    };
    auto timeReused = [&] {
        const auto begin = Clock::now();
        for (int i = 0; i < kSequentialGets; ++i) {
            if (!handle.fetch()) state.SkipWithError("perform failed");
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    };
    double framesMs = 0;
    double reusedMs = 0;
    std::vector<double> ratios;
    bool framesFirst = true;
    for (auto _ : state) {
        double frames = 0;
        double reused = 0;
        if (framesFirst) {
            frames = timeFrames();
            reused = timeReused();
        } else {
            reused = timeReused();
            frames = timeFrames();
        }
        framesFirst = !framesFirst;
        framesMs += frames;
        reusedMs += reused;
        ratios.push_back(frames / reused);
    }
    drain();
    std::sort(ratios.begin(), ratios.end());
    const double iterations = static_cast<double>(state.iterations());
    state.counters["frames_ms"] = framesMs / iterations;
    state.counters["libcurl_ms"] = reusedMs / iterations;
    state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}
BENCHMARK(BM_SequentialGetsPaired)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the frame loop's time over the reused handle goes, each part in the same
// iteration as the reference: `own_handle` is the engine's transfer (a handle of its
// own, run in a kept event loop) on the calling thread; `on_worker` the same on a
// pooled worker, waited for as the frame loop waits (yielding between looks), without
// any request object or frame; `frames` the whole path. Each is its total time over
// the reused handle's.
void BM_SequentialGetsBreakdown(benchmark::State& state) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string url = server().url("/bytes/" + std::to_string(kSmallBody));
    ReusedHandle handle(url);
    kestrel::TransferPool pool;
    CountingDelegate delegate;
    std::string body;
    auto ownHandle = [&] {
        CURL* curl = kestrel::newHttpHandle(url.c_str());
        body.clear();
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendTo);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        const bool ok = kestrel::performHttpTransfer(curl) == CURLE_OK && body.size() == kSmallBody;
        kestrel::freeHttpHandle(curl);
        return ok;
    };
    using Clock = std::chrono::steady_clock;
    double reusedMs = 0;
    double ownMs = 0;
    double workerMs = 0;
    double framesMs = 0;
    auto since = [](Clock::time_point& begin) {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - begin).count();
        begin = now;
        return ms;
    };
    for (auto _ : state) {
        auto begin = Clock::now();
        for (int i = 0; i < kSequentialGets; ++i) {
            if (!handle.fetch()) state.SkipWithError("perform failed");
        }
        reusedMs += since(begin);
        for (int i = 0; i < kSequentialGets; ++i) {
            if (!ownHandle()) state.SkipWithError("transfer failed");
        }
        ownMs += since(begin);
        for (int i = 0; i < kSequentialGets; ++i) {
            std::atomic<int> outcome{0};
            pool.submit([&] { outcome.store(ownHandle() ? 1 : 2, std::memory_order_release); });
            while (outcome.load(std::memory_order_acquire) == 0) std::this_thread::yield();
            if (outcome.load(std::memory_order_relaxed) != 1) state.SkipWithError("transfer failed");
        }
        workerMs += since(begin);
        for (int i = 0; i < kSequentialGets; ++i) {
            if (!fetchThroughFrames(url, delegate)) state.SkipWithError("request failed");
        }
        framesMs += since(begin);
    }
    drain();
    if (reusedMs <= 0) return;
    state.counters["own_handle"] = ownMs / reusedMs;
    state.counters["on_worker"] = workerMs / reusedMs;
    state.counters["frames"] = framesMs / reusedMs;
}
BENCHMARK(BM_SequentialGetsBreakdown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeBodyThroughFrames(benchmark::State& state) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string url = server().url("/bytes/" + std::to_string(kLargeBody));
    CountingDelegate delegate;
    for (auto _ : state) {
        if (!fetchThroughFrames(url, delegate)) state.SkipWithError("request failed");
    }
    drain();
    if (delegate.bytes != kLargeBody * static_cast<size_t>(delegate.delivered)) state.SkipWithError("short body");
    state.SetBytesProcessed(static_cast<int64_t>(delegate.bytes));
}
BENCHMARK(BM_LargeBodyThroughFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeBodyPreallocated(benchmark::State& state) {
    const std::string url = server().url("/bytes/" + std::to_string(kLargeBody));
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Buffer buffer;
    buffer.bytes.resize(kLargeBody);
    size_t total = 0;
    for (auto _ : state) {
        // A fresh handle each time, as each request has.
        CURL* curl = curl_easy_init();
        buffer.length = 0;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, copyInto);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
        if (curl_easy_perform(curl) != CURLE_OK || buffer.length != kLargeBody) state.SkipWithError("perform failed");
        total += buffer.length;
        curl_easy_cleanup(curl);
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_LargeBodyPreallocated)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of the main thread while the most requests there may be wait on a stalled
// route (the workers' transfers and the queue behind them).
void BM_FrameWithRequestsInFlight(benchmark::State& state) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string url = server().url("/stall");
    CountingDelegate delegate;
    for (int i = 0; i < kInFlight; ++i) {
        kestrel::WRHTTPRequest::createWithUrl(&delegate, url.c_str(), nullptr, kestrel::kWRHTTPRequestMethodGET)->start();
    }
    // The hand-over to the workers happens in the first frame.
    frame();
    for (auto _ : state) frame();
    if (delegate.delivered + delegate.failed != 0) state.SkipWithError("a stalled request was delivered");
    kestrel::WRHTTPRequest::closeAll(std::chrono::seconds(10));
    drain();
}
BENCHMARK(BM_FrameWithRequestsInFlight)->Unit(benchmark::kMicrosecond);

// The same frame with nothing in flight.
void BM_FrameIdle(benchmark::State& state) {
    frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_FrameIdle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
