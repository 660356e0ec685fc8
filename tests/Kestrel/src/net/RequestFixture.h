#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/Kestrel/src/os/TestFolders.h"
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
// a deadline. A script system of its own is there for the script callbacks.
class RequestTest : public ::testing::Test {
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
        folders_.clear();
        mainThread_ = std::this_thread::get_id();
        WRHTTPRequest::setMaxResponseBytes(kDefaultCap);
        wren::setTrustedCertificatesFile("");
        ASSERT_TRUE(scripts_.init());
        L = scripts_.state();
    }
    void TearDown() override {
        // Nothing outlives its test: every started request frees itself once delivered.
        EXPECT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; })) << WRHTTPRequest::liveCount();
        scripts_.shutdown();
        WRHTTPRequest::setMaxResponseBytes(kDefaultCap);
        wren::setTrustedCertificatesFile("");
        folders_.clear();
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
    Delivery run(WRHTTPRequest* request, RecordingDelegate& delegate) {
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

    // Runs Lua source; a script error fails the test with its message.
    void lua(const std::string& source) {
        if (luaL_loadbuffer(L, source.data(), source.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << source;
            lua_pop(L, 1);
        }
    }
    // tostring() of a Lua expression.
    std::string eval(const std::string& expression) {
        const std::string source = "return tostring(" + expression + ")";
        std::string result;
        if (luaL_loadbuffer(L, source.data(), source.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            result = std::string("error: ") + lua_tostring(L, -1);
        } else {
            result = lua_tostring(L, -1);
        }
        lua_pop(L, 1);
        return result;
    }

    static constexpr size_t kDefaultCap = size_t{64} << 20;
    static inline wren::test::HttpTestServer* plain_ = nullptr;
    static inline wren::test::HttpTestServer* tls_ = nullptr;
    static inline std::thread::id mainThread_;

    const TestFolders& folders_ = TestFolders::get();
    ScriptSystem scripts_;
    lua_State* L = nullptr;
};

}  // namespace kestrel::test
