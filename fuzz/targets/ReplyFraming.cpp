// The connection library's reply framing over TCP on arbitrary bytes: the
// input (after its first byte) is what a printer on 127.0.0.1 sends before
// it closes the connection, in pieces whose sizes the first byte sets. The
// replies read are the lines of the input, each with its LF, then what
// follows the last LF; a line longer than kMaxReplyLine is dropped and reads
// as no reply. With bit 7 of the first byte set, what arrived after the
// first reply is discarded, and only the replies' form is checked.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Transport.h"

namespace {

using Jov::Connect::kMaxReplyLine;
using Jov::Connect::TcpTransport;

// A listening socket on 127.0.0.1 for the whole run; 0 when none.
unsigned short ListenPort(int& listener) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// The replies the framing above promises, non-empty ones only.
std::vector<std::string> Expected(const std::string& bytes) {
    std::vector<std::string> replies;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        const std::size_t stop = end == std::string::npos ? bytes.size() : end + 1;
        const std::size_t length = (end == std::string::npos ? bytes.size() : end) - at;
        if (length <= kMaxReplyLine) replies.push_back(bytes.substr(at, stop - at));
        at = stop;
    }
    return replies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int listener = -1;
    static const unsigned short port = ListenPort(listener);
    if (port == 0) std::abort();
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t piece = std::size_t(1) << (data[0] & 15);
    const bool discard = data[0] & 0x80;
    // The printer: sends its bytes in pieces, then closes.
    std::thread printer([&] {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::size_t n = std::min(piece, bytes.size() - at);
            if (::send(fd, bytes.data() + at, n, MSG_NOSIGNAL) != ssize_t(n)) break;
        }
        ::close(fd);
    });
    std::unique_ptr<TcpTransport> transport = TcpTransport::Open("127.0.0.1", port, 5000, 5000);
    if (!transport) std::abort();
    // Each call takes one line, or what follows the last one, or (once the
    // printer closed) gives nothing at once.
    const std::size_t calls = std::size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 2;
    std::vector<std::string> read;
    for (std::size_t call = 0; call < calls; ++call) {
        std::string reply = transport->ReadReply();
        if (reply.size() > kMaxReplyLine + 1) std::abort();
        const std::size_t lf = reply.find('\n');
        if (lf != std::string::npos && lf + 1 != reply.size()) std::abort();
        if (!reply.empty()) read.push_back(std::move(reply));
        if (discard && call == 0) transport->DiscardPending();
    }
    printer.join();
    if (!discard && read != Expected(bytes)) std::abort();
    return 0;
}
