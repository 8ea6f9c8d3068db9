#pragma once
// A thread that polls the chosen printer's identity (F101) and the totals of
// its running job (F107) and hands each reading to a callback. The framework
// runs one per registered printing-information callback.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Jov::Connect {

class ConnectingFramework;

struct PrintingInfo {
    int result = 0;       // 0, or the code of the failed query
    std::string serial;   // F101 "S"
    int totalLayers = 0;  // F107 "L"
    int totalTime = 0;    // F107 "T"
};

class StatusThread {
  public:
    using Callback = std::function<void(const PrintingInfo&)>;

    StatusThread(ConnectingFramework& framework, Callback callback,
                 std::chrono::milliseconds period);
    /// Stops the thread and waits for it: at most the reading under way,
    /// which the connection's read time-out bounds.
    ~StatusThread();
    StatusThread(const StatusThread&) = delete;
    StatusThread& operator=(const StatusThread&) = delete;

    /// Asks the thread to end after its current step, without waiting.
    void RequestStop();
    bool IsCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void StatusThreadMain();
    bool Stopping();

    ConnectingFramework& framework_;
    Callback callback_;
    std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Jov::Connect
