#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/support/HttpTestServer.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/TrustStore.h"

namespace kestrel::test {

// What a request showed its delegate when it was delivered; the request itself may be
// gone a frame later.
struct Delivery {
    std::string call;  // "finished" or "failed"
    std::thread::id thread;
    int32_t state = kWRHTTPRequestStateUnknown;
    long status = 0;
    int32_t code = 0;
    std::string message;
    std::string body;
    std::string text;
    std::string cookies;
    std::vector<std::string> headers;
};

class RecordingDelegate : public WRHTTPRequestDelegate {
public:
    void requestFinished(WRHTTPRequest* request) override { note("finished", request); }
    void requestFailed(WRHTTPRequest* request) override { note("failed", request); }

    std::vector<Delivery> deliveries;
    // Runs on each delivery, while the request's results are there to read.
    std::function<void(WRHTTPRequest*)> onDelivery;

private:
    void note(const char* call, WRHTTPRequest* request) {
        Delivery d;
        d.call = call;
        d.thread = std::this_thread::get_id();
        d.state = request->getState();
        d.status = request->getResponseStatusCode();
        d.code = request->getErrorCode();
        d.message = request->getErrorMessage();
        void* data = request->getResponseData();
        d.body.assign(static_cast<const char*>(data), data ? request->getResponseDataLength() : 0);
        freeMemory(data);
        d.text = request->getResponseString();
        d.cookies = request->getCookieString();
        d.headers = request->getResponseHeaders();
        deliveries.push_back(std::move(d));
        if (onDelivery) onDelivery(request);
    }
};

// Requests against the test servers, delivered by pumping the director's scheduler
// as the frame loop would (each pump ends its frame's autorelease pool), always with
// a deadline. The script system is there for the script callbacks.
class RequestTest : public ScriptTest {
protected:
    static void SetUpTestSuite() {
        plain_ = new wren::test::HttpTestServer();
        tls_ = new wren::test::HttpTestServer(wren::test::HttpTestServer::Security::Tls);
    }
    static void TearDownTestSuite() {
        delete plain_;
        delete tls_;
        plain_ = tls_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(plain_->running());
        ASSERT_TRUE(tls_->running());
        ScriptTest::SetUp();
        mainThread_ = std::this_thread::get_id();
        WRHTTPRequest::setMaxResponseBytes(kDefaultCap);
        wren::setTrustedCertificatesFile("");
    }
    void TearDown() override {
        // Nothing outlives its test: every started request frees itself once delivered.
        EXPECT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; })) << WRHTTPRequest::liveCount();
        WRHTTPRequest::setMaxResponseBytes(kDefaultCap);
        wren::setTrustedCertificatesFile("");
        ScriptTest::TearDown();
    }

    // One frame: the scheduler's tick, then the end of the frame's pool.
    static void frame() {
        wren::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    static bool pumpUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::yield();
        }
        return true;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // Starts the request and pumps until the delegate has it.
    Delivery deliver(WRHTTPRequest* request, RecordingDelegate& delegate) {
        const size_t before = delegate.deliveries.size();
        EXPECT_TRUE(request->start());
        if (!pumpUntil([&] { return delegate.deliveries.size() > before; })) {
            ADD_FAILURE() << "not delivered: " << request->getRequestUrl();
            return Delivery();
        }
        return delegate.deliveries.back();
    }

    // The requests the server saw for `path`.
    static std::vector<wren::test::HttpTestServer::Request> seen(const wren::test::HttpTestServer& server,
                                                                 const std::string& path) {
        std::vector<wren::test::HttpTestServer::Request> out;
        for (auto& r : server.requests()) {
            if (r.path() == path) out.push_back(r);
        }
        return out;
    }

    static constexpr size_t kDefaultCap = size_t{64} << 20;
    static inline wren::test::HttpTestServer* plain_ = nullptr;
    static inline wren::test::HttpTestServer* tls_ = nullptr;
    static inline std::thread::id mainThread_;

};

}  // namespace kestrel::test
