/*
 * Measures elapsed time from a start point on a clock that never goes backwards, so setting the
 * system time does not disturb a reading, and reading does not restart it.
 */
#pragma once
// The high-resolution timer of the system: steady_clock.
#include <chrono>
#include <cstdint>

namespace jov::platform {

class Stopwatch {
  public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    void Restart() { start_ = std::chrono::steady_clock::now(); }
    double ElapsedSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    std::int64_t ElapsedMilliseconds() const {
        // Truncates to whole milliseconds: 1.9 ms gives 1.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace jov::platform
