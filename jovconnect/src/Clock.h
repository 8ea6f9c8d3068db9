#pragma once
// Time as the framework sees it: the retry pauses and the credit waits go
// through one clock, which tests replace to check timing without waiting.
#include <chrono>
#include <thread>

namespace Jov::Connect {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public Clock {
  public:
    void Sleep(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
    static SystemClock& Instance() {
        static SystemClock clock;
        return clock;
    }
};

}  // namespace Jov::Connect
