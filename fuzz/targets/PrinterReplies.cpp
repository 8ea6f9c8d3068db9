// The printer's replies on arbitrary bytes, through every command number
// and every procedure (PrinterReplies.h). The first byte picks a command
// (even) or a procedure (odd), the second which one; the third gives the
// number of request parameters of a command. The rest is the printer's side
// of the exchange: one reply per request or read, separated by NUL bytes (a
// reply ends at its first NUL anyway); once they are used up every reply is
// empty, as from a printer that went away.
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "PrinterReplies.h"

namespace {

using Jov::Connect::IConnect;

class ScriptConnection final : public IConnect {
  public:
    ScriptConnection(const std::uint8_t* data, std::size_t size) {
        std::string reply;
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == 0) {
                replies_.push_back(reply);
                reply.clear();
            } else {
                reply.push_back(char(data[i]));
            }
        }
        replies_.push_back(reply);
    }
    std::string Execute(const std::string& request) override {
        if (request.empty()) return {};
        return Next();
    }
    std::string Receive() override { return Next(); }
    void Pause(std::chrono::milliseconds) override {}

  private:
    std::string Next() {
        if (replies_.empty()) return {};
        std::string reply = std::move(replies_.front());
        replies_.pop_front();
        return reply;
    }
    std::deque<std::string> replies_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    ScriptConnection connection(data + 3, size - 3);
    if (data[0] % 2 == 0) {
        jov::fuzz::RunCommand(connection, data[1], data[2]);
    } else {
        const auto& procedures = jov::fuzz::Procedures();
        procedures[data[1] % procedures.size()](connection);
    }
    return 0;
}
