#include "tests/support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wren::test {
namespace {

constexpr size_t kMaxHeaderBytes = 1 << 20;
constexpr size_t kMaxBodyBytes = size_t{256} << 20;
constexpr int kPollMillis = 50;
constexpr int kDripBytes = 200;
constexpr int kDripMillis = 20;

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value of `name="..."` in a Content-Disposition line.
std::string dispositionValue(const std::string& line, const std::string& name) {
    const std::string key = name + "=\"";
    size_t at = 0;
    while ((at = line.find(key, at)) != std::string::npos) {
        // "name=" must not be the tail of "filename=".
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == ';') {
            const size_t start = at + key.size();
            return line.substr(start, line.find('"', start) - start);
        }
        at += key.size();
    }
    return std::string();
}

std::vector<HttpTestServer::Part> splitMultipart(const std::string& body, const std::string& contentType) {
    std::vector<HttpTestServer::Part> parts;
    const size_t b = contentType.find("boundary=");
    if (b == std::string::npos) return parts;
    std::string boundary = contentType.substr(b + 9);
    if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.find('"', 1) - 1);
    const std::string delimiter = "--" + boundary;
    size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        at += delimiter.size();
        if (body.compare(at, 2, "--") == 0) break;
        at += 2;  // CR LF
        const size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string::npos) break;
        HttpTestServer::Part part;
        size_t line = at;
        while (line < headersEnd) {
            size_t end = body.find("\r\n", line);
            if (end > headersEnd) end = headersEnd;
            const std::string text = body.substr(line, end - line);
            const size_t colon = text.find(':');
            const std::string name = lowerCase(text.substr(0, colon));
            const std::string value = colon == std::string::npos ? "" : text.substr(text.find_first_not_of(' ', colon + 1));
            if (name == "content-disposition") {
                part.name = dispositionValue(value, "name");
                part.filename = dispositionValue(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
            line = end + 2;
        }
        const size_t dataStart = headersEnd + 4;
        const size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string::npos) break;
        part.data = body.substr(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        at = next + 2;
    }
    return parts;
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes.clear();
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    // A folder opens but does not read: it is no file to answer with.
    const bool read = !std::ferror(file);
    std::fclose(file);
    return read;
}

}  // namespace

// One accepted socket, plain or TLS; every wait also watches for the server's stop.
class HttpTestServer::Connection {
public:
    Connection(int fd, SSL_CTX* tls, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {
        if (tls) {
            ssl_ = SSL_new(tls);
            SSL_set_fd(ssl_, fd);
            if (SSL_accept(ssl_) != 1) ok_ = false;
        }
    }
    ~Connection() {
        if (ssl_) {
            if (ok_) SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
    }

    bool ok() const { return ok_; }

    // Appends what arrives to `buffer`; false when the peer has gone or the server stops.
    bool receive(std::string& buffer) {
        char chunk[16384];
        for (;;) {
            if (stopping_) return false;
            if (!ssl_ || SSL_pending(ssl_) == 0) {
                pollfd p{fd_, POLLIN, 0};
                const int ready = poll(&p, 1, kPollMillis);
                if (ready < 0) return false;
                if (ready == 0) continue;
            }
            const int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
    }

    // `more`: further bytes follow at once, so a plain socket may hold these back to
    // fill its packets.
    bool send(const std::string& bytes, bool more = false) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const size_t left = bytes.size() - sent;
            const int n = ssl_ ? SSL_write(ssl_, bytes.data() + sent, static_cast<int>(left))
                               : static_cast<int>(::send(fd_, bytes.data() + sent, left,
                                                         MSG_NOSIGNAL | (more ? MSG_MORE : 0)));
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Waits up to `millis` and tells whether the peer is still there.
    bool pause(int millis) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, millis) > 0) {
            char probe;
            if (::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return false;
        }
        return !stopping_;
    }

    // Until the peer goes or the server stops.
    void waitForClose() {
        while (pause(kPollMillis)) {
        }
    }

private:
    int fd_;
    SSL* ssl_ = nullptr;
    bool ok_ = true;
    const std::atomic<bool>& stopping_;
};

std::string HttpTestServer::Request::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    return std::string();
}

bool HttpTestServer::Request::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&name](const auto& h) { return equalsIgnoringCase(h.first, name); });
}

std::string HttpTestServer::patternBody(size_t size) {
    // Built a period at a time: the server makes large bodies for the benchmarks, and
    // its own time must not hide the client's.
    std::string period(251, '\0');
    for (size_t i = 0; i < period.size(); ++i) period[i] = static_cast<char>(i);
    std::string body;
    body.reserve(size);
    while (body.size() + period.size() <= size) body += period;
    body.append(period, 0, size - body.size());
    return body;
}

std::shared_ptr<const std::string> HttpTestServer::cachedPattern(size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<const std::string>& body = patterns_[size];
    if (!body) body = std::make_shared<const std::string>(patternBody(size));
    return body;
}

std::string HttpTestServer::compressed(const std::string& text, bool gzip) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string HttpTestServer::gzipText() {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of the encoded body\n";
    return text;
}

int HttpTestServer::closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

HttpTestServer::HttpTestServer(Security security) : security_(security), dripMillis_(kDripMillis) {
    // A client that hangs up under a TLS write would otherwise end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (security_ == Security::Tls && !makeCertificate()) return;
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return;
    const int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 128) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    stop();
    if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

void HttpTestServer::stop() {
    if (stopping_.exchange(true)) return;
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ >= 0) close(listener_);
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Wakes a thread blocked in a TLS handshake or a write.
        for (int fd : openSockets_) shutdown(fd, SHUT_RDWR);
        threads.swap(servers_);
    }
    work_.notify_all();
    for (std::thread& t : threads) t.join();
    for (int fd : waiting_) close(fd);
    waiting_.clear();
}

std::string HttpTestServer::url(const std::string& path) const {
    return std::string(security_ == Security::Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

size_t HttpTestServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

void HttpTestServer::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

void HttpTestServer::setRawReply(std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    rawReply_ = std::move(bytes);
}

void HttpTestServer::serveFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    folder_ = folder;
}

void HttpTestServer::setFault(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[path] = fault;
}

void HttpTestServer::clearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

void HttpTestServer::setDripMillis(int millis) {
    std::lock_guard<std::mutex> lock(mutex_);
    dripMillis_ = millis;
}

void HttpTestServer::setDripBytes(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    dripBytes_ = bytes > 0 ? bytes : 1;
}

void HttpTestServer::record(const Request& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
}

void HttpTestServer::untrack(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase(openSockets_, fd);
}

bool HttpTestServer::makeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    bool ok = key && certificate;
    if (ok) {
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(port_ + 1000 + std::rand() % 100000));
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("skyfort test server"),
                                   -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        // The address only: a request to "localhost" must fail its host check.
        const std::pair<int, const char*> extensions[] = {{NID_subject_alt_name, "IP:127.0.0.1"},
                                                          {NID_basic_constraints, "critical,CA:TRUE"},
                                                          {NID_key_usage, "digitalSignature,keyCertSign"}};
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            ok = ok && extension && X509_add_ext(certificate, extension, -1) == 1;
            X509_EXTENSION_free(extension);
        }
        ok = ok && X509_sign(certificate, key, EVP_sha256()) > 0;
    }
    SSL_CTX* context = ok ? SSL_CTX_new(TLS_server_method()) : nullptr;
    ok = context && SSL_CTX_use_certificate(context, certificate) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
    if (ok) {
        certificateFile_ = dir_.file("server.pem");
        FILE* out = std::fopen(certificateFile_.c_str(), "wb");
        ok = out && PEM_write_X509(out, certificate) == 1;
        if (out) std::fclose(out);
    }
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!ok) {
        SSL_CTX_free(context);
        ERR_clear_error();
        return false;
    }
    tls_ = context;
    return true;
}

void HttpTestServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, kPollMillis) <= 0) continue;
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        // Answers go out in two writes (head, then body); neither may wait for an ACK.
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            openSockets_.push_back(fd);
            waiting_.push_back(fd);
            if (waiting_.size() > idle_) servers_.emplace_back([this] { serveLoop(); });
        }
        work_.notify_one();
    }
}

void HttpTestServer::serveLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        work_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        --idle_;
        if (stopping_) return;
        const int fd = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        serve(fd);
        lock.lock();
    }
}

void HttpTestServer::serve(int fd) {
    {
        Connection connection(fd, static_cast<SSL_CTX*>(tls_), stopping_);
        if (connection.ok()) converse(connection);
    }
    untrack(fd);
    close(fd);
}

bool HttpTestServer::serveFile(Connection& connection, const std::string& name) {
    std::string folder;
    Fault fault = Fault::None;
    int dripMillis = 0;
    size_t dripBytes = 1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folder = folder_;
        const auto it = faults_.find(name);
        if (it != faults_.end()) fault = it->second;
        dripMillis = dripMillis_;
        dripBytes = dripBytes_;
    }
    std::string content;
    const bool found = !folder.empty() && name.find("..") == std::string::npos &&
                       readWholeFile(folder + "/" + name, content);
    auto head = [&](size_t length, const std::string& status = "200 OK", const std::string& headers = "") {
        return connection.send("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(length) +
                               "\r\n\r\n");
    };
    if (!found || fault == Fault::NotFound) return head(9, "404 Not Found") && connection.send("not found");
    switch (fault) {
    case Fault::ShortBody:
        head(content.size()) && connection.send(content.substr(0, content.size() / 2));
        return false;
    case Fault::OverCap:
        head(size_t{1} << 30);
        connection.waitForClose();
        return false;
    case Fault::Stall:
        connection.waitForClose();
        return false;
    case Fault::Drip: {
        if (!head(content.size())) return false;
        for (size_t at = 0; at < content.size(); at += dripBytes) {
            if (!connection.send(content.substr(at, dripBytes)) || !connection.pause(dripMillis)) return false;
        }
        return true;
    }
    case Fault::RedirectToFile: return head(0, "302 Found", "Location: file:///etc/hostname\r\n");
    default: return head(content.size()) && connection.send(content);
    }
}

void HttpTestServer::converse(Connection& connection) {
    std::string pending;
    bool keepAlive = true;
    while (keepAlive) {
        size_t headerEnd;
        while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos) {
            if (pending.size() > kMaxHeaderBytes || !connection.receive(pending)) {
                keepAlive = false;
                break;
            }
        }
        if (!keepAlive) break;

        Request request;
        const std::string head = pending.substr(0, headerEnd);
        pending.erase(0, headerEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.find(' ', space1 + 1);
        request.method = requestLine.substr(0, space1);
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const size_t value = line.find_first_not_of(' ', colon + 1);
            request.headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
        }

        if (equalsIgnoringCase(request.header("Expect"), "100-continue")) {
            connection.send("HTTP/1.1 100 Continue\r\n\r\n");
        }
        if (lowerCase(request.header("Transfer-Encoding")).find("chunked") != std::string::npos) {
            for (;;) {
                size_t sizeEnd;
                while ((sizeEnd = pending.find("\r\n")) == std::string::npos) {
                    if (!connection.receive(pending)) return;
                }
                const size_t size = std::strtoul(pending.c_str(), nullptr, 16);
                while (pending.size() < sizeEnd + 2 + size + 2) {
                    if (request.body.size() + size > kMaxBodyBytes || !connection.receive(pending)) return;
                }
                request.body.append(pending, sizeEnd + 2, size);
                pending.erase(0, sizeEnd + 2 + size + 2);
                if (size == 0) break;
            }
        } else {
            const size_t length = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
            if (length > kMaxBodyBytes) break;
            while (pending.size() < length) {
                if (!connection.receive(pending)) return;
            }
            request.body = pending.substr(0, length);
            pending.erase(0, length);
        }
        const std::string contentType = request.header("Content-Type");
        if (lowerCase(contentType).rfind("multipart/form-data", 0) == 0) {
            request.parts = splitMultipart(request.body, contentType);
        }
        record(request);
        keepAlive = !equalsIgnoringCase(request.header("Connection"), "close");

        const std::string path = request.path();
        std::string status = "200 OK";
        std::string headers;
        std::string body;
        // Large bodies are made once and sent as they are, so that the server's own work
        // stays out of what the benchmarks measure.
        std::shared_ptr<const std::string> pattern;
        bool chunked = false;
        if (path == "/ok") {
            headers = "Content-Type: text/html\r\n";
            body = "hello";
        } else if (path.rfind("/bytes/", 0) == 0) {
            pattern = cachedPattern(std::strtoul(path.c_str() + 7, nullptr, 10));
        } else if (path.rfind("/chunked/", 0) == 0) {
            pattern = cachedPattern(std::strtoul(path.c_str() + 9, nullptr, 10));
            chunked = true;
        } else if (path == "/zero") {
            body = std::string("abc\0def", 7);
        } else if (path == "/cookie") {
            headers = "Set-Cookie: session=abc123; Path=/\r\n";
            body = "cookie";
        } else if (path == "/gzip") {
            const std::string accepted = lowerCase(request.header("Accept-Encoding"));
            body = gzipText();
            if (accepted.find("gzip") != std::string::npos) {
                headers = "Content-Encoding: gzip\r\n";
                body = compressed(body, true);
            } else if (accepted.find("deflate") != std::string::npos) {
                headers = "Content-Encoding: deflate\r\n";
                body = compressed(body, false);
            }
        } else if (path == "/stall") {
            connection.waitForClose();
            break;
        } else if (path == "/raw") {
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                reply = rawReply_;
            }
            // Whatever the bytes say, the end of the connection ends them: the whole
            // request has been read, so the close loses nothing in flight.
            connection.send(reply);
            break;
        } else if (path.rfind("/files/", 0) == 0) {
            if (!serveFile(connection, percentDecoded(path.substr(7)))) break;
            continue;
        } else if (path == "/drip") {
            if (!connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kDripBytes) + "\r\n\r\n")) break;
            bool there = true;
            for (int i = 0; i < kDripBytes && there; ++i) {
                there = connection.send("d") && connection.pause(kDripMillis);
            }
            if (!there) break;
            continue;
        } else {
            status = "404 Not Found";
            body = "not found";
        }

        const std::string& content = pattern ? *pattern : body;
        std::string reply = "HTTP/1.1 " + status + "\r\n" + headers;
        if (chunked) {
            std::string response = reply + "Transfer-Encoding: chunked\r\n\r\n";
            for (size_t at = 0; at < content.size(); at += 4000) {
                const size_t size = std::min<size_t>(4000, content.size() - at);
                char sizeLine[32];
                std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", size);
                response.append(sizeLine).append(content, at, size).append("\r\n");
            }
            response += "0\r\n\r\n";
            if (!connection.send(response)) break;
        } else {
            reply += "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n";
            if (!connection.send(reply, true) || !connection.send(content)) break;
        }
    }
}

}  // namespace wren::test
