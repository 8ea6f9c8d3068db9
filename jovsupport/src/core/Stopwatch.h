#pragma once
// Millisecond timer of the "time: %ld (ms)" log lines; monotonic clock.
#include <chrono>
#include <cstdint>

namespace JovSupport {

class Stopwatch {
  public:
    void Start() {
        start_ = Now();
        running_ = true;
        stopped_ = false;
        milliseconds_ = 0;
    }
    /// Adds the time since Start once; later calls return the same value.
    std::int32_t Stop() {
        if (stopped_ || !running_) return milliseconds_;
        const std::int64_t now = Now();
        running_ = false;
        stopped_ = true;
        stop_ = now;
        milliseconds_ += static_cast<std::int32_t>((now - start_) / 1000000);
        return milliseconds_;
    }
    std::int32_t Milliseconds() const { return milliseconds_; }

  private:
    static std::int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::int64_t start_ = 0;
    std::int64_t stop_ = 0;
    bool running_ = false;
    bool stopped_ = false;
    std::int32_t milliseconds_ = 0;
};

}  // namespace JovSupport
