/*
 * Runs HTTP requests made by Lua scripts against a local test server and checks how their results
 * come back. A script creates and starts a request in one call, a worker carries out the transfer,
 * and the frames pumped by the test deliver the result on the main thread. Script callbacks leave
 * what they saw in the global table Cb, which the test reads back as text with eval. The tests
 * cover callbacks named by scripts, requests made inside coroutines, shutdown with a request still
 * open, and a native delegate handed over by a script.
 */
#include "Kestrel/src/net/Network.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <thread>

#include "Kestrel/src/script/LuaSupport.h"
#include "tests/Kestrel/src/net/RequestFixture.h"

namespace kestrel {
namespace {

using test::RecordingDelegate;
using wren::test::HttpTestServer;

class ScriptRequestTest : public test::RequestTest {
protected:
    // The base goes first: it records mainThread_, and the Lua state has to exist before a
    // function can be registered in it.
    void SetUp() override {
        test::RequestTest::SetUp();
        // The lambda captures nothing, as it must to convert to a plain lua_CFunction; mainThread_
        // is static and needs no capture. The returned 1 is the number of results for Lua.
        lua_pushcfunction(L, [](lua_State* state) {
            lua_pushboolean(state, std::this_thread::get_id() == mainThread_);
            return 1;
        });
        lua_setglobal(L, "onMainThread");
    }
};

// The usual script: a create-and-start shortcut, then the values; the callback runs
// once, on the main thread, with the state and the request.
TEST_F(ScriptRequestTest, ScriptPostsItsValuesAndIsCalledBackOnce) {
    // The query marks this request, so that it can be found among those the shared server has
    // recorded for the suite.
    const std::string url = plain_->url("/zero?script");
    // The create call has already started the request when the two values are added. They still go
    // out, because the hand-over to a worker waits for a frame and the script ends before one is
    // pumped.
    run(R"(
        Cb = {calls = 0}
        function Cb.done(state, request)
            Cb.calls = Cb.calls + 1
            Cb.state = state
            Cb.main = onMainThread()
            Cb.status = request:getResponseStatusCode()
            Cb.session = request:getSession()
            Cb.text = request:getResponseString()
            Cb.data = request:getResponseDataLua()
            Cb.copy = request:getResponseData()
            Cb.length = request:getResponseDataLength()
            Cb.values = select('#', request:getResponseHeadersValue('Content-Length: '))
            Cb.value = request:getResponseHeadersValue('Content-Length: ')
            Cb.saved = type(request:saveResponseData('from-script.bin'))
            Cb.delegate = tostring(request:getDelegate())
            Cb.headers = type(request:getResponseHeaders())
        end
        local r = network:createHTTPRequestLua("Cb.done", ")" + url + R"(", "s", 1)
        r:addPOSTValue("b", "2")
        r:addPOSTValue("a", "x y")
    )");
    ASSERT_TRUE(pumpUntil([&] { return eval("Cb.calls") == "1"; }));
    // A few frames more, so that a second call of the callback would show up in the count.
    frames(3);
    EXPECT_EQ(eval("Cb.calls"), "1");
    // State 3 is the one a request has once its transfer has completed.
    EXPECT_EQ(eval("Cb.state"), "3");
    EXPECT_EQ(eval("Cb.main"), "true");
    EXPECT_EQ(eval("Cb.status"), "200");
    EXPECT_EQ(eval("Cb.session"), "s");
    // The body is seven bytes with a zero after "abc". The string getter stops at the zero, while
    // the two data getters checked below give the whole body.
    EXPECT_EQ(eval("Cb.text"), "abc");
    EXPECT_EQ(eval("#Cb.data"), "7");
    EXPECT_EQ(eval("Cb.data == 'abc\\0def'"), "true");
    EXPECT_EQ(eval("Cb.copy == Cb.data"), "true");
    EXPECT_EQ(eval("Cb.length"), "7");
    // The binding returns two results here. The plain assignment in the script keeps the first,
    // which is the header's value.
    EXPECT_EQ(eval("Cb.values"), "2");
    EXPECT_EQ(eval("Cb.value"), "7");
    // The byte count reaches Lua as userdata, not as a number, so a script can't do arithmetic
    // with it.
    EXPECT_EQ(eval("Cb.saved"), "userdata");
    // A request made with the name of a Lua function has no native delegate.
    EXPECT_EQ(eval("Cb.delegate"), "nil");
    EXPECT_EQ(eval("Cb.headers"), "userdata");
    // The explicit length is needed: built from the literal alone, the string would end at the
    // zero byte.
    EXPECT_EQ(folders_.readWritable("from-script.bin"), std::string("abc\0def", 7));
    // The opaque count goes with the collector it was made for.
    run("collectgarbage(); collectgarbage()");

    HttpTestServer::Request seen;
    for (auto& r : plain_->requests()) {
        if (r.target == "/zero?script") seen = r;
    }
    EXPECT_EQ(seen.method, "POST");
    // Values go out in key order, a before b although b was added first, with the space escaped
    // and an ampersand after each value.
    EXPECT_EQ(seen.body, "a=x%20y&b=2&");
}

// A coroutine's state goes with the coroutine: a request made inside one is called
// back in the main state, whether the coroutine has finished and been collected or
// is suspended at the time.
TEST_F(ScriptRequestTest, RequestsMadeInCoroutinesCallBackInTheMainState) {
    // The first coroutine is held by a local and becomes garbage when the chunk ends; the second
    // is a global and stays suspended. In the callback, coroutine.running gives nil in the main
    // state, as Lua 5.1 does.
    run(R"(
        Cb = {calls = 0, inMain = 0}
        function Cb.done(state, request)
            Cb.calls = Cb.calls + 1
            if coroutine.running() == nil then Cb.inMain = Cb.inMain + 1 end
            Cb.text = request:getResponseString()
        end
        local finished = coroutine.create(function()
            network:createHTTPRequestLua("Cb.done", ")" + plain_->url("/ok?finished") + R"(", "s", 0)
        end)
        assert(coroutine.resume(finished))
        Suspended = coroutine.create(function()
            network:createHTTPRequestLua("Cb.done", ")" + plain_->url("/ok?suspended") + R"(", "s", 0)
            return coroutine.yield() * 2
        end)
        assert(coroutine.resume(Suspended))
    )");
    // Collecting before the first frame is pumped means the finished coroutine is gone when its
    // request is delivered.
    run("collectgarbage(); collectgarbage()");
    ASSERT_TRUE(pumpUntil([&] { return eval("Cb.calls") == "2"; }));
    EXPECT_EQ(eval("Cb.inMain"), "2");
    EXPECT_EQ(eval("Cb.text"), "hello");
    // The yield returns 21 and the coroutine doubles it to 42, which shows that the delivery left
    // the suspended stack as it was.
    run("Resumed, Result = coroutine.resume(Suspended, 21)");
    EXPECT_EQ(eval("Resumed"), "true");
    EXPECT_EQ(eval("Result"), "42");
}

// Shutting the scripts down forgets the callbacks of requests their coroutines made:
// a delivery after that calls nothing in the closed state.
TEST_F(ScriptRequestTest, ShutdownForgetsCallbacksOfRequestsMadeInCoroutines) {
    run("Cb = {calls = 0}; function Cb.done() Cb.calls = Cb.calls + 1 end; "
        "assert(coroutine.resume(coroutine.create(function() "
        "network:createHTTPRequestLua('Cb.done', '" + plain_->url("/ok?shutdown") + "', 's', 0) end)))");
    // No frame is pumped between the request and this call, so the callback is still outstanding.
    // No script can be run after it, hence the log and the live count as evidence.
    scripts_.shutdown();
    // An ASSERT inside a lambda leaves just the lambda, so the checks below run even after a
    // time-out here.
    const std::string log = logOf([] { ASSERT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; })); });
    EXPECT_EQ(log.find("fail to call lua function"), std::string::npos) << log;
    // The request itself still ran.
    bool served = false;
    for (const auto& r : plain_->requests()) served = served || r.target == "/ok?shutdown";
    EXPECT_TRUE(served);
}

TEST_F(ScriptRequestTest, NativeDelegateThroughTheScriptsShortcut) {
    // The request holds a plain pointer to this delegate, so it has to live until the delivery has
    // been made.
    RecordingDelegate delegate;
    // The cast yields the address of the base class that the bound type name stands for; the
    // comparison with getDelegate below relies on it.
    pushBoundObject(L, "kestrel::WRHTTPRequestDelegate", static_cast<WRHTTPRequestDelegate*>(&delegate));
    lua_setglobal(L, "Delegate");
    run("Request = network:createHTTPRequest(Delegate, '" + plain_->url("/ok") + "', nil, 0)");
    EXPECT_EQ(eval("Request:getSession()"), "");
    // The shortcut has already started the request, so it is in progress before a frame has run.
    EXPECT_EQ(eval("Request:getState() == kestrel.kWRHTTPRequestStateInProgress"), "true");
    EXPECT_EQ(eval("Request:getDelegate() == Delegate"), "true");
    // Dropping the script's value neither cancels nor frees the request: it stays alive until it
    // has been delivered.
    run("Request = nil");
    ASSERT_TRUE(pumpUntil([&] { return !delegate.deliveries.empty(); }));
    EXPECT_EQ(delegate.deliveries[0].call, "finished");
    EXPECT_EQ(delegate.deliveries[0].thread, mainThread_);
    EXPECT_EQ(delegate.deliveries[0].text, "hello");
}

}  // namespace
}  // namespace kestrel
