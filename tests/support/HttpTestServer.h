#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

namespace wren::test {

// An HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the request tests and
// benchmarks, plain or TLS. The TLS certificate is self-signed, made when the server
// starts, and names the address 127.0.0.1 only; certificateFile() is what the
// requests trust. Every request is recorded before it is answered.
//
// Routes (anything else answers 404 "not found"):
//   /ok          200 "hello" as text/html
//   /bytes/N     N bytes of patternBody, with their length
//   /chunked/N   the same, chunked and without a length
//   /zero        the 7 bytes "abc", 0, "def"
//   /cookie      200 with "Set-Cookie: session=abc123; Path=/"
//   /gzip        gzipText, gzip- or deflate-encoded when the request accepts that
//   /stall       never answers
//   /drip        200 bytes of length, one byte every 20 ms
//   /raw         the bytes given to setRawReply, exactly, then the connection ends
//   /files/P     the file P of the folder given to serveFolder (404 when missing),
//                or the fault set for P
class HttpTestServer {
public:
    enum class Security { Plain, Tls };

    // What a file of the served folder can be answered with instead of itself.
    enum class Fault {
        None,
        NotFound,        // 404
        ShortBody,       // its length declared, half of it sent, then the connection ends
        OverCap,         // a length of 1 GiB declared, nothing sent
        Stall,           // no answer at all until the client goes
        Drip,            // its length declared, then one byte per drip interval
        RedirectToFile,  // 302 to a file:// URL
    };

    struct Part {
        std::string name;
        std::string filename;
        std::string contentType;
        std::string data;
    };

    struct Request {
        std::string method;
        std::string target;  // path and query as sent
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;  // chunked bodies decoded
        std::vector<Part> parts;  // a multipart/form-data body, split

        // The first header of that name (any case); empty when absent.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
        std::string path() const { return target.substr(0, target.find('?')); }
    };

    explicit HttpTestServer(Security security = Security::Plain);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // False when the server could not start (no socket, no certificate).
    bool running() const { return port_ != 0; }
    int port() const { return port_; }
    // The scheme, the address and the port, then `path`.
    std::string url(const std::string& path) const;
    const std::string& certificateFile() const { return certificateFile_; }

    std::vector<Request> requests() const;
    size_t requestCount() const;
    // Forgets the requests recorded so far (a long run would keep them all).
    void clearRequests();
    // What /raw answers from now on: any bytes, well-formed or not.
    void setRawReply(std::string bytes);
    // The folder /files/ answers from (read at each request, so a test may change its
    // files between requests); the faults stay until cleared.
    void serveFolder(const std::string& folder);
    void setFault(const std::string& path, Fault fault);
    void clearFaults();
    // The pause between two drips (20 ms at start), and the bytes of a drip (1 at start).
    void setDripMillis(int millis);
    void setDripBytes(size_t bytes);
    // Ends every connection, stalled ones included, and waits for their threads.
    void stop();

    // Byte i is i % 251: no period of a power of two, so a misplaced chunk shows.
    static std::string patternBody(size_t size);
    static std::string gzipText();
    // zlib's deflate of `text`, with the gzip wrapper or the zlib one (what HTTP calls
    // "deflate").
    static std::string compressed(const std::string& text, bool gzip);
    // A port on 127.0.0.1 that nothing listens on (just closed).
    static int closedPort();

private:
    class Connection;

    bool makeCertificate();
    void acceptLoop();
    void serveLoop();
    void serve(int fd);
    // Answers requests on one connection until it ends.
    void converse(Connection& connection);
    void record(const Request& request);
    void untrack(int fd);
    // Answers /files/<name>; false when the connection is to end.
    bool serveFile(Connection& connection, const std::string& name);
    std::shared_ptr<const std::string> cachedPattern(size_t size);

    Security security_;
    TempDir dir_;
    std::string certificateFile_;
    void* tls_ = nullptr;  // SSL_CTX
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::string rawReply_;
    std::string folder_;
    std::map<std::string, Fault> faults_;
    int dripMillis_;
    size_t dripBytes_ = 1;
    // Accepted connections wait here for a serving thread. Threads are kept and reused,
    // so that a new connection costs no thread start, and one more is started whenever
    // the waiting connections outnumber the idle threads (stalled ones hold theirs).
    std::condition_variable work_;
    std::deque<int> waiting_;
    size_t idle_ = 0;
    std::vector<std::thread> servers_;
    std::map<size_t, std::shared_ptr<const std::string>> patterns_;
    std::vector<int> openSockets_;
};

}  // namespace wren::test
