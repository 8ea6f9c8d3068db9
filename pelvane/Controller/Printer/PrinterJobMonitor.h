#pragma once
// Polls the printing printer once a second for its progress, and its
// cartridge once a minute, on a thread of its own; results and failures go
// out as signals (queued to the GUI thread). The thread touches no widget.
#include <QThread>

#include <atomic>

class JovConnectWrapper;

class PrinterJobMonitor : public QThread {
    Q_OBJECT

  public:
    /// binding: not owned; must outlive the monitor. May be null (the loop
    /// then ends at once).
    explicit PrinterJobMonitor(JovConnectWrapper* binding, QObject* parent = nullptr);
    /// Requests interruption, quits and waits.
    ~PrinterJobMonitor() override;

    /// The running job's totals, asked on the calling thread. Both are 0
    /// first; false on a failure, which is also signalled.
    bool GetTotalLayerAndTime(int& layers, int& seconds);

    /// Poll interval and cartridge period (1000 and 60000 ms unless set;
    /// tests shorten them).
    void SetIntervals(int pollMs, int resinPeriodMs);

  signals:
    void SignalErrorOccurred(int code);
    void signalPrintingProgressUpdated(int currentLayer, int currentPercentage,
                                       int currentSpendTime);
    void signalResinConsumpationUpdated(int resinTotalGram, int resinRemainPercentage);

  protected:
    void run() override;

  private:
    void ReportError(int code);
    void ReadCartridge();

    JovConnectWrapper* binding_;
    std::atomic<int> pollMs_{1000};
    std::atomic<int> resinPeriodMs_{60000};
};
