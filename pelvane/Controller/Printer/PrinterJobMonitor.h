#pragma once
// Polls the printing printer once a second for its progress, and its
// cartridge once a minute, on a thread of its own; results and failures go
// out as signals (queued to the GUI thread). The thread touches no widget.
// A printer that is not printing (the job ended, or is paused) is no
// failure: the monitor logs it once and keeps polling until it is stopped.
// Every call waits on the printer for at most the call time-out, and a stop
// ends the wait for a call in flight at once: stopping never waits on the
// printer.
#include <QThread>

#include <atomic>
#include <functional>

class JovConnectWrapper;

class PrinterJobMonitor : public QThread {
    Q_OBJECT

  public:
    /// Bound of one call (the library's own read time-out is longer).
    static constexpr int kDefaultCallTimeoutMs = 5000;

    /// binding: not owned; must outlive the monitor. May be null (the loop
    /// then ends at once).
    explicit PrinterJobMonitor(JovConnectWrapper* binding, QObject* parent = nullptr);
    /// Requests interruption, quits and waits.
    ~PrinterJobMonitor() override;

    /// The running job's totals, asked on the calling thread within the
    /// call time-out. Both are 0 first; false on a failure, which is also
    /// signalled.
    bool GetTotalLayerAndTime(int& layers, int& seconds);
    /// Asks the totals on the monitor's thread, waitMs after its next
    /// progress report; the answer comes as signalTotalsRead.
    void RequestTotals(int waitMs);

    /// Poll interval and cartridge period (1000 and 60000 ms unless set;
    /// tests shorten them).
    void SetIntervals(int pollMs, int resinPeriodMs);
    void SetCallTimeoutMs(int ms) { callTimeoutMs_ = ms < 1 ? 1 : ms; }

  signals:
    void SignalErrorOccurred(int code);
    void signalPrintingProgressUpdated(int currentLayer, int currentPercentage,
                                       int currentSpendTime);
    void signalResinConsumpationUpdated(int resinTotalGram, int resinRemainPercentage);
    /// The answer to RequestTotals; ok false when they could not be read.
    void signalTotalsRead(bool ok, int layers, int seconds);

  protected:
    void run() override;

  private:
    /// Runs call on the binding's executor within the call time-out; on the
    /// monitor's thread a stop request ends the wait. The library's result,
    /// or 1 ("no usable reply") without an answer. call must own what it
    /// writes.
    int Call(std::function<int(JovConnectWrapper&)> call);
    void ReportError(int code);
    void ReadCartridge();

    JovConnectWrapper* binding_;
    std::atomic<int> pollMs_{1000};
    std::atomic<int> resinPeriodMs_{60000};
    std::atomic<int> callTimeoutMs_{kDefaultCallTimeoutMs};
    /// The wait before the requested totals; -1 when none is requested.
    std::atomic<int> totalsWaitMs_{-1};
    std::atomic<bool> abandon_{false};
};
