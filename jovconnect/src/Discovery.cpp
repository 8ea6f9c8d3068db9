/*
 * Finds printers on the local network with one UDP probe and gathers the answers until a deadline.
 * DiscoverPrinters sends the probe and reads datagrams one by one; AnswerPort decides whether each
 * is an answer and which command port it names. The sender's address comes from the socket, not
 * from the text. Nothing is kept between calls.
 */
#include "Discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "Command.h"

namespace Jov::Connect {

std::optional<unsigned short> AnswerPort(std::string_view datagram,
                                         unsigned short defaultCommandPort) {
    if (datagram.size() < 4 || datagram.substr(0, 4) != "F195") return std::nullopt;
    unsigned short found = defaultCommandPort;
    for (const std::string& token : Jov::Command::SplitTokens(std::string(datagram))) {
        if (token.rfind("P:", 0) != 0) continue;
        const int port = Jov::Command::TokenNumber(token, 2);
        // The range is checked before the narrowing: 70000 cast to unsigned short would become
        // 4464. A later valid token replaces an earlier one.
        if (port > 0 && port < 65536) found = static_cast<unsigned short>(port);
    }
    return found;
}

bool DiscoverPrinters(const std::string& broadcastAddress, unsigned short discoveryPort,
                      unsigned short defaultCommandPort, int timeoutMs,
                      std::vector<FoundPrinter>& found) {
    // Cleared first, so a false return leaves no printers of an earlier search.
    found.clear();
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(discoveryPort);
    // Takes numeric IPv4 only; a host name gives false before a socket is opened.
    if (::inet_pton(AF_INET, broadcastAddress.c_str(), &target.sin_addr) != 1) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Without SO_BROADCAST the system refuses to send to a broadcast address; a failure here shows
    // up in sendto.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Sent without the terminating zero: six bytes.
    static const char kProbe[] = "F195\r\n";
    if (::sendto(fd, kProbe, sizeof kProbe - 1, 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target) < 0) {
        ::close(fd);
        return false;
    }
    // Fixed once, so answers and interrupted waits never extend the search. With a time-out of 0
    // the probe goes out but no answer is read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        // A time-out or a failed poll ends the search with what was found so far, and the result
        // is still true.
        if (n <= 0) break;
        char datagram[1500];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = ::recvfrom(fd, datagram, sizeof datagram, 0,
                                        reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0) continue;
        const std::optional<unsigned short> port = AnswerPort(
            std::string_view(datagram, static_cast<std::size_t>(size)), defaultCommandPort);
        if (!port) continue;
        FoundPrinter printer{};
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        printer.address = text;
        printer.port = *port;
        // The address and port together identify a printer, so one address with two ports is
        // listed twice.
        bool seen = false;
        for (const FoundPrinter& f : found)
            seen = seen || (f.address == printer.address && f.port == printer.port);
        if (!seen) found.push_back(printer);
    }
    ::close(fd);
    return true;
}

}  // namespace Jov::Connect
