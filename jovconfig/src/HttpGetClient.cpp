/*
 * Sends one GET request over plain TCP or TLS and reports whether "OK" stands in the first 15
 * bytes of the reply. SendHttpGet splits the address into a Target, connects over IPv4 and hands
 * the socket to a Channel, which hides the difference between the two transports. The client keeps
 * ownership of the socket and the Channel borrows it, so the Channel has to finish before Close
 * runs. A deadline set after the connection is made limits the waits for the reply.
 */
#include "HttpGetClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "SigpipeGuard.h"

namespace JovConfig {
namespace {

constexpr std::size_t kMaxHost = 1023;
constexpr std::size_t kMaxRequest = 1023;
constexpr std::size_t kMaxReply = 5000;
// Length of "HTTP/1.1 200 OK": only this much of the reply is examined.
constexpr std::size_t kStatusBytes = 15;

struct Target {
    bool tls = false;
    std::string host;  // as named in the address, for Host, SNI and the check
    // The name to resolve: the loopback address when host is empty or local, otherwise the same as
    // host.
    std::string connectHost;
    unsigned short port = 80;
    std::string authority;
    std::string path;
};

bool ParseAddress(std::string_view address, Target* target) {
    std::size_t slashes = address.find("//");
    if (slashes == std::string_view::npos) return false;
    target->tls = address.substr(0, slashes) == "https:";
    std::size_t start = slashes + 2;
    std::size_t pathStart = address.find('/', start);
    // A slash after the host is required; an address that ends with its host or port is refused.
    if (pathStart == std::string_view::npos) return false;
    std::string_view authority = address.substr(start, pathStart - start);
    if (authority.size() > kMaxHost) return false;
    target->authority.assign(authority);
    target->port = target->tls ? 443 : 80;
    std::string_view host = authority;
    std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        unsigned port = 0;
        std::string_view digits = authority.substr(colon + 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The port has to be a whole number from 1 to 65535: "8080" passes, while "", "80a", "0"
        // and "65536" are refused.
        if (ec != std::errc() || end != digits.data() + digits.size() || port == 0 ||
            port > 65535) {
            return false;
        }
        target->port = static_cast<unsigned short>(port);
        host = authority.substr(0, colon);
    }
    target->host.assign(host);
    target->connectHost =
        host.empty() || host == "localhost" || host == "127.0.0.1" ? "127.0.0.1" : target->host;
    std::string_view path = address.substr(pathStart);
    target->path.assign(path.substr(0, path.find('\r')));
    return true;
}

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Never negative, because poll takes a negative time-out as a wait without end.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool WaitReadable(int fd, Clock::time_point deadline) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
        // The time left is worked out again after each interruption, so signals cannot stretch the
        // wait past the deadline.
        rc = poll(&p, 1, RemainingMs(deadline));
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

using SslContext = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;
using Ssl = std::unique_ptr<SSL, decltype(&SSL_free)>;

bool IsIpAddress(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The request and reply travel over either the plain socket or TLS.
class Channel {
  public:
    Channel(int fd, Clock::time_point deadline) : fd_(fd), deadline_(deadline) {}

    // Sets trust, peer name and verification before SSL_connect, because the certificate is
    // checked during the handshake. False means that no request may be sent on this channel.
    bool StartTls(const std::string& host, const std::string& caFile) {
        context_.reset(SSL_CTX_new(TLS_client_method()));
        if (!context_) return false;
        SSL_CTX_set_min_proto_version(context_.get(), TLS1_2_VERSION);
        SSL_CTX_set_verify(context_.get(), SSL_VERIFY_PEER, nullptr);
        // A given CA file takes the place of the system's default store; the two are not combined.
        bool trusted = caFile.empty() ? SSL_CTX_set_default_verify_paths(context_.get()) == 1
                                      : SSL_CTX_load_verify_locations(context_.get(),
                                                                      caFile.c_str(), nullptr) == 1;
        if (!trusted) return false;
        ssl_.reset(SSL_new(context_.get()));
        if (!ssl_ || SSL_set_fd(ssl_.get(), fd_) != 1) return false;
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl_.get());
        // An IP address is compared with the certificate's address entries and sent without SNI,
        // which is defined for host names only.
        if (IsIpAddress(host)) {
            if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) return false;
        } else {
            if (SSL_set_tlsext_host_name(ssl_.get(), host.c_str()) != 1) return false;
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            if (X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) != 1) return false;
        }
        int rc = SSL_connect(ssl_.get());
        if (rc != 1 || SSL_get_verify_result(ssl_.get()) != X509_V_OK) {
            ERR_clear_error();
            return false;
        }
        return true;
    }

    bool SendAll(const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            long n;
            if (ssl_) {
                n = SSL_write(ssl_.get(), data.data() + sent, static_cast<int>(data.size() - sent));
            } else {
                // MSG_NOSIGNAL turns a write to a closed connection into an error return instead
                // of a SIGPIPE.
                n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
            }
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    /// Up to max bytes; 0 at the end of the stream or on error or time-out.
    std::size_t Receive(char* buffer, std::size_t max) {
        for (;;) {
            // Bytes that OpenSSL has already decrypted do not show up in poll. Without the
            // SSL_pending test the call could wait until the deadline with data at hand.
            if (ssl_ && SSL_pending(ssl_.get()) == 0 && !WaitReadable(fd_, deadline_)) return 0;
            if (!ssl_ && !WaitReadable(fd_, deadline_)) return 0;
            long n = ssl_ ? SSL_read(ssl_.get(), buffer, static_cast<int>(max))
                          : recv(fd_, buffer, max, 0);
            if (n > 0) return static_cast<std::size_t>(n);
            if (!ssl_ && n < 0 && errno == EINTR) continue;
            if (ssl_ && n <= 0) {
                int e = SSL_get_error(ssl_.get(), static_cast<int>(n));
                // No application data is ready yet, for instance after part of a record, so the
                // loop waits again under the same deadline.
                if (e == SSL_ERROR_WANT_READ) continue;
                ERR_clear_error();
            }
            return 0;
        }
    }

    void Finish() {
        if (ssl_) SSL_shutdown(ssl_.get());
        ERR_clear_error();
    }

  private:
    int fd_;
    Clock::time_point deadline_;
    SslContext context_{nullptr, &SSL_CTX_free};
    Ssl ssl_{nullptr, &SSL_free};
};

}  // namespace

// Can be called repeatedly: -1 marks the socket as closed, and a second call does nothing.
void HttpGetClient::Close() {
    if (socket_ >= 0) {
        shutdown(socket_, SHUT_WR);
        close(socket_);
        socket_ = -1;
    }
}

bool HttpGetClient::SendHttpGet(std::string_view address) {
    const SigpipeGuard sigpipeGuard;
    // Releases a socket still held from an earlier call, such as one whose connect failed.
    Close();
    Target target;
    if (!ParseAddress(address, &target)) return false;

    std::string request = "GET " + target.path + " HTTP/1.1\r\nHost: " + target.authority +
                          "\r\nConnection: close\r\n\r\n";
    if (request.size() > kMaxRequest) return false;

    addrinfo hints{};
    // Only IPv4 results are requested, which is why the first one can be copied into a sockaddr_in
    // below. The port is filled in separately, in network byte order.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(target.connectHost.c_str(), nullptr, &hints, &found) != 0 || !found) {
        return false;
    }
    sockaddr_in peer{};
    std::memcpy(&peer, found->ai_addr, sizeof peer);
    freeaddrinfo(found);
    peer.sin_port = htons(target.port);

    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return false;
    // Split into seconds and microseconds: 2500 ms become 2 and 500000.
    timeval tv{options_.timeoutMs / 1000, (options_.timeoutMs % 1000) * 1000};
    setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);  // also bounds connect
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);  // bounds the handshake
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        std::printf("error connecting to server: %d\n", errno);
        std::fflush(stdout);
        return false;
    }

    // Counted from here, so time spent connecting is not deducted, while time spent in the TLS
    // handshake is.
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.timeoutMs);
    Channel channel(socket_, deadline);
    // An empty host name would switch the name check off: check the address.
    const std::string& verifiedName = target.host.empty() ? target.connectHost : target.host;
    if (target.tls && !channel.StartTls(verifiedName, options_.caFile)) {
        ERR_clear_error();  // leave no failure behind in the caller's error queue
        Close();
        return false;
    }
    bool ok = false;
    if (channel.SendAll(request)) {
        // Complete a short read up to the bytes the check needs.
        std::string reply;
        char buffer[kMaxReply];
        // The status line may arrive in pieces, such as "HTTP/1." and then the rest. As reply is
        // shorter than 15 bytes here, the room passed to Receive is never zero.
        while (reply.size() < kStatusBytes) {
            std::size_t n = channel.Receive(buffer, kMaxReply - reply.size());
            if (n == 0) break;
            reply.append(buffer, n);
        }
        // In "HTTP/1.1 200 OK" the match sits in the last two of the 15 bytes; an "OK" further on,
        // as in a body, does not count.
        ok = std::string_view(reply).substr(0, kStatusBytes).find("OK") != std::string_view::npos;
    }
    // The TLS closing message needs the open socket, so this comes before Close.
    channel.Finish();
    Close();
    return ok;
}

}  // namespace JovConfig
