/*
 * Runs a small HTTP or HTTPS server on the loopback address that records request heads and answers
 * with prepared pieces of bytes. Start makes the certificate if TLS is wanted, binds a free port
 * and launches one thread; Serve accepts on it and Handle deals with one request per connection,
 * one connection after another. The mutex guards the replies, routes and recorded heads, which the
 * caller's threads share with the server thread. Stop wakes that thread through a pipe and joins
 * it before any descriptor is closed.
 */
#include "testing/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/Paths.h"
#include "testing/TimeScale.h"

namespace jov::testing {

struct LocalHttpServer::Tls {
    SSL_CTX* context = nullptr;
    ~Tls() { SSL_CTX_free(context); }
};

namespace {

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension is freed here either way.
bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Also true when the peer has hung up or failed, which the read that follows then reports; false
// on a timeout.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

LocalHttpServer::LocalHttpServer() : LocalHttpServer(Options{}) {}

LocalHttpServer::LocalHttpServer(Options options) : options_(std::move(options)) {}

LocalHttpServer::~LocalHttpServer() {
    // The server thread uses tls_ in Handle, so it must have ended before the context is deleted.
    Stop();
    delete tls_;
    if (!caFile_.empty()) std::remove(caFile_.c_str());
}

std::string LocalHttpServer::HostAndPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

// Makes a self-signed certificate, writes it as PEM to a temporary file named by caFile_, and
// loads it with its key into the server context. The key itself is never written out.
bool LocalHttpServer::MakeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // Versions count from zero, so 2 means X.509 v3, which extensions require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC,
            reinterpret_cast<const unsigned char*>(options_.certificateHost.c_str()), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        std::string san = "DNS:" + options_.certificateHost;
        if (options_.certificateForLoopback) san += ",IP:127.0.0.1";
        ok = AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
             AddExtension(cert, NID_subject_alt_name, san.c_str()) &&
             X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        std::string pattern = (platform::UserTempFolder() / "jov-test-ca-XXXXXX").string();
        int fd = mkstemp(pattern.data());
        FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
        // Once fdopen succeeds, fclose closes the descriptor as well; it is closed by hand only
        // when there is no stream to do it.
        if (fd >= 0 && !file) close(fd);
        ok = file && PEM_write_X509(file, cert) == 1;
        if (file) std::fclose(file);
        // Set even if writing the PEM failed, so that the destructor removes the file.
        if (fd >= 0) caFile_ = pattern;
    }
    if (ok) {
        tls_ = new Tls;
        tls_->context = SSL_CTX_new(TLS_server_method());
        ok = tls_->context && SSL_CTX_use_certificate(tls_->context, cert) == 1 &&
             SSL_CTX_use_PrivateKey(tls_->context, key) == 1;
    }
    // The context holds its own references to the certificate and key, so these can go on success
    // and failure alike.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

bool LocalHttpServer::Start() {
    if (options_.tls && !MakeCertificate()) return false;
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname then reads back. Since listen
    // precedes the thread, a client may connect as soon as Start returns.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        pipe(wakePipe_) != 0) {
        return false;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void LocalHttpServer::Stop() {
    // The byte ends the poll in Serve. A request in progress is finished first, so the join can
    // take as long as Handle does.
    if (thread_.joinable()) {
        char c = 0;
        if (write(wakePipe_[1], &c, 1) < 0) {
        }
        thread_.join();
    }
    // Closed only after the join, as Serve polls these descriptors; the -1 keeps a second Stop
    // from closing them again.
    for (int* fd : {&listenFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

// Handle copies the pieces under the same lock, so a change counts from the next request on and
// can't disturb a reply being sent.
void LocalHttpServer::SetReply(std::vector<std::string> pieces) {
    std::lock_guard<std::mutex> lock(mutex_);
    options_.replyPieces = std::move(pieces);
}

void LocalHttpServer::SetRouteReply(const std::string& pathPrefix,
                                    std::vector<std::string> pieces) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& route : routes_)
        if (route.first == pathPrefix) {
            route.second = std::move(pieces);
            return;
        }
    routes_.emplace_back(pathPrefix, std::move(pieces));
}

std::vector<std::string> LocalHttpServer::RequestHeads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heads_;
}

std::vector<std::string> LocalHttpServer::RequestLines() const {
    std::vector<std::string> lines;
    for (const auto& head : RequestHeads()) lines.push_back(head.substr(0, head.find("\r\n")));
    return lines;
}

void LocalHttpServer::Serve() {
    // A client that leaves early makes the next write fail with EPIPE; the
    // signal that comes with it must not end the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Plain sends pass MSG_NOSIGNAL, but SSL_write can't, hence the mask. It applies to this
    // thread alone.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Counted before the TLS handshake, so a client that refuses the certificate counts as a
        // connection though it leaves no request head.
        ++connections_;
        Handle(fd);
        close(fd);
    }
}

void LocalHttpServer::Handle(int fd) {
    SSL* ssl = nullptr;
    if (tls_) {
        const int ms = ScaledMs(2000);
        timeval tv{ms / 1000, (ms % 1000) * 1000};
        // Under TLS the time limit sits on the socket rather than in poll, because OpenSSL may
        // already hold decrypted bytes that poll wouldn't see.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ssl = SSL_new(tls_->context);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            // The error queue belongs to the thread, which goes on to serve other connections.
            ERR_clear_error();
            return;
        }
    }
    auto receive = [&](char* buffer, int size) -> int {
        if (!ssl && !WaitFor(fd, POLLIN, ScaledMs(2000))) return 0;
        return ssl ? SSL_read(ssl, buffer, size) : static_cast<int>(recv(fd, buffer, size, 0));
    };
    auto sendAll = [&](const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            int n = ssl ? SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent))
                        : static_cast<int>(
                              send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL));
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    };
    std::string head;
    char buffer[4096];
    // Reads until the blank line; a silent or closed client, or a head of 64 KiB, ends it too, and
    // what has arrived is still recorded and answered.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        int n = receive(buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // The body is read before the reply: a socket closed over unread
    // request bytes resets the connection, and the client may then send
    // the request again.
    const std::size_t headEnd = head.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
        std::string lower = head.substr(0, headEnd);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t field = lower.find("\r\ncontent-length:");
        if (field != std::string::npos) {
            // 17 is the length of the searched text with its line break and colon; strtoull skips
            // the blanks after it.
            const std::size_t length = std::strtoull(lower.c_str() + field + 17, nullptr, 10);
            // Body bytes that came along with the head: 300 bytes read with the blank line found
            // at 196 leave 300 - 196 - 4 = 100.
            std::size_t have = head.size() - headEnd - 4;
            while (have < length && have < (64u << 20)) {
                const int n = receive(buffer, sizeof buffer);
                if (n <= 0) break;
                have += static_cast<std::size_t>(n);
            }
        }
    }
    std::vector<std::string> pieces;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        heads_.push_back(head.substr(0, headEnd));
        pieces = options_.replyPieces;
        // The request target: the second word of the request line.
        const std::size_t start = head.find(' ') + 1;
        // With no space in the head, find gives npos and start wraps to 0, which means an empty
        // target. "GET /a/b HTTP/1.1" gives start 4 and "/a/b".
        const std::string target =
            start ? head.substr(start, head.find(' ', start) - start) : std::string();
        // The longest matching prefix wins, whatever the order of the routes: "/a/b/c" takes the
        // reply of "/a/b" over that of "/a". An empty prefix never matches.
        std::size_t best = 0;
        for (const auto& [prefix, reply] : routes_)
            if (prefix.size() > best && target.compare(0, prefix.size(), prefix) == 0) {
                best = prefix.size();
                pieces = reply;
            }
    }
    if (options_.resetAfterRequest) {
        // Closing with a zero linger time sends a reset instead of a reply.
        linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // Frees only the TLS state (null is fine); the descriptor stays open until Serve closes
        // it, which sends the reset.
        SSL_free(ssl);
        return;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Pauses between pieces, not before the first, so the client meets a reply that arrives in
        // parts. The lock is no longer held here.
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(options_.pauseMs));
        sendAll(pieces[i]);
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ERR_clear_error();
    }
    shutdown(fd, SHUT_WR);
}

}  // namespace jov::testing
