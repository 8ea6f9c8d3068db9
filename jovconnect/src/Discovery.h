#pragma once
// Printer discovery: "F195" and CR LF sent as one datagram to the discovery
// port of the broadcast address; every printer answers with a datagram that
// begins with "F195" and may name its command port ("P:<port>").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Jov::Connect {

struct FoundPrinter {
    std::string address;  // numeric IPv4 address of the answer's sender
    unsigned short port;  // its TCP command port
};

/// The command port an answer datagram names (its last "P:<port>" token
/// within 1..65535), defaultCommandPort when it names none; nullopt when the
/// datagram is no answer (does not begin with "F195").
std::optional<unsigned short> AnswerPort(std::string_view datagram,
                                         unsigned short defaultCommandPort);

/// Collects the answers that arrive within the time-out, each sender once.
/// False when the datagram could not be sent.
bool DiscoverPrinters(const std::string& broadcastAddress, unsigned short discoveryPort,
                      unsigned short defaultCommandPort, int timeoutMs,
                      std::vector<FoundPrinter>& found);

}  // namespace Jov::Connect
