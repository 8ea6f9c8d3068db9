#pragma once
// The abstract model-file saver. A saver serves one SaveFile call on the
// thread that calls it; Cancel may come from any other thread.
//
// Every saver writes beside its target and replaces the target only when
// the file is complete (ReplacingFile): a failed or cancelled save leaves
// the old file as it was. A save that fails emits signalSaveFailed and never
// reports 100.
#include <QObject>
#include <QString>

#include <atomic>

class FileSaveBase : public QObject {
    Q_OBJECT

  public:
    FileSaveBase() = default;
    ~FileSaveBase() override = default;

    /// Writes the saver's data to path. Does nothing in the base class.
    virtual void SaveFile(QString path);

    /// Sets the cancel flag (no log line).
    void Cancel() { cancel_.store(true, std::memory_order_release); }
    bool IsCancelled() const { return cancel_.load(std::memory_order_acquire); }
    /// Whether the save failed for want of space on its disk.
    bool FailedForSpace() const { return failedForSpace_.load(); }

  protected:
    /// Logs the failed save of path with the system's reason, notes both for
    /// the error box (ErrorDetail) and emits signalSaveFailed; forSpace when
    /// the disk had no room for it.
    void ReportSaveFailure(const QString& path, const QString& reason, bool forSpace = false);

  signals:
    /// Whole percent; 100 once, when the file is complete and in place.
    void signalSavePercentage(int percent);
    /// The file could not be written or put in place (LoadResult::kSaveFailed).
    void signalSaveFailed(int errorCode);

  private:
    std::atomic<bool> cancel_{false};
    std::atomic<bool> failedForSpace_{false};
};
