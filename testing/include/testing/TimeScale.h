#pragma once
// The one time scale of every test's time limits and wait bounds: a limit
// that holds on an idle machine is multiplied by it, so that the suite
// passes under the sanitizers and beside other builds alike.
//
// JOV_TEST_TIME_SCALE (a number of at least 1) sets it. Without it, it is
// the sanitizer's slowdown (10 under AddressSanitizer, 5 under
// ThreadSanitizer, else 1) times the machine's load per processor where
// that is over 1 (the highest one seen so far in the process, so that a
// bound never shrinks while a test runs).
//
// A limit on the program's own time-out (a read time-out) keeps that
// time-out and scales only the slack above it: BoundMs. One on the GUI
// thread's 250 ms keeps it and leaves out the load's part: OwnClock.
// Header only, so that every test program can use it without linking more.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace jov::testing {

/// How many times slower the sanitizer of this build makes a run.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kSanitizerSlowdown = 10.0;
#elif defined(__SANITIZE_THREAD__)
inline constexpr double kSanitizerSlowdown = 5.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr double kSanitizerSlowdown = 10.0;
#elif __has_feature(thread_sanitizer)
inline constexpr double kSanitizerSlowdown = 5.0;
#else
inline constexpr double kSanitizerSlowdown = 1.0;
#endif
#else
inline constexpr double kSanitizerSlowdown = 1.0;
#endif

/// The scale JOV_TEST_TIME_SCALE's text gives: a number of at least 1;
/// 0 for none, a text that is no number, or one below 1.
inline double ParseTimeScale(const char* text) {
    if (!text || !*text) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 1.0) return 0.0;
    return value;
}

/// The load per processor of /proc/loadavg's text, at least 1: the higher
/// of the one-minute load average and the tasks that can run now (the
/// average lags a build that has just started by a minute).
inline double LoadFactor(const char* loadavg, unsigned processors) {
    double load = 0.0, five = 0.0, fifteen = 0.0;
    int runnable = 0, tasks = 0;
    if (!loadavg) return 1.0;
    const int read =
        std::sscanf(loadavg, "%lf %lf %lf %d/%d", &load, &five, &fifteen, &runnable, &tasks);
    if (read < 1 || !std::isfinite(load)) return 1.0;
    if (read == 5) load = std::max(load, double(runnable));
    return std::max(1.0, load / double(std::max(1u, processors)));
}

/// The machine's load per processor now, at least 1.
inline double CurrentLoadFactor() {
    char text[128] = {};
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
        text[n] = '\0';
        std::fclose(file);
    }
    return LoadFactor(text, std::thread::hardware_concurrency());
}

/// The time scale, at least 1.
inline double TimeScale() {
    static const double fixed = [] {
        const char* text = std::getenv("JOV_TEST_TIME_SCALE");
        const double parsed = ParseTimeScale(text);
        if (text && *text && parsed == 0.0)
            std::fprintf(stderr, "JOV_TEST_TIME_SCALE=%s is no number of at least 1: ignored\n",
                         text);
        return parsed;
    }();
    if (fixed > 0.0) return fixed;
    static std::atomic<double> highestLoad{1.0};
    const double load = CurrentLoadFactor();
    double seen = highestLoad.load();
    while (load > seen && !highestLoad.compare_exchange_weak(seen, load)) {
    }
    return kSanitizerSlowdown * std::max(load, seen);
}

/// ms at the time scale (rounded up; at most INT_MAX).
inline int ScaledMs(int ms) {
    const double scaled = std::ceil(double(ms) * TimeScale());
    return scaled >= double(INT_MAX) ? INT_MAX : int(scaled);
}

/// A duration at the time scale, in milliseconds.
template <class Rep, class Period>
std::chrono::milliseconds Scaled(std::chrono::duration<Rep, Period> duration) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    return std::chrono::milliseconds(
        ScaledMs(int(std::min<long long>(ms, std::chrono::milliseconds::rep(INT_MAX)))));
}

/// A limit on the program's own time-out: that time-out, unscaled, and a
/// slack above it that scales.
inline int BoundMs(int timeoutMs, int slackMs) {
    const long long bound = (long long)timeoutMs + ScaledMs(slackMs);
    return bound >= INT_MAX ? INT_MAX : int(bound);
}

/// Times the calling thread's own part of a stretch: wall time less the
/// time the thread was ready to run but waited for a processor (the
/// kernel's account, /proc/thread-self/schedstat). A wait of the code
/// itself (a socket, a lock, a sleep) counts in full; the wait a loaded
/// machine adds does not. For a limit that is the program's own, as the GUI
/// thread's 250 ms. Start and read it on one thread.
class OwnClock {
  public:
    OwnClock() { Restart(); }
    void Restart() {
        wallStart_ = std::chrono::steady_clock::now();
        queueStart_ = QueueNs();
    }
    long long ElapsedMs() const {
        const long long wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - wallStart_)
                                   .count();
        return std::max(0LL, wall - (QueueNs() - queueStart_)) / 1000000;
    }
    /// The calling thread's time spent waiting for a processor so far.
    static long long QueueNs() {
        unsigned long long running = 0, waiting = 0;
        if (FILE* file = std::fopen("/proc/thread-self/schedstat", "r")) {
            if (std::fscanf(file, "%llu %llu", &running, &waiting) != 2) waiting = 0;
            std::fclose(file);
        }
        return static_cast<long long>(waiting);
    }

  private:
    std::chrono::steady_clock::time_point wallStart_;
    long long queueStart_ = 0;
};

}  // namespace jov::testing
