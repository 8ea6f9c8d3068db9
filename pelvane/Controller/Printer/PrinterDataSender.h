#pragma once
// Sends a print-job file to the current printer through the connection
// library, on a one-thread worker queue made for each send. The finished
// callback runs on that worker thread with the error (0, or the library's
// result + 0x2FFF) and the origin of a cancellation. A cancel recorded
// before the transfer starts skips it and is reported as the library
// reports a cancelled one. A cancel ends the send at once, and so does a
// send that makes no progress for the stall time (a printer that stopped
// taking data): that one is reported as the lost connection. The library
// winds the transfer down on its own thread. A cancelled send that the
// library has not wound down within kCancelEndMs was held by a printer that
// takes no data: it too is reported as the lost connection, its one message.
// A send that ends as the lost connection has its library call ended first,
// so that it holds neither the printer's connection nor the executor.
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class JovConnectWrapper;
class WorkerQueue;

class PrinterDataSender {
  public:
    enum CancelFrom : int { NOT_CANCELLED = 0, CANCEL_FROM_VIEW = 1 };
    using FinishedCallback = std::function<void(int error, CancelFrom origin)>;
    /// Offset added to a non-zero result of the library's send.
    static constexpr int kErrorBase = 0x2FFF;
    /// The library's result of a cancelled transfer.
    static constexpr int kResultCancelled = 16;
    /// The error of a send that stalled: the printer no longer answers.
    static constexpr int kErrorConnectionLost = 0x3001;
    static constexpr int kDefaultStallMs = 10000;
    /// How long a cancelled send may take to wind down in the library.
    static constexpr int kCancelEndMs = 500;

    /// binding: not owned; must outlive the sender.
    explicit PrinterDataSender(JovConnectWrapper* binding);
    /// Cancels the send, queued or running, and waits for it.
    ~PrinterDataSender();
    PrinterDataSender(const PrinterDataSender&) = delete;
    PrinterDataSender& operator=(const PrinterDataSender&) = delete;

    void SetFinishedCallback(FinishedCallback callback) { finished_ = std::move(callback); }
    /// Posts the send of path; progress gets the percentage sent, on the
    /// worker thread. False when there is no binding.
    bool SendFileAsync(const QString& path, std::function<void(float percent)> progress);
    /// Stops the running send before its next block; a send not started
    /// yet does not start.
    void Cancel(CancelFrom origin);
    CancelFrom GetCancelFrom() const { return CancelFrom(cancelFrom_.load()); }
    /// The longest pause between two progress reports of a working send.
    void SetStallMs(int ms) { stallMs_ = ms; }

  private:
    /// Registers "stop" with the library once a cancel is recorded.
    void StopIfCancelled();

    JovConnectWrapper* binding_;
    std::atomic<int> cancelFrom_{NOT_CANCELLED};
    // Set by Cancel and by the destructor, cleared when a send is posted.
    std::atomic<bool> cancelled_{false};
    std::atomic<int> stallMs_{kDefaultStallMs};
    /// Steady-clock milliseconds of the send's start or last progress.
    std::atomic<long long> lastProgressMs_{0};
    FinishedCallback finished_;
    std::unique_ptr<WorkerQueue> queue_;
};
