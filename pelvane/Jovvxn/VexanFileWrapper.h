#pragma once
// The print-job build pipeline for one printer type and layer height, on a
// one-thread worker queue: model export, slicing, layer images, job file.
// The callbacks run on the worker thread; signalErrorOccurred may be
// emitted there too, so receivers connect with queued (automatic)
// connections.
//
// This build has no slicing pipeline yet: unless a builder is set, a build
// ends at once as failed with 0x4004 (unknown slicing error).
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class WorkerQueue;

enum class VexanFilePhase : int { IDLE = 0, EXPORT = 1, SLICE = 2, LAYERS = 3, JOB_FILE = 4 };

class VexanFileWrapper : public QObject {
    Q_OBJECT
  public:
    /// Error of a build that could not run.
    static constexpr int kErrorUnknownSlice = 0x4004;
    using ProgressCallback = std::function<bool(VexanFilePhase phase, int percent)>;
    using FinishedCallback = std::function<void(bool failed)>;
    /// Writes the job file at path; returns 0 or an error code. Runs on the
    /// worker thread and stops early when cancelled turns true.
    using Builder = std::function<int(const QString& path, const std::atomic<bool>& cancelled,
                                      const ProgressCallback& progress)>;

    VexanFileWrapper(QObject* parent, int printerType, double layerHeightMm);
    /// Cancels a running build and waits for it.
    ~VexanFileWrapper() override;

    void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
    void SetFinishedCallback(FinishedCallback callback) { finished_ = std::move(callback); }
    void SetBuilder(Builder builder) { builder_ = std::move(builder); }
    /// Posts the build of the job file at path; true when posted.
    bool SaveVxnAsync(const QString& path);
    /// Stops the running build and waits, processing events, until idle.
    void Cancel();
    bool IsCancelledOrFailed() const { return cancelled_; }
    bool IsIdle() const { return idle_; }
    int GetPrinterType() const { return printerType_; }
    double GetLayerHeight() const { return layerHeightMm_; }

  signals:
    void signalErrorOccurred(int code);

  private:
    int printerType_;
    double layerHeightMm_;
    QString path_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> idle_{true};
    std::atomic<int> phase_{int(VexanFilePhase::IDLE)};
    ProgressCallback progress_;
    FinishedCallback finished_;
    Builder builder_;
    std::unique_ptr<WorkerQueue> queue_;
};
