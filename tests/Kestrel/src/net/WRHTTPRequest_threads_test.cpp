/*
 * Tests the whole life of an HTTP request against local plain and TLS servers: what is sent, how
 * an answer or failure reaches the delegate or script, and when the request is freed. A started
 * request waits for the next tick to be handed to a worker, and a later frame delivers the result
 * on the main thread. The servers and their request lists are shared by the suite, so tests mark
 * their requests with a query or count from a starting figure. The response cap and trusted
 * certificate are process-wide settings that a test may change. Live count zero is the sign that
 * requests have been freed.
 */
#include "Kestrel/src/net/WRHTTPRequest.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Kestrel/src/script/ScriptLimits.h"
#include "tests/Kestrel/src/net/RequestFixture.h"

namespace kestrel {
namespace {

using test::Delivery;
using test::RecordingDelegate;
using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;
using wren::test::HttpTestServer;

class HTTPRequestTest : public test::RequestTest {};

// How each kind of ending reaches the delegate: HTTP errors are answers, transfer
// errors are failures, and TLS is always verified.
TEST_F(HTTPRequestTest, OutcomeTable) {
    // A port with nothing listening gives a refused connection at once, with no wait for a
    // time-out.
    const int closed = HttpTestServer::closedPort();
    ASSERT_NE(closed, 0);
    // The expected ending of one request. The status is compared for rows that end with CURLE_OK;
    // the others are judged by state, code and log.
    struct Case {
        const char* name;
        std::string url;
        bool trustTestCertificate;
        std::function<void(WRHTTPRequest*)> setup;
        int32_t state;
        long status;
        const char* call;
        int32_t code;
    };
    // The untrusted TLS row runs right after the trusted one against the same server, so it also
    // shows that earlier trust doesn't carry over. The cap is tried with a given length and with
    // chunks, where the size isn't known beforehand and the limit has to act while data arrives.
    const Case cases[] = {
        {"200", plain_->url("/ok"), false, nullptr, kWRHTTPRequestStateCompleted, 200, "finished", CURLE_OK},
        {"404 is an answer", plain_->url("/missing"), false, nullptr, kWRHTTPRequestStateCompleted, 404, "finished",
         CURLE_OK},
        {"closed port", "http://127.0.0.1:" + std::to_string(closed) + "/gone?session=s3cret", false, nullptr,
         kWRHTTPRequestStateFailed, 0, "failed", CURLE_COULDNT_CONNECT},
        {"https, test certificate trusted", tls_->url("/ok"), true, nullptr, kWRHTTPRequestStateCompleted, 200,
         "finished", CURLE_OK},
        {"https, peer not trusted", tls_->url("/ok"), false, nullptr, kWRHTTPRequestStateFailed, 0, "failed",
         CURLE_PEER_FAILED_VERIFICATION},
        {"https, host not in the certificate", "https://localhost:" + std::to_string(tls_->port()) + "/ok", true,
         nullptr, kWRHTTPRequestStateFailed, 0, "failed", CURLE_PEER_FAILED_VERIFICATION},
        {"time-out", plain_->url("/stall"), false, [](WRHTTPRequest* r) { r->setTimeout(1); },
         kWRHTTPRequestStateFailed, 0, "failed", CURLE_OPERATION_TIMEDOUT},
        {"file URL", "file:///etc/hostname", false, nullptr, kWRHTTPRequestStateFailed, 0, "failed",
         CURLE_UNSUPPORTED_PROTOCOL},
        {"body over the cap, length given", plain_->url("/bytes/300000"), false,
         [](WRHTTPRequest*) { WRHTTPRequest::setMaxResponseBytes(100000); }, kWRHTTPRequestStateFailed, 200, "failed",
         CURLE_FILESIZE_EXCEEDED},
        {"body over the cap, chunked", plain_->url("/chunked/300000"), false,
         [](WRHTTPRequest*) { WRHTTPRequest::setMaxResponseBytes(100000); }, kWRHTTPRequestStateFailed, 200, "failed",
         CURLE_FILESIZE_EXCEEDED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings outlive a request, so they are set again for every row; otherwise the cap
        // of 100000 or the trust of one row would reach the next.
        wren::setTrustedCertificatesFile(c.trustTestCertificate ? tls_->certificateFile() : "");
        WRHTTPRequest::setMaxResponseBytes(kDefaultCap);
        RecordingDelegate delegate;
        WRHTTPRequest* request = WRHTTPRequest::createWithUrl(&delegate, c.url.c_str(), "s", kWRHTTPRequestMethodGET);
        // Runs after the default cap is restored, as two rows lower the cap here.
        if (c.setup) c.setup(request);
        // Capture starts before the request does, so that lines logged at any point up to the
        // delivery are seen.
        testing::internal::CaptureStderr();
        // The checks use this copy, because the request frees itself after its delivery and the
        // pointer must not be read again.
        const Delivery d = deliver(request, delegate);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(d.thread, mainThread_);
        EXPECT_EQ(d.call, c.call);
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.code, c.code) << d.message;
        if (c.code == CURLE_OK) {
            EXPECT_EQ(d.status, c.status);
            EXPECT_EQ(d.message, "");
            EXPECT_THAT(log, Not(HasSubstr("http    error")));
        } else {
            // The message is libcurl's fixed text for the code, so it can be compared exactly.
            EXPECT_EQ(d.message, curl_easy_strerror(static_cast<CURLcode>(c.code)));
            // The words are the same for each kind of failure, even a refused file URL; the code
            // after them tells the causes apart.
            EXPECT_THAT(log, HasSubstr("http    error  the network is timeout: url<"));
            EXPECT_THAT(log, HasSubstr("> code<" + std::to_string(c.code) + ">, " + d.message + "\n"));
            // A failed request may keep part of its body, but no more than the lowered cap: the
            // 300000 byte answers must have been cut off.
            EXPECT_LE(d.body.size(), 100000u);
        }
        // Two more frames give a second delivery the chance to appear.
        frames(2);
        EXPECT_EQ(delegate.deliveries.size(), 1u);
        // These extra checks find their row by its name, so renaming the row without this line
        // would silently switch them off.
        if (std::string(c.name) == "closed port") {
            // The query can carry session data: the line names scheme, host, port and path.
            EXPECT_THAT(log, HasSubstr("url<http://127.0.0.1:" + std::to_string(closed) + "/gone> code<7>"));
            EXPECT_THAT(log, Not(HasSubstr("s3cret")));
        }
        // Also tied to the row's name. Nothing of the local file may have ended up in the body.
        if (std::string(c.name) == "file URL") {
            EXPECT_EQ(d.body, "");
        }
    }
}

// What the server receives and what the request makes of the answer.
TEST_F(HTTPRequestTest, BodyAndHeaderTable) {
    // The multipart rows read this file, so it has to exist before the table runs.
    ASSERT_TRUE(folders_.writeWritable("upload.txt", "file bytes"));
    // One request with its settings, and a check that gets both ends: what the delegate was given
    // and what the server recorded.
    struct Case {
        const char* name;
        std::string path;
        int method;
        std::function<void(WRHTTPRequest*)> setup;
        std::function<void(const Delivery&, const HttpTestServer::Request&)> check;
    };
    // Two rows capture this by reference. Its length has to match the number in their paths.
    const std::string pattern = HttpTestServer::patternBody(100000);
    // The rows run in this order, and one pair depends on it: the row that expects no cookie has
    // to come after the row in which the server sets one.
    const Case cases[] = {
        {"100,000 bytes arrive whole", "/bytes/100000", 0, nullptr,
         [&](const Delivery& d, const auto&) { EXPECT_TRUE(d.body == pattern) << d.body.size(); }},
        {"a chunked body arrives whole", "/chunked/100000", 0, nullptr,
         [&](const Delivery& d, const auto&) { EXPECT_TRUE(d.body == pattern) << d.body.size(); }},
        {"a zero byte ends the text, not the data", "/zero", 0, nullptr,
         [](const Delivery& d, const auto&) {
             EXPECT_EQ(d.text, "abc");
             // Seven bytes, with the length spelled out so that the expected string doesn't end at
             // its own zero byte.
             EXPECT_EQ(d.body, std::string("abc\0def", 7));
         }},
        {"gzip accepted and decoded", "/gzip", 0, [](WRHTTPRequest* r) { r->setAcceptEncoding(1); },
         [](const Delivery& d, const HttpTestServer::Request& seen) {
             // Setting 1 asks for gzip and 2 for deflate, while 7 stands for a number with no
             // encoding of its own. The delivered body is the same plain text in all three rows.
             EXPECT_EQ(seen.header("Accept-Encoding"), "gzip");
             EXPECT_EQ(d.body, HttpTestServer::gzipText());
         }},
        {"deflate accepted and decoded", "/gzip", 0, [](WRHTTPRequest* r) { r->setAcceptEncoding(2); },
         [](const Delivery& d, const HttpTestServer::Request& seen) {
             EXPECT_EQ(seen.header("Accept-Encoding"), "deflate");
             EXPECT_EQ(d.body, HttpTestServer::gzipText());
         }},
        {"any other encoding is identity", "/gzip", 0, [](WRHTTPRequest* r) { r->setAcceptEncoding(7); },
         [](const Delivery& d, const HttpTestServer::Request& seen) {
             EXPECT_EQ(seen.header("Accept-Encoding"), "identity");
             EXPECT_EQ(d.body, HttpTestServer::gzipText());
         }},
        {"a plain GET", "/ok", 0, nullptr,
         [](const Delivery& d, const HttpTestServer::Request& seen) {
             EXPECT_EQ(seen.method, "GET");
             EXPECT_EQ(seen.header("User-Agent"), "libcurl");
             EXPECT_FALSE(seen.hasHeader("Cookie"));
             ASSERT_FALSE(d.headers.empty());
             // Header lines are kept raw with their CR LF, from the status line to the blank line
             // that ends the headers.
             EXPECT_EQ(d.headers.front(), "HTTP/1.1 200 OK\r\n");
             EXPECT_EQ(d.headers.back(), "\r\n");
         }},
        {"a request header line", "/ok", 0, [](WRHTTPRequest* r) { r->addRequestHeader("X-Skyfort: 1"); },
         [](const Delivery&, const HttpTestServer::Request& seen) { EXPECT_EQ(seen.header("X-Skyfort"), "1"); }},
        {"cookies set by the server", "/cookie", 0, nullptr,
         [](const Delivery& d, const auto&) {
             // Cookies come as lines of tab-separated fields in the Netscape cookie file format,
             // with name and value last.
             EXPECT_THAT(d.cookies, HasSubstr("\tsession\tabc123\n"));
             EXPECT_EQ(d.cookies.back(), '\n');
         }},
        // Connections are kept between requests; nothing else of the one before reaches
        // this one.
        {"no cookie of an earlier request", "/ok", 0, nullptr,
         [](const Delivery& d, const HttpTestServer::Request& seen) {
             EXPECT_FALSE(seen.hasHeader("Cookie"));
             EXPECT_EQ(d.cookies, "");
         }},
        {"cookies sent", "/ok", 0, [](WRHTTPRequest* r) { r->setCookieString("a=b; c=d"); },
         [](const Delivery&, const HttpTestServer::Request& seen) { EXPECT_EQ(seen.header("Cookie"), "a=b; c=d"); }},
        {"POST values in key order, escaped", "/ok", 1,
         [](WRHTTPRequest* r) {
             // The repeated b is sent once, and a null value goes out as an empty one. The tilde
             // stays as it is, while the ampersand, equals sign and slash become %26, %3D and %2F.
             r->addPOSTValue("b", "2");
             r->addPOSTValue("a", "x y");
             r->addPOSTValue("b", "2");
             r->addPOSTValue("c~", "&=/");
             r->addPOSTValue("empty", nullptr);
         },
         [](const Delivery&, const HttpTestServer::Request& seen) {
             EXPECT_EQ(seen.method, "POST");
             EXPECT_EQ(seen.body, "a=x%20y&b=2&c~=%26%3D%2F&empty=&");
         }},
        {"method 1 without values posts nothing", "/ok", 1, nullptr,
         [](const Delivery&, const HttpTestServer::Request& seen) {
             // Method 1 alone makes a POST, even with nothing to send.
             EXPECT_EQ(seen.method, "POST");
             EXPECT_EQ(seen.body, "");
         }},
        {"method 0 with a value is a POST", "/ok", 0, [](WRHTTPRequest* r) { r->addPOSTValue("k", "v"); },
         [](const Delivery&, const HttpTestServer::Request& seen) {
             // Adding a value turns the request into a POST, whatever method it was created with.
             EXPECT_EQ(seen.method, "POST");
             EXPECT_EQ(seen.body, "k=v&");
         }},
        {"raw POST data", "/ok", 0, [](WRHTTPRequest* r) { r->setPOSTData("raw=1"); },
         [](const Delivery&, const HttpTestServer::Request& seen) {
             EXPECT_EQ(seen.method, "POST");
             EXPECT_EQ(seen.body, "raw=1");
         }},
        {"values after raw data win", "/ok", 0,
         [](WRHTTPRequest* r) {
             // Raw data drops the values added before it, and a value added afterwards drops the
             // raw data, so just the last line is sent.
             r->addPOSTValue("gone", "1");
             r->setPOSTData("raw=1");
             r->addPOSTValue("k", "v");
         },
         [](const Delivery&, const HttpTestServer::Request& seen) { EXPECT_EQ(seen.body, "k=v&"); }},
        {"multipart parts win over values", "/ok", 1,
         [](WRHTTPRequest* r) {
             // Once there is a multipart part, plain values are left out of the body; they aren't
             // turned into parts.
             r->addPOSTValue("ignored", "1");
             r->addFormFile("doc", "upload.txt", "text/plain");
             r->addFormContents("k", "v");
         },
         [](const Delivery&, const HttpTestServer::Request& seen) {
             EXPECT_EQ(seen.method, "POST");
             EXPECT_THAT(seen.header("Content-Type"), HasSubstr("multipart/form-data; boundary="));
             // Parts arrive in the order they were added. The assertion on the count has to come
             // before the parts are indexed.
             ASSERT_EQ(seen.parts.size(), 2u) << seen.body;
             EXPECT_EQ(seen.parts[0].name, "doc");
             EXPECT_EQ(seen.parts[0].filename, "upload.txt");
             EXPECT_EQ(seen.parts[0].contentType, "text/plain");
             EXPECT_EQ(seen.parts[0].data, "file bytes");
             EXPECT_EQ(seen.parts[1].name, "k");
             EXPECT_EQ(seen.parts[1].data, "v");
             EXPECT_THAT(seen.body, Not(HasSubstr("ignored")));
         }},
        {"uploads stay inside the writable folder", "/ok", 1,
         [this](WRHTTPRequest* r) {
             // The first path climbs out of the writable folder and the second is absolute outside
             // it, so both are left out. The third is absolute too but lies inside, so what counts
             // is where the path leads. The request still goes out with the one part that remains.
             r->addFormFile("up", "../bundle/x", nullptr);
             r->addFormFile("abs", "/etc/hostname", nullptr);
             r->addFormFile("in", (folders_.writable() + "/upload.txt").c_str(), nullptr);
         },
         [](const Delivery&, const HttpTestServer::Request& seen) {
             ASSERT_EQ(seen.parts.size(), 1u) << seen.body;
             EXPECT_EQ(seen.parts[0].name, "in");
             EXPECT_EQ(seen.parts[0].data, "file bytes");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate;
        // The address of c minus the start of the array is the row's index, which gives each row a
        // target of its own. That works because c is a reference; a copy would have an unrelated
        // address.
        const std::string path = c.path + "?case=" + std::to_string(&c - cases);
        WRHTTPRequest* request =
            WRHTTPRequest::createWithUrl(&delegate, plain_->url(path).c_str(), nullptr, c.method);
        if (c.setup) c.setup(request);
        const Delivery d = deliver(request, delegate);
        EXPECT_EQ(d.state, kWRHTTPRequestStateCompleted) << d.message;
        HttpTestServer::Request seen;
        // The server's list also holds requests of other rows and tests, so the match is on the
        // full target with its query.
        for (auto& r : plain_->requests()) {
            if (r.target == path) seen = r;
        }
        // Stops here if the server didn't record the request, since the check would otherwise
        // judge an empty one.
        ASSERT_EQ(seen.target, path);
        c.check(d, seen);
    }
}

// A response whose first header line is folded (starts with a blank), after another
// response: libcurl joins such a line to the header before it, which must not be one
// kept from an earlier transfer and freed since.
TEST_F(HTTPRequestTest, AFoldedFirstHeaderLineAfterAnotherResponse) {
    // The first reply leaves a header behind for the later ones. The second folds with spaces and
    // the third with a tab; in the fourth a bare line feed splits the status line, so that the
    // next line starts with a blank.
    const std::string replies[] = {
        "HTTP/1.1 200 OK\r\nX-Last: kept\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.1 200 OK\r\n  folded\r\nContent-Length: 3\r\n\r\nyes",
        "HTTP/1.1 200 OK\r\n\tfolded\r\nContent-Length: 3\r\n\r\nyes",
        "HTTP/1.1 200\n KO\rTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\n\n",
    };
    for (const std::string& reply : replies) {
        plain_->setRawReply(reply);
        RecordingDelegate delegate;
        const Delivery d = deliver(WRHTTPRequest::createWithUrl(&delegate, plain_->url("/raw").c_str(), nullptr, 0),
                                   delegate);
        // Either ending passes, because how such a reply is judged is up to libcurl. The point is
        // that each one is delivered and the process survives it.
        EXPECT_THAT(d.state, AnyOf(kWRHTTPRequestStateCompleted, kWRHTTPRequestStateFailed)) << reply;
    }
}

// Header values: the first line holding the key, byte-exact, up to CR LF.
TEST_F(HTTPRequestTest, ResponseHeaderValues) {
    RecordingDelegate delegate;
    std::vector<std::string> values;
    // The values are read inside the delivery, while the request still exists, and are compared
    // later.
    delegate.onDelivery = [&values](WRHTTPRequest* r) {
        for (const char* key : {"Content-Type: ", "content-type: ", "", "Content-Length: ", "Missing: "}) {
            values.push_back(r->getResponseHeadersValue(key));
        }
        values.push_back(r->getResponseHeadersString());
    };
    deliver(WRHTTPRequest::createWithUrl(&delegate, plain_->url("/ok").c_str(), nullptr, 0), delegate);
    // Five keys and the whole header text; the indexing below relies on six entries.
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[0], "text/html");
    // The key is compared byte for byte, so the lower-case spelling finds nothing and gives an
    // empty value.
    EXPECT_EQ(values[1], "");
    // An empty key is contained in the first line, so the result is the whole status line without
    // its CR LF.
    EXPECT_EQ(values[2], "HTTP/1.1 200 OK");
    EXPECT_EQ(values[3], "5");
    EXPECT_EQ(values[4], "");
    EXPECT_EQ(values[5], "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\n");
}

TEST_F(HTTPRequestTest, SavesTheBodyInsideTheWritableFolderOnly) {
    RecordingDelegate delegate;
    std::vector<size_t> written;
    // Saving needs the response data, so it is done within the delivery. The four paths are one
    // inside the folder, one climbing out, one absolute outside, and one inside whose directory
    // doesn't exist.
    delegate.onDelivery = [&written](WRHTTPRequest* r) {
        for (const char* path : {"saved.bin", "../outside.bin", "/tmp/skyfort-outside.bin", "missing/dir/x.bin"}) {
            written.push_back(r->saveResponseData(path));
        }
    };
    testing::internal::CaptureStderr();
    deliver(WRHTTPRequest::createWithUrl(&delegate, plain_->url("/bytes/1000").c_str(), nullptr, 0), delegate);
    const std::string log = testing::internal::GetCapturedStderr();
    // The result is the number of bytes written, with 0 for a failure. The missing directory isn't
    // created, so that path gives 0 as well.
    EXPECT_THAT(written, testing::ElementsAre(1000u, 0u, 0u, 0u));
    EXPECT_EQ(folders_.readWritable("saved.bin"), HttpTestServer::patternBody(1000));
    EXPECT_THAT(log, HasSubstr("refused write outside the game's folders: ../outside.bin"));
    EXPECT_THAT(log, HasSubstr("refused write outside the game's folders: /tmp/skyfort-outside.bin"));
}

// ---- starting, cancelling, deleting -----------------------------------------------

TEST_F(HTTPRequestTest, AnIdleRequestCancelledIsNeverDelivered) {
    RecordingDelegate delegate;
    // The server's count covers the whole suite, so the test compares with this figure instead of
    // zero.
    const size_t before = plain_->requestCount();
    WRHTTPRequest* request = WRHTTPRequest::createWithUrl(&delegate, plain_->url("/ok").c_str(), nullptr, 0);
    // Without this reference the frames below could free the request while the test still uses it.
    // The release at the end gives it back, and tear-down expects no live request.
    request->retain();
    // Parts of a request that never runs go with it.
    request->addFormContents("k", "v");
    request->cancel();
    EXPECT_EQ(request->getState(), kWRHTTPRequestStateCancelled);
    // Cancelling takes effect at once: the state changes and the delegate is let go before a frame
    // has run.
    EXPECT_EQ(request->getDelegate(), nullptr);
    frames(5);
    EXPECT_TRUE(delegate.deliveries.empty());
    EXPECT_EQ(plain_->requestCount(), before);
    request->release();
}

TEST_F(HTTPRequestTest, OnlyTheFirstStartRunsAndLateSettingsAreRefused) {
    RecordingDelegate delegate;
    // The query sets this request apart from the others made for the same path.
    const std::string path = "/ok?once";
    WRHTTPRequest* request = WRHTTPRequest::createWithUrl(&delegate, plain_->url(path).c_str(), nullptr, 0);
    EXPECT_TRUE(request->start());
    // Before the hand-over in the next frame, settings still go out.
    request->addRequestHeader("X-Early: yes");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(request->start());
    // This tick hands the request to its worker, and from here on its settings are closed.
    frame();
    // Results are delivered by a frame and none is pumped before these two calls, so the pointer
    // still refers to a live request.
    request->addPOSTValue("late", "1");
    request->setRequestUrl("http://127.0.0.1:1/elsewhere");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("start ignored"));
    EXPECT_THAT(log, HasSubstr("addPOSTValue ignored: the transfer of"));
    EXPECT_THAT(log, HasSubstr("setRequestUrl ignored"));
    ASSERT_TRUE(pumpUntil([&] { return !delegate.deliveries.empty(); }));
    frames(3);
    EXPECT_EQ(delegate.deliveries.size(), 1u);
    const auto requests = seen(*plain_, "/ok");
    size_t count = 0;
    for (const auto& r : requests) {
        // The seen helper matches the path without its query, so requests of other tests have to
        // be skipped here.
        if (r.target != path) continue;
        ++count;
        // Still a GET: had the late value been taken, the request would have gone out as a POST.
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.header("X-Early"), "yes");
    }
    EXPECT_EQ(count, 1u);
}

// A cancelled transfer: no delegate, the script once (Cancelled when the frame sees it
// before the worker ends), and the request frees itself once its worker has closed.
TEST_F(HTTPRequestTest, CancellingARunningTransfer) {
    // While the worker may still write them, the results read as empty.
    run("Cb = {n = 0}; function Cb.done(state, request) Cb.n = Cb.n + 1; Cb.state = state; "
        "Cb.early = state ~= 4 or (request:getResponseDataLength() == 0 and request:getResponseString() == '' and "
        "request:getErrorCode() == 0 and request:getResponseStatusCode() == 0) end");
    RecordingDelegate delegate;
    const size_t before = seen(*plain_, "/drip").size();
    // Two cancelled transfers side by side, one with a native delegate and one with a script
    // callback, because the two are told of a cancel differently.
    WRHTTPRequest* native = WRHTTPRequest::createWithUrl(&delegate, plain_->url("/drip").c_str(), nullptr, 0);
    WRHTTPRequest* scripted = WRHTTPRequest::createWithUrlLua("Cb.done", plain_->url("/drip").c_str(), nullptr, 0, L);
    ASSERT_TRUE(native->start());
    ASSERT_TRUE(scripted->start());
    // Waits until the server has both requests, which proves that both are on workers and the
    // cancel meets a running transfer.
    ASSERT_TRUE(pumpUntil([&] { return seen(*plain_, "/drip").size() == before + 2; }));
    native->cancel();
    scripted->cancel();
    ASSERT_TRUE(pumpUntil([&] { return eval("Cb.n") == "1"; }));
    // State 4 means the frame saw the cancel before the worker ended, 5 that the worker was done
    // first. The timing decides, so both pass, and the script asks for empty results in state 4
    // alone.
    EXPECT_THAT(eval("Cb.state"), AnyOf("4", "5"));
    EXPECT_EQ(eval("Cb.early"), "true");
    ASSERT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; }));
    // Checked again after the request is gone, as freeing it must not bring a second call.
    EXPECT_EQ(eval("Cb.n"), "1");
    EXPECT_TRUE(delegate.deliveries.empty());
}

// The scripts' `delete` and the collector of a request they own end it without a
// call and without freeing it under its worker.
TEST_F(HTTPRequestTest, DeletedOrCollectedFromLua) {
    run("Cb = {n = 0}; function Cb.done() Cb.n = Cb.n + 1 end");
    const std::string url = plain_->url("/drip");
    const size_t before = seen(*plain_, "/drip").size();
    // The shortcut also starts the request, so the delete further down meets a running transfer.
    run("Deleted = network:createHTTPRequestLua('Cb.done', '" + url + "', 's', 0)");
    // Started, then deleted twice: the second delete finds the script's value gone.
    run("Twice = network:createHTTPRequestLua('Cb.done', '" + url + "', 's', 0)");
    ASSERT_TRUE(pumpUntil([&] { return seen(*plain_, "/drip").size() == before + 2; }));
    // The dot call through pcall hands the dead value to delete once more, and select picks the
    // error message out of the results.
    run("Deleted:delete(); Deleted = nil; Twice:delete(); Again = select(2, pcall(Twice.delete, Twice)); Twice = nil");
    EXPECT_THAT(eval("Again"), HasSubstr("error in function 'WRHTTPRequest:delete'"));
    run("collectgarbage(); collectgarbage()");
    // The requests go away once their workers have stopped, not at the moment of the delete, so
    // this has to be waited for.
    ASSERT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; }));
    frames(3);
    EXPECT_EQ(eval("Cb.n"), "0");

    // The scripts cannot hand a request to their collector: one they drop still
    // completes once, and the collection that comes later frees nothing.
    EXPECT_EQ(eval("tolua.takeownership"), "nil");
    // The script drops its value right after the start and collects it, yet the request completes
    // and calls back.
    run("Done = network:createHTTPRequestLua('Cb.done', '" + plain_->url("/ok") + "', 's', 0); "
        "Done = nil; collectgarbage(); collectgarbage()");
    ASSERT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; }));
    EXPECT_EQ(eval("Cb.n"), "1");
    // The request has been freed by now, so this collection must not touch it through a value left
    // in Lua.
    run("collectgarbage(); collectgarbage()");

    // Deleted before it ever started: its pool's reference was the creator's.
    run("local idle = kestrel.WRHTTPRequest:createWithUrlLua('Cb.done', '" + url + "', 's', 0); idle:delete()");
    // The request was not started, so no worker holds it and the end of the frame's pool is enough
    // to free it.
    frames(2);
    EXPECT_EQ(WRHTTPRequest::liveCount(), 0u);
    EXPECT_EQ(eval("Cb.n"), "1");
}

// A cancelled request is delivered while its worker still winds down (it notices the
// cancel at its next progress call); a callback that deletes the request then must not
// free it under the worker, which frees what it shares once it is done.
TEST_F(HTTPRequestTest, DeletedByItsCallbackWhileItsWorkerRuns) {
    run("Cb = {n = 0}; function Cb.done(state, request) Cb.n = Cb.n + 1; Cb.state = state; request:delete() end");
    const size_t before = seen(*plain_, "/stall").size();
    WRHTTPRequest* request = WRHTTPRequest::createWithUrlLua("Cb.done", plain_->url("/stall").c_str(), nullptr, 0, L);
    ASSERT_TRUE(request->start());
    // The server has the request but leaves it unanswered, so the worker is still busy when the
    // cancel comes.
    ASSERT_TRUE(pumpUntil([&] { return seen(*plain_, "/stall").size() == before + 1; }));
    request->cancel();
    ASSERT_TRUE(pumpUntil([&] { return eval("Cb.n") == "1"; }));
    EXPECT_THAT(eval("Cb.state"), AnyOf("4", "5"));
    // The script's delete ran during the delivery; the memory follows later, when the worker has
    // let go.
    ASSERT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; }));
    frames(3);
    EXPECT_EQ(eval("Cb.n"), "1");
}

// A request started from a delivery goes to its worker at the end of that same tick,
// with what its caller set right after `start`: no further frame is needed for its
// transfer to begin.
TEST_F(HTTPRequestTest, StartedFromADeliveryBeginsInTheSameTick) {
    RecordingDelegate first;
    RecordingDelegate second;
    // Runs inside the tick that delivers the first request. The header is added after start to
    // show that the hand-over happens after the callback has returned.
    first.onDelivery = [&second](WRHTTPRequest*) {
        WRHTTPRequest* next = WRHTTPRequest::createWithUrl(&second, plain_->url("/ok?chained").c_str(), nullptr, 0);
        next->start();
        next->addRequestHeader("X-After-Start: yes");
    };
    // Returns straight after the frame that made the delivery, with no further frame pumped. The
    // wait below depends on that.
    deliver(WRHTTPRequest::createWithUrl(&first, plain_->url("/ok?first").c_str(), nullptr, 0), first);
    // Both returns name the same optional type, which the lambda needs for its result type to be
    // deduced.
    auto chained = [] {
        for (const auto& r : plain_->requests()) {
            if (r.target == "/ok?chained") return std::optional<HttpTestServer::Request>(r);
        }
        return std::optional<HttpTestServer::Request>();
    };
    // Without a frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps instead of pumping: a frame here would hide a hand-over that came one tick late.
    while (!chained() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(chained());
    EXPECT_EQ(chained()->header("X-After-Start"), "yes");
    // The transfer can run without frames, but its delivery can't, so pumping starts again here.
    ASSERT_TRUE(pumpUntil([&] { return !second.deliveries.empty(); }));
    EXPECT_EQ(second.deliveries[0].text, "hello");
}

// The per-frame callbacks are bound too: a script calling them delivers nothing twice
// and frees nothing twice.
TEST_F(HTTPRequestTest, ScriptsCallingTheFrameCallbacks) {
    // The callback calls the frame functions on its own request while that request is being
    // delivered, twice each, where a repeated delivery would raise the count.
    run("Cb = {n = 0}; function Cb.done(state, request) Cb.n = Cb.n + 1; "
        "request:update(0); request:checkCURLState(0); request:checkCURLState(0); request:update(0) end");
    // Here they are called before the start, when there is nothing to deliver. The request has to
    // start and complete normally afterwards.
    run("Early = kestrel.WRHTTPRequest:createWithUrlLua('Cb.done', '" + plain_->url("/ok") + "', '', 0); "
        "Early:update(0); Early:checkCURLState(0); Early:start(); Early = nil");
    ASSERT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; }));
    frames(3);
    EXPECT_EQ(eval("Cb.n"), "1");
}

TEST_F(HTTPRequestTest, FiftyConcurrentRequestsAreEachDeliveredOnce) {
    constexpr int kCount = 50;
    // Sized once and not changed again, because the requests keep pointers to the elements and
    // growth would move them.
    std::vector<RecordingDelegate> delegates(kCount);
    for (int i = 0; i < kCount; ++i) {
        // Each body has its own length, from 1000 to 1049 bytes, so a body that reached the wrong
        // delegate would be noticed.
        const std::string url = plain_->url("/bytes/" + std::to_string(1000 + i));
        ASSERT_TRUE(WRHTTPRequest::createWithUrl(&delegates[i], url.c_str(), nullptr, 0)->start());
    }
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& d : delegates) {
            if (d.deliveries.empty()) return false;
        }
        return true;
    }));
    // Extra frames before counting, so that a second delivery to one of the delegates would be
    // caught.
    frames(3);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(delegates[i].deliveries.size(), 1u) << i;
        EXPECT_EQ(delegates[i].deliveries[0].thread, mainThread_);
        EXPECT_EQ(delegates[i].deliveries[0].body, HttpTestServer::patternBody(1000 + i)) << i;
    }
}

TEST_F(HTTPRequestTest, ClosingAllEndsRunningTransfersWithoutDelivery) {
    RecordingDelegate delegate;
    const size_t before = seen(*plain_, "/stall").size();
    ASSERT_TRUE(WRHTTPRequest::createWithUrl(&delegate, plain_->url("/stall").c_str(), nullptr, 0)->start());
    // One started but not yet handed to a worker.
    ASSERT_TRUE(pumpUntil([&] { return seen(*plain_, "/stall").size() == before + 1; }));
    // Made after the wait, and no frame follows its start, so closeAll finds one request on a
    // worker and one still to be handed over.
    WRHTTPRequest* waiting = WRHTTPRequest::createWithUrl(&delegate, plain_->url("/ok").c_str(), nullptr, 0);
    ASSERT_TRUE(waiting->start());
    // True means that the workers ended within the ten seconds given.
    EXPECT_TRUE(WRHTTPRequest::closeAll(std::chrono::seconds(10)));
    // The waiting one is still in this frame's pool.
    frame();
    EXPECT_EQ(WRHTTPRequest::liveCount(), 0u);
    frames(3);
    EXPECT_TRUE(delegate.deliveries.empty());
}

// What the scripts can make the network keep is bounded: transfers run on at most
// kMaxWorkers workers (the others wait in the queue), at most kMaxLiveRequests
// requests are alive, and a request's settings have a cap; each refusal is
// logged and changes nothing else.
TEST_F(HTTPRequestTest, TheScriptsRequestsAreBounded) {
    const size_t before = seen(*plain_, "/stall").size();
    const std::string stall = plain_->url("/stall");
    const std::string log = logOf([&] {
        // The server doesn't answer this path, so the requests that reach a worker keep it and the
        // rest of the twenty have to wait.
        run("Held = {} function Cb_done() end for i = 1, 20 do "
            "Held[i] = network:createHTTPRequestLua('Cb_done', '" + stall + "', 's', 0) end");
        ASSERT_TRUE(pumpUntil([&] { return seen(*plain_, "/stall").size() == before + WRHTTPRequest::kMaxWorkers; }));
        // More frames must not start another transfer while the workers are taken.
        frames(20);
        EXPECT_EQ(seen(*plain_, "/stall").size(), before + WRHTTPRequest::kMaxWorkers);
        EXPECT_LE(WRHTTPRequest::workerCount(), WRHTTPRequest::kMaxWorkers);
        // Eighty further tries with twenty requests alive. A refused one gives nil, so Made counts
        // up to the live limit less twenty.
        run("Made = 0 for i = 21, 100 do Held[i] = network:createHTTPRequestLua('Cb_done', '" + stall +
            "', 's', 0) if Held[i] then Made = Made + 1 end end");
        EXPECT_EQ(eval("Made"), std::to_string(WRHTTPRequest::kMaxLiveRequests - 20));
        EXPECT_EQ(WRHTTPRequest::liveCount(), WRHTTPRequest::kMaxLiveRequests);
        // However a script makes them.
        EXPECT_EQ(eval("kestrel.WRHTTPRequest:createWithUrl(nil, '" + stall + "', 's', 0)"), "nil");
        // Refused slots hold nil and are skipped. All requests must be gone before the next step,
        // or its new request would be refused for the live limit and not for its settings.
        run("for i = 1, 100 do if Held[i] then Held[i]:delete() end end Held = nil");
        ASSERT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; }));

        // A line is 7 + 1000 = 1007 bytes. At most 1041 of them, 1048287 bytes, fit under 1048576,
        // so the loop of 2000 is certain to reach the cap.
        run("Big = kestrel.WRHTTPRequest:createWithUrlLua('Cb_done', '" + plain_->url("/ok") + "', '', 0) "
            "local line = 'X-Pad: ' .. string.rep('p', 1000) "
            "for i = 1, 2000 do Big:addRequestHeader(line) end Big:delete() Big = nil");
        // The name of the callback is limited too: 200 bytes are refused, and the script gets nil
        // instead of a request.
        run("Long = network:createHTTPRequestLua(string.rep('n', 200), '" + plain_->url("/ok") + "', '', 0)");
        EXPECT_EQ(eval("Long"), "nil");
    });
    EXPECT_THAT(log, HasSubstr("refused: a request for"));
    EXPECT_THAT(log, HasSubstr("refused: addRequestHeader of 1007 bytes, past 1048576 bytes of settings"));
    EXPECT_THAT(log, HasSubstr("refused: a request whose callback's name has 200 bytes"));
}

// A completion waits while the frame's budget for the scripts' callbacks is spent, and
// a completion whose call ran past its budget drops its function: a later request
// naming it completes without calling it.
TEST_F(HTTPRequestTest, CompletionsShareTheFrameBudgetAndOverrunsAreDropped) {
    // The loop function counts before it hangs, so the count shows whether it was entered even
    // though it doesn't return.
    run("Cb = {n = 0} function Cb.done() Cb.n = Cb.n + 1 end function Cb.loop() Cb.n = Cb.n + 1 while true do end end");
    // A budget of zero holds back callbacks altogether, while transfers and the test's own script
    // calls go on.
    setScriptFrameBudget(L, 0);
    run("Req = network:createHTTPRequestLua('Cb.done', '" + plain_->url("/ok") + "', '', 0)");
    // Its transfer over, it is kept from delivery frame after frame.
    ASSERT_TRUE(pumpUntil([&] { return eval("Req:getState()") == "3"; }));
    frames(10);
    EXPECT_EQ(eval("Cb.n"), "0");
    run("Req = nil");
    // The script has dropped its value, but the request stays alive because its callback is still
    // owed.
    EXPECT_EQ(WRHTTPRequest::liveCount(), 1u);
    // With the normal budget back, the completion held so far is delivered by a later frame.
    setScriptFrameBudget(L, kScriptFrameBudget);
    ASSERT_TRUE(pumpUntil([&] { return eval("Cb.n") == "1"; }));

    // A limit on instructions is what ends the endless loop.
    setScriptInstructionBudget(L, 2'000'000);
    const std::string log = logOf([&] {
        // The first request enters the function, raises the count from 1 to 2 and is cut off,
        // after which the function is dropped.
        run("network:createHTTPRequestLua('Cb.loop', '" + plain_->url("/ok") + "', '', 0)");
        ASSERT_TRUE(pumpUntil([&] { return eval("Cb.n") == "2"; }));
        // The second names the same function. The live count falling to zero shows that it
        // completed, and the count staying at 2 that nothing was called.
        run("network:createHTTPRequestLua('Cb.loop', '" + plain_->url("/ok") + "', '', 0)");
        ASSERT_TRUE(pumpUntil([] { return WRHTTPRequest::liveCount() == 0; }));
    });
    EXPECT_EQ(eval("Cb.n"), "2");
    EXPECT_THAT(log, HasSubstr("dropped: Cb.loop ran past its budget"));
}

}  // namespace
}  // namespace kestrel
