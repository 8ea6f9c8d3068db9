#pragma once
// Recomputes the remaining print time once a second from the job's total,
// its time per layer and the layer the printer last reported, and reports
// it only when it went down, so the time shown never rises. The values are
// written from the GUI thread while the loop reads them.
#include <QThread>

#include <atomic>

class PrinterJobEstimationTimeLeft : public QThread {
    Q_OBJECT

  public:
    explicit PrinterJobEstimationTimeLeft(QObject* parent = nullptr);
    /// Stops the loop and waits for it.
    ~PrinterJobEstimationTimeLeft() override;

    /// Total and current estimate become seconds, the current layer 0 and
    /// the time per layer seconds / layers (0 for layers of 0 or less).
    void SetTotalLayerAndTime(int layers, int seconds);
    void SetCurrentLayer(int layer);

    /// Starts thread with inherited priority unless it already runs.
    static void Start(QThread* thread);
    /// When thread runs: requests interruption, quits its event loop and
    /// waits for it.
    static void Stop(QThread* thread);

    /// The remaining seconds: total less the time of the layers done.
    static int LeftSeconds(int totalSeconds, int secondsPerLayer, int currentLayer);
    /// One pass of the loop: emits the new value when it is at least 0 and
    /// below the last one; whether it did.
    bool Recompute();

    /// The remaining seconds last reported (the total before the first).
    int CurrentEstimate() const { return estimate_; }

    /// Pause between two passes (1000 ms unless set; tests shorten it).
    void SetIntervalMs(int ms) { intervalMs_ = ms; }

  signals:
    void signalEstimationTimeLeftChanged(int leftTimeSec);

  protected:
    void run() override;

  private:
    std::atomic<int> total_{0};
    std::atomic<int> estimate_{0};
    std::atomic<int> layers_{0};
    std::atomic<int> secondsPerLayer_{0};
    std::atomic<int> currentLayer_{0};
    std::atomic<int> intervalMs_{1000};
};

/// Sleeps ms in short steps; false as soon as thread's interruption is
/// requested.
bool SleepUnlessInterrupted(QThread* thread, int ms);
