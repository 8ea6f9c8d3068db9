/*
 * Carries request and reply bytes over a TCP socket or a USB device node. Both descriptors are
 * non-blocking, and every wait goes through one poll helper with a deadline. The TCP side keeps
 * received bytes between calls, splits them into lines and stays failed once the connection is
 * lost. The USB side keeps no buffer and takes one successful read as one reply. An abort from
 * another thread sets an atomic flag that reads and writes check.
 */
#include "Transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace Jov::Connect {
namespace {

using SteadyClock = std::chrono::steady_clock;

int RemainingMs(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    // A passed deadline gives 0, because poll would take a negative time-out as waiting forever.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

/// How often a wait that can be aborted looks at its flag.
constexpr int kAbortSliceMs = 20;

/// Waits for the events within the time-out, retrying after signals; with
/// stop, gives up (false) soon after it is set.
bool WaitFor(int fd, short events, SteadyClock::time_point deadline,
             const std::atomic<bool>* stop = nullptr) {
    for (;;) {
        if (stop && stop->load()) return false;
        const int left = RemainingMs(deadline);
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, stop ? std::min(left, kAbortSliceMs) : left);
        // Hang-up and error count as ready, so the caller's next read or write meets the condition
        // and reports it.
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n == 0) {
            // The remaining time was measured before the poll. With 50 ms left, a 20 ms slice ran
            // out and the loop goes on; with 20 ms or less, the slice covered all of it and the
            // time is up.
            if (stop && left > kAbortSliceMs) continue;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

/// The most bytes one discard drops, so a peer that keeps sending cannot
/// hold the connection.
constexpr std::size_t kMaxDiscard = 1024 * 1024;

}  // namespace

TcpTransport::~TcpTransport() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<TcpTransport> TcpTransport::Open(const std::string& address, unsigned short port,
                                                 int connectTimeoutMs, int readTimeoutMs) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // Only numeric addresses and ports are accepted, so no name lookup can block the call.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return nullptr;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    // Only the first entry of the list is tried.
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    int result = ::connect(fd, found->ai_addr, found->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(connectTimeoutMs);
        // Starts as a time-out, so a wait that runs out counts as a failure. A writable socket
        // alone does not mean connected: a refused connection also ends the wait, and SO_ERROR
        // tells the two apart.
        int error = ETIMEDOUT;
        if (WaitFor(fd, POLLOUT, deadline)) {
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        }
        result = error == 0 ? 0 : -1;
    }
    if (result != 0) {
        ::close(fd);
        return nullptr;
    }
    // Short request lines go out at once instead of being held back to be merged with later data.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return std::unique_ptr<TcpTransport>(new TcpTransport(fd, readTimeoutMs));
}

void TcpTransport::Abort() {
    // The flag is set first, so later calls fail at their start. The descriptor is only shut down
    // here; the destructor closes it, so its number cannot be reused while another thread still
    // polls it.
    aborted_.store(true);
    // Wakes a poll in progress: the peer then reads as closed.
    ::shutdown(fd_, SHUT_RDWR);
}

bool TcpTransport::Write(const void* data, std::size_t size) {
    if (aborted_.load()) failed_ = true;
    if (failed_) return false;
    const char* bytes = static_cast<const char*>(data);
    // One deadline covers the whole write, however many partial sends it takes. The read time-out
    // serves for it too.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(readTimeoutMs_);
    while (size > 0) {
        // Without MSG_NOSIGNAL, a peer that has closed would raise SIGPIPE, which by default ends
        // the process.
        const ssize_t n = ::send(fd_, bytes, size, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLOUT, deadline))
            continue;
        // Part of the data may already be sent, so the connection is given up for later calls too.
        failed_ = true;
        return false;
    }
    return true;
}

// Returns true when the buffer starts at the beginning of a line. While skipping, "xyz" LF "OK" LF
// is reduced to "OK" LF. Without an LF everything is dropped and skipping goes on with the next
// bytes.
bool TcpTransport::SkipLongLine() {
    if (!skipping_) return true;
    const std::size_t end = pending_.find('\n');
    if (end == std::string::npos) {
        pending_.clear();
        return false;
    }
    pending_.erase(0, end + 1);
    skipping_ = false;
    return true;
}

std::string TcpTransport::ReadReply() {
    if (aborted_.load()) failed_ = true;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(readTimeoutMs_);
    // Tells this call's own overlong line from the rest of an earlier one. After an earlier one
    // the call goes on to read its reply; after its own it returns empty.
    bool tooLong = false;
    for (;;) {
        if (SkipLongLine()) {
            // The end of this request's own overlong reply: no reply.
            if (tooLong) return {};
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string reply =
                    end > kMaxReplyLine ? std::string() : pending_.substr(0, end + 1);
                // Only the returned line is removed; bytes behind it stay for the next call.
                pending_.erase(0, end + 1);
                return reply;
            }
            // Dropping the bytes collected so far bounds the memory a line without an end can
            // take.
            if (pending_.size() > kMaxReplyLine) {
                pending_.clear();
                skipping_ = true;
                tooLong = true;
                continue;
            }
        }
        // The deadline holds however much keeps arriving: a peer that
        // floods bytes without a line end cannot hold the call.
        if (failed_ || SteadyClock::now() >= deadline || !WaitFor(fd_, POLLIN, deadline)) break;
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The peer closed or reset the connection.
            failed_ = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            if (failed_) break;
            continue;
        }
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
    // A reply without its line end: what arrived in time, unless it is (the
    // rest of) a line over the limit.
    std::string reply;
    if (!skipping_) reply.swap(pending_);
    return reply;
}

void TcpTransport::DiscardPending() {
    if (aborted_.load()) failed_ = true;
    std::size_t taken = 0;
    while (!failed_ && taken < kMaxDiscard) {
        char chunk[4096];
        // Does not wait: the loop ends when nothing more has arrived. A connection closed by the
        // peer is noticed here and marked as failed.
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        // The bytes are collected rather than dropped at once, since the LF that ends an overlong
        // line may be among them.
        pending_.append(chunk, static_cast<std::size_t>(n));
        taken += static_cast<std::size_t>(n);
    }
    // A line over the limit whose LF has not come yet stays skipped by the
    // next read.
    SkipLongLine();
    // Cleared only after the skip step, which would otherwise miss that LF and swallow the next
    // reply as well.
    pending_.clear();
}

UsbTransport::~UsbTransport() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<UsbTransport> UsbTransport::Open(const std::string& node, int readTimeoutMs) {
    // The non-blocking mode is what lets DiscardPending stop when no data is left.
    const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    return std::unique_ptr<UsbTransport>(new UsbTransport(fd, readTimeoutMs));
}

// Nothing wakes the poll here; a wait in progress sees the flag after at most one slice of 20 ms.
void UsbTransport::Abort() {
    aborted_.store(true);
}

// Unlike the TCP side, a failure is not remembered, so the next write tries again.
bool UsbTransport::Write(const void* data, std::size_t size) {
    if (aborted_.load()) return false;
    const char* bytes = static_cast<const char*>(data);
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(readTimeoutMs_);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && WaitFor(fd_, POLLOUT, deadline, &aborted_)) continue;
        return false;
    }
    return true;
}

void UsbTransport::DiscardPending() {
    char buffer[512];
    for (std::size_t dropped = 0; dropped < kMaxDiscard;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nothing more (the node is non-blocking)
        dropped += static_cast<std::size_t>(n);
    }
}

std::string UsbTransport::ReadReply() {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(readTimeoutMs_);
    char buffer[512];
    for (;;) {
        if (aborted_.load() || SteadyClock::now() >= deadline ||
            !WaitFor(fd_, POLLIN, deadline, &aborted_))
            return {};
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End of file and read errors both give an empty reply, the same as a time-out.
        if (n <= 0) return {};
        // The reply ends at the first zero byte, if there is one: "OK" followed by two zeros gives
        // "OK". The search is limited to the n bytes read, as the buffer itself is not terminated.
        const std::size_t length = ::strnlen(buffer, static_cast<std::size_t>(n));
        return std::string(buffer, length);
    }
}

}  // namespace Jov::Connect
