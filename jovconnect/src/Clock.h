#pragma once
// Time as the framework sees it: the retry pauses and the credit waits go
// through one clock, which tests replace to check timing without waiting.
#include <chrono>
#include <new>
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
    /// Never destroyed: at the process's end a call the program gave up on
    /// may still pause on it on another thread, inside the framework that
    /// is then left to the system. It lives in the library's own storage,
    /// which goes with the library when it is unloaded.
    static SystemClock& Instance() {
        alignas(SystemClock) static unsigned char storage[sizeof(SystemClock)];
        static SystemClock* const clock = new (storage) SystemClock;
        return *clock;
    }
};

}  // namespace Jov::Connect
