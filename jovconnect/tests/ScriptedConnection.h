#pragma once
// A connection that answers from a script: each Execute or Receive takes the
// next reply (empty when the script is used up); requests, reads and pauses
// are recorded, so retry timing is checked without waiting.
#include <deque>
#include <string>
#include <vector>

#include "IConnect.h"

namespace jovconnect_test {

class ScriptedConnection : public Jov::Connect::IConnect {
  public:
    explicit ScriptedConnection(std::deque<std::string> replies = {})
        : replies(std::move(replies)) {}

    std::string Execute(const std::string& request) override {
        executes.push_back(request);
        if (request.empty()) return {};
        if (!request.empty()) sent.push_back(request);
        return Next();
    }
    std::string Receive() override {
        ++receives;
        return Next();
    }
    void Pause(std::chrono::milliseconds duration) override { pauses.push_back(duration.count()); }

    std::deque<std::string> replies;
    std::vector<std::string> executes;  // every Execute, empty requests included
    std::vector<std::string> sent;      // requests actually written
    int receives = 0;
    std::vector<long long> pauses;

  private:
    std::string Next() {
        if (replies.empty()) return {};
        std::string reply = replies.front();
        replies.pop_front();
        return reply;
    }
};

}  // namespace jovconnect_test
