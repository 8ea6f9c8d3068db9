#pragma once
// The connection every printer command talks through: one request line out,
// one reply line back per exchange.
#include <chrono>
#include <string>

namespace Jov::Connect {

class IConnect {
  public:
    virtual ~IConnect() = default;

    /// Sends the request and reads one reply under the connection's lock
    /// (held for this call only). An empty request is not written and gives
    /// an empty reply at once. A failed write or read gives an empty reply.
    virtual std::string Execute(const std::string& request) = 0;

    /// Reads one reply without writing anything, under the connection's lock.
    virtual std::string Receive() = 0;

    /// The pause between two attempts of one command. The framework's
    /// connection sleeps on its clock; tests record the pauses instead.
    virtual void Pause(std::chrono::milliseconds duration) = 0;
};

}  // namespace Jov::Connect
