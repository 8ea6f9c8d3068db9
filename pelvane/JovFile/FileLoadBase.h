#pragma once
// The abstract model-file loader. A loader serves one LoadFile call on the
// thread that calls it; Cancel may come from any other thread and only sets
// the flag that the loader reads between its steps.
#include <QObject>
#include <QString>

#include <atomic>

class ImportOutputDataBase;

class FileLoadBase : public QObject {
    Q_OBJECT

  public:
    FileLoadBase() = default;
    ~FileLoadBase() override = default;

    /// Reads the file at path into output and returns a LoadResult code
    /// (0 also after a cancel). Blocks until read, failed or cancelled.
    /// A successful load reports 100 once, after output holds the result.
    virtual int LoadFile(QString path, ImportOutputDataBase* output) = 0;

    /// Logs "Load file cancelling..." and sets the cancel flag.
    void Cancel();
    bool IsCancelled() const { return cancel_.load(std::memory_order_acquire); }

  signals:
    /// Whole percent; 100 is the completion message.
    void signalLoadPercentage(int percent);
    /// Declared and relayed; no loader emits it.
    void signalImportComplete();
    /// A cancelled load of a loader that says so; argument its FileFormat.
    void signalImportCancel(int fileFormat);

  private:
    std::atomic<bool> cancel_{false};
};
