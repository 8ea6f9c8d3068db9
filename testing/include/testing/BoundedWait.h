#pragma once
// Bounded waits for tests, each bound given as on an idle machine and held
// at the time scale (TimeScale.h):
//  - WaitUntil polls a condition until it holds or the bound has passed;
//  - Within runs a call that blocks (a join, a future's get, a pool's
//    drain, a condition variable's wait) and, should it not return within
//    the bound, fails the test with a message naming what it waited for and
//    ends the test program: the blocked call cannot be left behind, and a
//    hang would end only at CTest's time-out, without a word of what hung.
// Qt's own waits take the scaled milliseconds: QSignalSpy::wait(ScaledMs(n)),
// QTest::qWaitFor(done, ScaledMs(n)).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "testing/TimeScale.h"

namespace jov::testing {

/// Polls done() until it holds (true) or the scaled bound has passed
/// (false, after a last look).
[[nodiscard]] inline bool WaitUntil(const std::function<bool()>& done,
                                    std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + Scaled(bound);
    std::chrono::milliseconds pause(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
    return true;
}

/// Where a wait was written: the caller's file and line. Kept by hand, as
/// clang 14 (the thread-sanitizer build) cannot compile this standard
/// library's source-location header.
struct WaitPlace {
    const char* file;
    unsigned line;
    static WaitPlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

/// While it lives, the scaled bound runs; once it has passed, the test
/// fails with `what` and the test program ends.
class Watchdog {
  public:
    Watchdog(std::chrono::milliseconds bound, std::string what, WaitPlace where = WaitPlace::Here())
        : bound_(bound), scaled_(Scaled(bound)), what_(std::move(what)), where_(where) {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (ended_.wait_for(lock, scaled_, [this] { return done_; })) return;
            std::string who;
            if (const ::testing::TestInfo* test =
                    ::testing::UnitTest::GetInstance()->current_test_info())
                who = std::string(test->test_suite_name()) + "." + test->name() + ": ";
            std::fprintf(stderr,
                         "%s:%u: Failure\n%s%s did not end within %lld ms (%lld ms at the time "
                         "scale %.3g): the test program ends here\n",
                         where_.file, where_.line, who.c_str(), what_.c_str(),
                         static_cast<long long>(bound_.count()),
                         static_cast<long long>(scaled_.count()), TimeScale());
            std::fflush(stderr);
            std::fflush(stdout);
            std::_Exit(1);
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::chrono::milliseconds bound_;
    std::chrono::milliseconds scaled_;
    std::string what_;
    WaitPlace where_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

/// wait() (a call that blocks), held to the scaled bound; its result.
template <class Wait>
decltype(auto) Within(std::chrono::milliseconds bound, const char* what, Wait&& wait,
                      WaitPlace where = WaitPlace::Here()) {
    Watchdog dog(bound, what, where);
    return std::forward<Wait>(wait)();
}

/// The future's value, held to the scaled bound.
template <class T>
decltype(auto) GetWithin(std::future<T>& future, std::chrono::milliseconds bound, const char* what,
                         WaitPlace where = WaitPlace::Here()) {
    return Within(
        bound, what, [&]() -> decltype(auto) { return future.get(); }, where);
}

/// Joins the thread, held to the scaled bound.
inline void JoinWithin(std::thread& thread, std::chrono::milliseconds bound, const char* what,
                       WaitPlace where = WaitPlace::Here()) {
    Within(
        bound, what, [&] { thread.join(); }, where);
}

}  // namespace jov::testing
