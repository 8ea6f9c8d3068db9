// The connection library's reader of discovery answers on arbitrary
// datagrams: an answer begins with "F195", and the port it gives is the
// default or one of 1 to 65535 that the datagram names as "P:<port>".
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "Discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reader's receive buffer: larger datagrams arrive cut.
    if (size > 1500) return 0;
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    constexpr unsigned short kDefault = 40123;
    const std::optional<unsigned short> port = Jov::Connect::AnswerPort(datagram, kDefault);
    const bool answer = datagram.substr(0, 4) == "F195";
    if (port.has_value() != answer) std::abort();
    if (!port || *port == kDefault) return 0;
    if (*port == 0 || datagram.find("P:") == std::string_view::npos) std::abort();
    return 0;
}
