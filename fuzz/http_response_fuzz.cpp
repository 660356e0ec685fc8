// HTTP responses as a server may send them. The input's first byte picks the accepted
// encoding and the body cap; the rest is answered byte for byte by a loopback server
// to a real request, which goes through its worker and is delivered by the frame loop;
// then everything the scripts can read of the request is read.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "fuzz/FuzzTarget.h"
#include "tests/support/HttpTestServer.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/base/Scheduler.h"

namespace {

using kestrel::WRHTTPRequest;
using wren::test::HttpTestServer;

// A small cap shows the cut-off with every framing and encoding; the large one still
// keeps a decompressed body far below the fuzzer's allocation limit.
constexpr size_t kSmallCap = 256;
constexpr size_t kLargeCap = size_t{1} << 20;

// One server answers every input. It is created on first use and deliberately has no delete, so
// its destructor does not run while the process exits.
HttpTestServer& rawServer() {
    static HttpTestServer* server = new HttpTestServer();
    return *server;
}

// Aborts through its own test and not assert, so the checks also hold in a build with NDEBUG. The
// reason goes to stderr first.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "http response: %s\n", what);
        std::abort();
    }
}

// Takes either outcome of a request and holds what it can read against the cap. It lives on the
// stack of the fuzz entry, so it must not go out of scope while a request could still call it; the
// entry waits for liveCount() to reach zero for that reason.
class ResponseReader : public kestrel::WRHTTPRequestDelegate {
public:
    explicit ResponseReader(size_t cap) : cap_(cap) {}

    void requestFinished(WRHTTPRequest* request) override { read(request); }
    void requestFailed(WRHTTPRequest* request) override { read(request); }

    // Counts finished and failed deliveries together: a malformed reply may end as either, but the
    // total must come to exactly one.
    int deliveries = 0;

private:
    void read(WRHTTPRequest* request) {
        ++deliveries;
        size_t seen = static_cast<size_t>(request->getResponseStatusCode());
        for (const std::string& line : request->getResponseHeaders()) seen += line.size();
        seen += request->getResponseHeadersString().size();
        // Besides two ordinary prefixes, the lookup gets an empty key, a lone colon and a line
        // break, none of which names a header.
        for (const char* key : {"", "Content-Type: ", "Set-Cookie: ", ":", "\r\n"}) {
            seen += request->getResponseHeadersValue(key).size();
        }
        seen += request->getCookieString().size() + request->getErrorMessage().size();
        const size_t length = request->getResponseDataLength();
        check(length <= cap_, "a body past the cap was kept");
        const std::string text = request->getResponseString();
        // The text may be shorter than the body but not longer. The memcmp below relies on this:
        // it reads text.size() bytes of a copy that holds length bytes.
        check(text.size() <= length, "the text is longer than the body");
        void* data = request->getResponseData();
        // An empty body must give null and a non-empty one a pointer, so a caller can tell them
        // apart without the length.
        check((data != nullptr) == (length != 0), "a copy of the wrong presence");
        if (data) {
            check(std::memcmp(data, text.data(), text.size()) == 0, "the copy differs from the text");
            // The copy belongs to the caller and has to go back through kestrel's own allocator.
            kestrel::freeMemory(data);
        }
        // Kept from being optimised away.
        volatile size_t sink = seen;
        (void)sink;
    }

    size_t cap_;
};

// One turn of the frame loop: the scheduler gets a nominal sixtieth of a second, then the
// autorelease pool is emptied. Nothing sleeps here, so the waiting loops turn freely and their
// deadline comes from the steady clock, not from the number of frames.
void frame() {
    wren::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One byte is enough: it is the option byte, and the server then has an empty reply to send.
    if (size < 1) return 0;
    kestrel::Logger::instance()->setEnabled(false);
    HttpTestServer& server = rawServer();
    check(server.running(), "the loopback server did not start");
    server.clearRequests();
    // The length is passed explicitly, so zero bytes inside the input stay part of the reply.
    server.setRawReply(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    // Bits 0 and 1 pick the encoding and bit 2 the cap; the others are ignored. For example, 5
    // asks for gzip with the 256-byte cap.
    const uint8_t options = data[0];
    const size_t cap = (options & 4) ? kSmallCap : kLargeCap;
    // The cap is a static setting that outlasts the input, so it is set anew each time, before the
    // request starts, and the reader checks against the same value.
    WRHTTPRequest::setMaxResponseBytes(cap);
    ResponseReader reader(cap);
    WRHTTPRequest* request =
        WRHTTPRequest::createWithUrl(&reader, server.url("/raw").c_str(), nullptr, kestrel::kWRHTTPRequestMethodGET);
    // 0 identity, 1 gzip, 2 deflate, 3 an unknown value (identity).
    request->setAcceptEncoding((options & 3) == 3 ? 7 : options & 3);
    // The reply ends with the connection; the time-out only bounds a stuck peer.
    request->setTimeout(5);
    request->start();
    // Well above the request's own five seconds, so a stalled reply has time to be delivered as a
    // failure first. Both waiting loops share this one deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reader.deliveries == 0 && std::chrono::steady_clock::now() < deadline) frame();
    check(reader.deliveries == 1, "not delivered");
    while (WRHTTPRequest::liveCount() > 0 && std::chrono::steady_clock::now() < deadline) frame();
    // Checked before the reader leaves scope, since a live request could still hold a pointer to
    // it.
    check(WRHTTPRequest::liveCount() == 0, "a request outlived its delivery");
    // One more turn, so that a second delivery still queued would show up in the count.
    frame();
    check(reader.deliveries == 1, "delivered twice");
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    // Option bytes: encoding in the low two bits, 4 for the small cap.
    const std::string identity(1, '\0');
    const std::string gzip(1, '\1');
    const std::string deflate(1, '\2');
    const std::string smallCap(1, '\4');
    const std::string text = HttpTestServer::gzipText();
    const std::string zipped = HttpTestServer::compressed(text, true);
    const std::string zlibbed = HttpTestServer::compressed(text, false);
    seeds.add("length", identity + "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nhello");
    // Two chunks of 5 and 6 bytes make "hello world". The first carries an extension, and a
    // trailer follows the closing zero chunk.
    seeds.add("chunked", identity +
                             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: t\r\n\r\n");
    seeds.add("until close", identity + "HTTP/1.0 200 OK\r\n\r\nthe body runs to the end");
    // The explicit 45 keeps the zero byte, where a plain literal would end: 38 bytes of head and 7
    // of body.
    seeds.add("zero in body", identity + std::string("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nabc\0def", 45));
    seeds.add("short body", identity + "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
    seeds.add("not found", identity + "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    seeds.add("continue first", identity +
                                    "HTTP/1.1 100 Continue\r\n\r\n"
                                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    seeds.add("cookies", identity +
                             "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2; Domain=127.0.0.1; "
                             "Expires=Wed, 09 Jun 2100 10:18:14 GMT\r\nContent-Length: 0\r\n\r\n");
    seeds.add("gzip", gzip + "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                          std::to_string(zipped.size()) + "\r\n\r\n" + zipped);
    seeds.add("gzip chunked", gzip + "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                  [&zipped] {
                                      char size[16];
                                      // Chunk sizes are written in hexadecimal: 200 bytes would
                                      // give "c8".
                                      std::snprintf(size, sizeof size, "%zx\r\n", zipped.size());
                                      return std::string(size);
                                  }() +
                                  zipped + "\r\n0\r\n\r\n");
    seeds.add("deflate", deflate + "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " +
                             std::to_string(zlibbed.size()) + "\r\n\r\n" + zlibbed);
    seeds.add("gzip not asked for", identity + "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + zipped);
    // The first 40 bytes are a true gzip start, so decoding begins before it meets the filler.
    seeds.add("broken gzip", gzip + "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + zipped.substr(0, 40) +
                                 std::string(40, 'x'));
    // Four megabytes of zeros in a few kilobytes: decoded, they meet the cap.
    seeds.add("expands past the cap", gzip + "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" +
                                          HttpTestServer::compressed(std::string(size_t{4} << 20, '\0'), true));
    seeds.add("past the small cap", smallCap + "HTTP/1.1 200 OK\r\n\r\n" + std::string(1000, 'b'));
    // Here the length announces the excess in the head; in the seed before, only the arriving
    // bytes reveal it.
    seeds.add("length past the small cap", smallCap + "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" +
                                               std::string(1000, 'b'));
    seeds.add("bare line ends", identity + "HTTP/1.1 200 OK\nContent-Length: 2\n\nok");
    seeds.add("folded header", identity + "HTTP/1.1 200 OK\r\nX-Long: a\r\n  b\r\nContent-Length: 0\r\n\r\n");
    seeds.add("bad status line", identity + "HTTP/9 abc\r\n\r\n");
    seeds.add("not HTTP", identity + "hello there");
    seeds.add("nothing", identity);
}
